// The feedback bar in the real main window: the form goes to the makers'
// host of the settings over https, and the service's answer decides what the
// user is told.

#include <QAction>
#include <QClipboard>
#include <QListWidget>
#include <QPlainTextEdit>

#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "ui/MainWindowTestSupport.h"

namespace FeedbackTestFile {

using namespace uitest;

namespace {

// The product's program with a web client that trusts the test server and
// notices recorded instead of shown.
class TFeedbackProgram : public TZelvoProgam {
public:
    ZELVO_CLASS(TFeedbackProgram)
    ComPtr<IWebSVRConnection> GetWebConnection() override
    {
        // The connection is made on the first call and kept in m_web, so later calls return that
        // same client.
        if (!m_web) m_web = new TWebSVRConnection(webtest::OnLineTrustingTestServers());
        return m_web;
    }
    bool ShowPopUp(const TMSNMSG& msg) override
    {
        notices << msg;
        return true;
    }
    bool ShowBalloon(QWidget* control, const QString& title, const QString& text) override
    {
        // The three parts are joined by bars as object name, title, text, so one string comparison
        // also shows at which edit the balloon was raised. A null control leaves the first part
        // empty and the string begins with the bar.
        balloons << (control ? control->objectName() : QString()) + QStringLiteral("|") + title + QStringLiteral("|") + text;
        return true;
    }
    QList<TMSNMSG> notices;
    QStringList balloons;

private:
    ComPtr<IWebSVRConnection> m_web;
};

// Holds a fresh option store, the https server and the program for one test. The members are built
// in the order they are declared, before the constructor body uses them, and destroyed in reverse.
class Feedback : public ::testing::Test {
protected:
    // The old data folder is removed before the new TOption is built, so nothing kept on disk by
    // an earlier test is read. The update server is set after SetOption() has put that store in
    // place.
    Feedback()
    {
        InstallZelvoServices();
        QDir(program->GetDataDir()).removeRecursively();
        program->GetOption()->SetDefaultUNC(QString());
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
        program->GetOption()->SetUpdateServer(QString::fromStdString(server.Host()));
    }
    // The window has to go before EndRun() and before the option store is taken away. Left to the
    // member's own destruction, it would still exist after both.
    ~Feedback() override
    {
        window.reset();
        program->EndRun();
        SetOption(nullptr);
    }
    // Opens the main window and runs the log-in by posting the start event and delivering it at
    // once. The scripted answer lives until this method returns, so it must be in place before the
    // event is sent. The checks are EXPECTs because an ASSERT cannot be used in a function that
    // returns a value; callers therefore assert the account book again.
    TFmMain& open()
    {
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, {});
        LoginAnswers answers({Admin()});
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        QApplication::processEvents();
        EXPECT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        EXPECT_TRUE(window->GetAccountBook());
        window->ShowTaskBar(3);
        return *window;
    }
    // Both edits are emptied first because a test may fill the form several times, and insert()
    // would otherwise add to the title left from the round before. A failed ASSERT here leaves
    // fill() alone; the calling test goes on.
    void fill(const QString& title, const QString& content)
    {
        auto* t = window->findChild<QLineEdit*>(QStringLiteral("ETitle_FreedBack"));
        auto* c = window->findChild<QPlainTextEdit*>(QStringLiteral("EContext_FreedBack"));
        ASSERT_TRUE(t && c);
        t->clear();
        c->clear();
        t->insert(title);  // as typed through an input method
        c->setPlainText(content);
    }
    // click() runs the connected slots before it returns, so a refusal made in the form itself can
    // be checked right after send(). A reply from the server has to be waited for.
    void send() { window->findChild<QPushButton*>(QStringLiteral("BtFeedBack"))->click(); }

    // Declared first so that it is running when the constructor asks for its Host(), and is
    // destroyed after the window and the program member.
    webtest::THttpServer server{webtest::THttpServer::TScheme::Https};
    ComPtr<TFeedbackProgram> program = NewProgram<TFeedbackProgram>();
    TScopedProgram scoped{program.get()};
    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
};

// One window sends the same form four times while the server's reply changes. The status alone
// does not decide: 200 with "OK" is a success, 200 with "FAIL: not stored" is a failure.
TEST_F(Feedback, TheServicesAnswerDecidesWhatTheUserIsTold)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    const QString sign = w.findChild<QLineEdit*>(QStringLiteral("ESignName_FreedBack"))->text();
    EXPECT_FALSE(sign.isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("keep me"));
    struct Case {
        int status;
        const char* body;
        bool accepted;
    };
    const Case cases[] = {
        {200, "OK", true},
        {500, "server down", false},
        {200, "FAIL: not stored", false},  // 200 that says it failed
        {404, "no such page", false},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body);
        server.SetRoute("/Interaction/FeedBack.asp", c.status, "text/plain", c.body);
        fill(QStringLiteral("打印慢"), QStringLiteral("预览要十秒"));
        // The notices pile up over the rounds, so the wait compares with the count before sending.
        // Waiting for a list that is not empty would be met at once from the second round on, by
        // an earlier round's notice.
        const int before = program->notices.size();
        send();
        ++sent;
        ASSERT_TRUE(webtest::WaitUntil([&] { return program->notices.size() > before; }));
        const TMSNMSG note = program->notices.last();
        if (c.accepted) {
            EXPECT_EQ(note.Title, sign + QStringLiteral(":信息反馈成功"));
            EXPECT_EQ(note.Text, QStringLiteral("预览要十秒"));
        } else {
            EXPECT_EQ(note.Title, QStringLiteral("信息反馈失败"));
        }
        // A reply never takes the place of what the user copied.
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("keep me"));
    }
    const std::vector<webtest::TRecordedRequest> requests = server.Requests();
    // One request for each click: a reply of 500 or 404 must not lead to a second attempt.
    ASSERT_EQ(int(requests.size()), sent);
    const QString body = QString::fromStdString(requests.front().Body);
    EXPECT_EQ(requests.front().Method, "POST");
    // Counted because contains() would pass with a single Client field, and the form sends two.
    EXPECT_EQ(body.count(QStringLiteral("&Client=")), 2);
    // %7B is the percent-encoded opening brace, so the body has to begin with an ID in braces.
    EXPECT_TRUE(body.startsWith(QStringLiteral("IID=%7B")));
    // The title 打印慢 is sent as UTF-8, three bytes a character: E6 89 93, E5 8D B0, E6 85 A2. The
    // closing & makes sure that nothing follows it in the field.
    EXPECT_TRUE(body.contains(QStringLiteral("&Title=%E6%89%93%E5%8D%B0%E6%85%A2&"))) << qPrintable(body);
    EXPECT_TRUE(body.contains(QStringLiteral("&MsgType=0&")));
    // The hash code must not be sent as a negative number.
    EXPECT_FALSE(body.contains(QStringLiteral("ComputerHashCode=-")));
}

TEST_F(Feedback, AMissingTitleOrContentIsRefusedAtItsEditAndNothingIsSent)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    fill(QString(), QStringLiteral("内容"));
    send();
    fill(QStringLiteral("标题"), QString());
    send();
    // The whole list is compared, so each click must raise exactly one balloon, the title's first
    // and then the content's.
    EXPECT_EQ(program->balloons, QStringList({QStringLiteral("ETitle_FreedBack|必录项|[标题]不能为空。"),
                                              QStringLiteral("EContext_FreedBack|必录项|[内容]不能为空。")}));
    // Gives a request queued by the clicks a chance to go out; otherwise an empty request list
    // could merely mean that it had not started yet.
    QApplication::processEvents();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Feedback, WithoutAHostTheFailureIsReported)
{
    // Set before open(), replacing the address the constructor stored. With no reply to wait for,
    // the notice must be there when send() returns.
    program->GetOption()->SetUpdateServer(QString());
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    fill(QStringLiteral("t"), QStringLiteral("c"));
    send();
    ASSERT_FALSE(program->notices.isEmpty());
    EXPECT_EQ(program->notices.last().Title, QStringLiteral("信息反馈失败"));
}

TEST_F(Feedback, EarlierFeedbackIsReadBackListedCopiedAndOpened)
{
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    auto* list = w.findChild<QListWidget*>(QStringLiteral("LBoxFeedBack"));
    auto* view = w.findChild<QPushButton*>(QStringLiteral("BtViewFeedBack"));
    auto* feedBack = w.findChild<QPushButton*>(QStringLiteral("BtFeedBack"));
    ASSERT_TRUE(list && view && feedBack);
    // The second entry lacks SignName, EstablishTime and ProcessStatus on purpose: it must be
    // listed all the same, which makes the expected count two.
    const std::string entries =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>"
        "<Item IID=\"{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}\" Title=\"打印慢\" SignName=\"李四\" "
        "EstablishTime=\"2026-11-02\" ProcessStatus=\"2\"><Context>预览要十秒</Context></Item>"
        "<Item IID=\"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}\" Title=\"导出\"><Context>要 Excel</Context></Item></root>";
    struct Case {
        const char* name;
        int status;
        const char* type;
        std::string body;
        int listed;  // -1: the list stays hidden
    };
    // The order matters, because the rounds share one window. The last reply is a failure and
    // expects the two entries that the third one listed.
    const Case cases[] = {
        {"404", 404, "text/plain", "no such page", -1},
        {"200 that is not XML", 200, "text/html", "<html>busy</html", -1},
        {"200 with two entries", 200, "text/xml", entries, 2},
        {"500 later leaves the list as it was", 500, "text/plain", "down", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetRoute("/varnel_QueryFeedBack.asp", c.status, c.type, c.body);
        // The checks follow without a wait, so the query has to be finished when click() returns.
        view->click();
        EXPECT_EQ(view->text(), QStringLiteral("查看记录"));
        EXPECT_EQ(list->isVisible(), c.listed >= 0);
        if (c.listed >= 0) {
            EXPECT_EQ(list->count(), c.listed);
            // The same button sends the form or leads back to it, and its text tells which.
            EXPECT_EQ(feedBack->text(), QStringLiteral("返回反馈"));
        } else {
            EXPECT_EQ(feedBack->text(), QStringLiteral("发送反馈"));
        }
    }
    const std::vector<webtest::TRecordedRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    const QString body = QString::fromStdString(requests.front().Body);
    const QStringList fields = body.split(QLatin1Char('&'));
    ASSERT_EQ(fields.size(), 5) << qPrintable(body);
    const char* names[] = {"ProgIID=%7B", "ComputerHashCode=", "AccountBookTypeIID=%7B", "AccountBookIID=%7B", "UserIID=%7B"};
    // The index ties each field to its name, so the order of the five fields is checked along with
    // their names.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(fields[i].startsWith(QString::fromLatin1(names[i]))) << qPrintable(fields[i]);
    EXPECT_FALSE(fields[1].contains(QLatin1Char('-')));

    // Copy takes the selected entry's content; a click opens its page on
    // the service with the entry's ID.
    list->setCurrentRow(1);
    // Emptied first so that the text found afterwards can only come from the copy action.
    QApplication::clipboard()->clear();
    list->findChild<QAction*>(QStringLiteral("AcCopy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("要 Excel"));
    list->setCurrentRow(0);
    // Selecting a row in code does not emit itemClicked, so the signal is emitted by hand.
    emit list->itemClicked(list->item(0));
    ComPtr<IViewElement> page = query<IViewElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetPageKind(), 3);
    const QString url = page->GetPageData().toString();
    // The address carries the entry's ID with plain braces, unlike the %7B of the posted body. The
    // comparison ends at the brace that opens the user's ID, whose value is left open.
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://") + QString::fromStdString(server.Host()) +
                               QStringLiteral("/Interaction/SingleViewFeedBack.asp?iid={5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}&useriid={")))
        << qPrintable(url);

    // Back to the form: the list goes, the button sends again.
    feedBack->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(feedBack->text(), QStringLiteral("发送反馈"));
    // Four queries from the loop and nothing more: the click on feedBack went back to the form
    // instead of sending it.
    EXPECT_EQ(int(server.Requests().size()), 4);
}

}  // namespace

}  // namespace FeedbackTestFile
