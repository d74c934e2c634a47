// The feedback bar in the real main window: the form goes to the makers'
// host of the settings over https, and the service's answer decides what the
// user is told.

#include <QClipboard>
#include <QPlainTextEdit>

#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "ui/MainWindowTestSupport.h"

using namespace uitest;

namespace {

// The product's program with a web client that trusts the test server and
// notices recorded instead of shown.
class TFeedbackProgram : public TZelvoProgam {
public:
    ZELVO_CLASS(TFeedbackProgram)
    ComPtr<IWebSVRConnection> GetWebConnection() override
    {
        if (!m_web) {
            TWebEnvironment env;
            env.IsConnected = [] { return true; };
            env.TrustedCertificates = QByteArray::fromStdString(webtest::TestCertificatePem());
            m_web = new TWebSVRConnection(env);
        }
        return m_web;
    }
    bool ShowPopUp(const TMSNMSG& msg) override
    {
        notices << msg;
        return true;
    }
    bool ShowBalloon(QWidget* control, const QString& title, const QString& text) override
    {
        balloons << (control ? control->objectName() : QString()) + QStringLiteral("|") + title + QStringLiteral("|") + text;
        return true;
    }
    QList<TMSNMSG> notices;
    QStringList balloons;

private:
    ComPtr<IWebSVRConnection> m_web;
};

class Feedback : public ::testing::Test {
protected:
    Feedback()
    {
        InstallZelvoServices();
        QDir(program->GetDataDir()).removeRecursively();
        program->GetOption()->SetDefaultUNC(QString());
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
        program->GetOption()->SetUpdateServer(QString::fromStdString(server.Host()));
    }
    ~Feedback() override
    {
        window.reset();
        program->EndRun();
        SetOption(nullptr);
    }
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
        EXPECT_TRUE(window->GetAccountBook());
        window->ShowTaskBar(3);
        return *window;
    }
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
    void send() { window->findChild<QPushButton*>(QStringLiteral("BtFeedBack"))->click(); }

    webtest::THttpServer server{webtest::THttpServer::TScheme::Https};
    ComPtr<TFeedbackProgram> program = NewProgram<TFeedbackProgram>();
    TScopedProgram scoped{program.get()};
    plat::ScriptedMessageBoxes boxes;
    std::unique_ptr<TFmMain> window;
};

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
    ASSERT_EQ(int(requests.size()), sent);
    const QString body = QString::fromStdString(requests.front().Body);
    EXPECT_EQ(requests.front().Method, "POST");
    EXPECT_EQ(body.count(QStringLiteral("&Client=")), 2);
    EXPECT_TRUE(body.startsWith(QStringLiteral("IID=%7B")));
    EXPECT_TRUE(body.contains(QStringLiteral("&Title=%E6%89%93%E5%8D%B0%E6%85%A2&"))) << qPrintable(body);
    EXPECT_TRUE(body.contains(QStringLiteral("&MsgType=0&")));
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
    EXPECT_EQ(program->balloons, QStringList({QStringLiteral("ETitle_FreedBack|必录项|[标题]不能为空。"),
                                              QStringLiteral("EContext_FreedBack|必录项|[内容]不能为空。")}));
    QApplication::processEvents();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(Feedback, WithoutAHostTheFailureIsReported)
{
    program->GetOption()->SetUpdateServer(QString());
    TFmMain& w = open();
    ASSERT_TRUE(w.GetAccountBook());
    fill(QStringLiteral("t"), QStringLiteral("c"));
    send();
    ASSERT_FALSE(program->notices.isEmpty());
    EXPECT_EQ(program->notices.last().Title, QStringLiteral("信息反馈失败"));
}

}  // namespace
