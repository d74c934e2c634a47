// The program's start as a new user meets it: a fresh data folder, the own
// book made and offered, the log-in, the book in the window; the refusals;
// an address given on the command line, on both engines.

#include <QGuiApplication>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTemporaryDir>
#include <QThread>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QScrollBar>

#include "core/Format.h"
#include "core/MD5.h"
#include "data/OldBook.h"
#include "data/TestBook.h"
#include "data/opclass/AccountElementOP.h"
#include "framework/dialogs/FmChangePass.h"
#include "schema/BookUpgrade.h"
#include "platform/Registry.h"
#include "schema/BookSchema.h"
#include "product/PasswordHash.h"
#include "product/ZelvoAccountList.h"
#include "db/Connection.h"
#include "db/RoundTrips.h"
#include "db/TestServer.h"
#include "support/Waiting.h"
#include "ui/BookWindowTestSupport.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "platform/AppTitle.h"

namespace MainWindowStartTestFile {

using namespace uitest;

namespace {

class MainWindowStart : public MainWindowFixture {};

// What the connections are given once the clerk has clicked OK (answer()).
struct StatementsAfterOK {
    std::mutex lock;
    QStringList sent;
    bool answered = false;
    StatementsAfterOK()
    {
        plat::db::Connection::setStatementObserver([this](const QString& sql) {
            std::lock_guard g(lock);
            if (answered) sent << sql.simplified();
        });
    }
    ~StatementsAfterOK() { plat::db::Connection::setStatementObserver({}); }
    StatementsAfterOK(const StatementsAfterOK&) = delete;
    StatementsAfterOK& operator=(const StatementsAfterOK&) = delete;
    void answer()
    {
        std::lock_guard g(lock);
        answered = true;
    }
    QStringList taken()
    {
        std::lock_guard g(lock);
        return sent;
    }
};

// Once the log-in dialog shows, the clerk types the built-in account's name
// and clicks OK; `beforeOK` runs just before the click.
void typeTheNameAndClickOK(QTimer& clerk, std::function<void()> beforeOK = {})
{
    QObject::connect(&clerk, &QTimer::timeout, [&clerk, beforeOK = std::move(beforeOK)] {
        auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        clerk.stop();
        form->EUserName->setEditText(QString());
        QTest::keyClicks(form->EUserName, QStringLiteral("Administrator"));
        if (beforeOK) beforeOK();
        QTest::mouseClick(form->BtOk, Qt::LeftButton);
    });
    clerk.start(0);
}

// The bits of a file's mode beyond its owner's, and the owner's own.
QFileDevice::Permissions othersOf(const QString& path)
{
    return QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
QFileDevice::Permissions ownersOf(const QString& path)
{
    return QFile::permissions(path) & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
constexpr QFileDevice::Permissions kReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

TEST_F(MainWindowStart, AFreshDataFolderGetsItsOwnBookAndTheWindowOpensItsHomePage)
{
    TFmMain& w = start({}, {Admin()});
    ASSERT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);

    // The book was made in the data folder, registered and made the default.
    const QString file = program->GetDataDir() + QStringLiteral("/Zelvo12Data.zelvo");
    EXPECT_TRUE(QFileInfo::exists(file));
    // The folder and the book (its log files too, the book being open) are
    // the user's alone.
    EXPECT_EQ(othersOf(program->GetDataDir()), QFileDevice::Permissions());
    EXPECT_EQ(ownersOf(program->GetDataDir()), kReadWrite | QFileDevice::ExeOwner);
    for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")}) {
        SCOPED_TRACE(f.toStdString());
        ASSERT_TRUE(QFileInfo::exists(f));
        EXPECT_EQ(othersOf(f), QFileDevice::Permissions());
        EXPECT_EQ(ownersOf(f), kReadWrite);
    }
    ComPtr<IProgramOption> option = program->GetOption();
    EXPECT_EQ(option->GetDefaultUNC(), QStringLiteral("LITE:") + file);
    EXPECT_TRUE(option->GetUNCList().contains(file));

    // The log-in offered it, with the built-in account.
    ASSERT_EQ(logins, 1);
    EXPECT_EQ(books.first(), QStringLiteral("我的帐套"));
    EXPECT_EQ(titles.first(), QStringLiteral("登录-我的帐套-") + program->GetCaption());
    ASSERT_TRUE(w.GetAccountBook());
    // Kept once the window has shown the book.
    EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitMs / 1000, [&] {
        QApplication::processEvents();
        return option->GetLoginUserName() == QStringLiteral("Administrator");
    })) << qPrintable(option->GetLoginUserName());

    // The home page: the book's page with its top objects as links.
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    const QString html = page->EmbedWB->toHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("我的帐套")));
    EXPECT_TRUE(html.contains(QStringLiteral("用户与密码")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("我的帐套"));
    EXPECT_EQ(plat::AppTitle(), QStringLiteral("我的帐套-") + program->GetProductName());
    // What the window system adds to every window's title is the book
    // alone: a dialog's title reads "库房 — 我的帐套", short enough for it.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("我的帐套"));
    EXPECT_EQ(w.UserPanelText(), QStringLiteral("Administrator"));
    EXPECT_TRUE(w.DatePanelText().startsWith(QStringLiteral("业务日期:")));

    // A link of the page opens the element it names in the same window.
    emit page->EmbedWB->anchorClicked(QUrl(QStringLiteral("zizorur:") + kAllZelvoAccountID.toString()));
    ComPtr<IElement> shown = query<IElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetCaption(), QStringLiteral("用户与密码"));
    EXPECT_EQ(w.GetCurrentViewPage()->ViewPage() != nullptr, true);
    EXPECT_TRUE(w.GetCurrentViewPage()->HasRows());

    // Closing the window closes the book and keeps the placement: read
    // back, the window's own size.
    const QSize size = w.size();
    w.close();
    EXPECT_FALSE(w.GetAccountBook());
    bool maximized = true;
    QRect rect;
    EXPECT_TRUE(option->ReadMainFormPosition(maximized, rect));
    EXPECT_FALSE(maximized);
    EXPECT_EQ(rect.size(), size);
}

TEST_F(MainWindowStart, ASecondStartOpensTheSameBookWithoutMakingAnother)
{
    start({}, {Admin()});
    window->close();
    const QString address = program->GetOption()->GetDefaultUNC();
    start({}, {Admin()});
    EXPECT_TRUE(window->GetAccountBook());
    EXPECT_EQ(program->GetOption()->GetDefaultUNC(), address);
    EXPECT_EQ(program->GetOption()->GetUNCList().trimmed().split(QLatin1Char('\n')).size(), 1);
}

// The offered account's empty password is checked while the log-in dialog
// shows: the log-in still lets in only that account's own password, whether
// that is empty or was changed since the last start.
TEST_F(MainWindowStart, ACheckBegunAsTheDialogShowsLetsInOnlyTheAccountsOwnPassword)
{
    const struct {
        const char* name;
        QString password;  // the built-in account's, when this start begins
        QString wrong;
    } cases[] = {
        {"the empty password", QString(), QStringLiteral("x")},
        {"a password set since", QStringLiteral("pw"), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start({}, {Admin()});
        ASSERT_TRUE(window->GetAccountBook());
        window->close();
        const QString address = program->GetOption()->GetDefaultUNC();
        if (!c.password.isEmpty()) {
            auto conn = testdb::openConnection(address);
            conn->execute(Format(QStringLiteral("update Audit set MD5PassWrd=%s,PassWrdHash=%s where UserName='Administrator';"),
                                 {conn->literals().text(MD5Hex(c.password)), conn->literals().text(HashPassword(c.password))}));
        }
        boxes.clear();
        TFmMain& w = start({}, {Admin(c.wrong), Admin(c.password)});
        EXPECT_EQ(logins, 2);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("无效的用户名密码"));
        EXPECT_TRUE(w.GetAccountBook());
        w.close();
    }
}

TEST_F(MainWindowStart, AWrongPasswordThreeTimesEndsTheLogInAndLeavesTheWindowWithoutABook)
{
    TFmMain& w = start({}, {Admin(QStringLiteral("1")), Admin(QStringLiteral("2")), Admin(QStringLiteral("3")),
                           Admin()});
    EXPECT_EQ(logins, 3);  // no fourth try
    ASSERT_EQ(boxes.count(), 3);
    for (const auto& box : boxes.asked()) {
        EXPECT_EQ(box.text, QStringLiteral("无效的用户名密码"));
        EXPECT_EQ(box.caption, QStringLiteral("登陆"));
    }
    EXPECT_FALSE(w.GetAccountBook());
    EXPECT_EQ(w.windowTitle(), program->GetCaption());
    EXPECT_EQ(w.UserPanelText(), QStringLiteral("未登录"));
    EXPECT_TRUE(enabled("acOpenAccountBook"));
    EXPECT_FALSE(enabled("acDisConnectCurrentAccountBook"));

    // The status bar's user panel connects again.
    LoginAnswers again({Admin()});
    w.StatusPanelDoubleClicked(1);
    EXPECT_TRUE(w.GetAccountBook());
}

TEST_F(MainWindowStart, CancellingTheLogInLeavesTheWindowReadyToConnect)
{
    TFmMain& w = start({}, {std::nullopt});
    EXPECT_FALSE(w.GetAccountBook());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(w.windowTitle(), program->GetCaption());
    EXPECT_EQ(w.UserPanelText(), QStringLiteral("未登录"));
    EXPECT_TRUE(enabled("acOpenAccountBook"));
}

// A book that announces a newer program, and a database of another kind,
// are refused with the upgrade offer; the window stays without a book.
TEST_F(MainWindowStart, ABookOfAnotherDatabaseKindIsRefused)
{
    start({}, {std::nullopt});
    window->close();
    auto ado = std::make_shared<TADOConnection>(program->GetOption()->GetDefaultUNC());
    ado->open();
    ComPtr<ISqlAdoConn> conn = TAdoMsSqlDataConnBuilder{QString(), ado, ado->connectionString()}.Build();
    ASSERT_TRUE(conn);
    ASSERT_EQ(conn->Execute(QStringLiteral("update DbValue set IIDValue=") + conn->GuidToSQL(TGUID::create()) +
                            QStringLiteral(" where IID=") + conn->GuidToSQL(zelvo::schema::kVersionRow) +
                            QStringLiteral(";")),
              S_OK);
    boxes.answer(IDCANCEL);
    TFmMain& w = start({}, {Admin()});
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("帐套文件版本与系统版本不匹配，请在线升级到新版本继续使用系统\r\n现在就在线升级!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("在线升级提示"));
    EXPECT_EQ(boxes.last().flags, MB_OKCANCEL | MB_ICONINFORMATION);
    EXPECT_FALSE(w.GetAccountBook());
}

// Accounts that hold only the legacy digest, typed in at the log-in
// dialog: a Chinese password the digest covers only in part is refused, the
// look-alike and the owner's alike, with the message that the administrator
// must reset the password; an ASCII one is let in and gets its hash.
TEST_F(MainWindowStart, ALogInByALegacyDigestIsRefusedWhereItCannotTellThePasswordApart)
{
    start({}, {std::nullopt});
    window->close();
    const QString address = program->GetOption()->GetDefaultUNC();
    {
        auto c = testdb::openConnection(address);
        for (const auto& [name, password] : {std::pair{"zhao", "中文12"}, std::pair{"qian", "abc12"}})
            c->execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,Status) values "
                                             "(%s,%s,'赵六',%s,0);"),
                              {c->literals().guid(TGUID::create()), c->literals().text(QString::fromUtf8(name)),
                               c->literals().text(MD5Hex(QString::fromUtf8(password)))}));
    }
    TFmMain& refused = start({}, {LoginAnswers::Answer({QStringLiteral("zhao"), QStringLiteral("中文34")}),
                                  LoginAnswers::Answer({QStringLiteral("zhao"), QStringLiteral("中文12")}), std::nullopt});
    EXPECT_FALSE(refused.GetAccountBook());
    ASSERT_EQ(boxes.count(), 2);
    for (const auto& box : boxes.asked()) {
        EXPECT_TRUE(box.text.contains(QStringLiteral("重置用户密码"))) << box.text.toStdString();
        EXPECT_EQ(box.caption, QStringLiteral("登陆"));
    }
    {
        auto c = testdb::openConnection(address);
        EXPECT_TRUE(testdb::firstValue(*c, QStringLiteral("select PassWrdHash from Audit where UserName='zhao'")).isNull());
    }
    refused.close();

    TFmMain& w = start({}, {LoginAnswers::Answer({QStringLiteral("qian"), QStringLiteral("abc12")})});
    ASSERT_TRUE(w.GetAccountBook());
    auto c = testdb::openConnection(address);
    EXPECT_FALSE(testdb::firstValue(*c, QStringLiteral("select PassWrdHash from Audit where UserName='qian'")).isNull());
    ComPtr<IAccountElement> found;
    EXPECT_EQ(w.GetAccountBook()->CheckUser(QStringLiteral("qian"), QStringLiteral("abc12"), found), 0);
    EXPECT_EQ(w.GetAccountBook()->CheckUser(QStringLiteral("qian"), QStringLiteral("abc13"), found), 1);
}

// The own book made by an earlier build: the administrator's log-in
// upgrades it (after a copy) and the window opens it; a clerk without the
// right is told and the book stays as it was.
TEST_F(MainWindowStart, AnOldDefaultBookIsUpgradedAtTheAdministratorsLogIn)
{
    ASSERT_TRUE(QDir().mkpath(program->GetDataDir()));
    const QString file = program->GetDataDir() + QStringLiteral("/Zelvo12Data.zelvo");
    const QString address = QStringLiteral("LITE:") + file;
    oldbook::Make(address, QStringLiteral("25fb072"));
    // As an earlier build left them: the folder and the book open to all.
    ASSERT_TRUE(QFile::setPermissions(program->GetDataDir(), QFile::permissions(program->GetDataDir()) |
                                                                 QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(file, kReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        auto c = testdb::openConnection(address);
        c->execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,Status) values "
                                         "(%s,'clerk','店员',%s,'<__AuthorityElements></__AuthorityElements>',0);"),
                          {c->literals().guid(TGUID::create()), c->literals().text(MD5Hex(QStringLiteral("pw")))}));
    }
    program->GetOption()->WriteUNCEntry({address, QStringLiteral("我的帐套")});
    program->GetOption()->SetDefaultUNC(address);

    TFmMain& refused = start({}, {LoginAnswers::Answer({QStringLiteral("clerk"), QStringLiteral("pw")})});
    EXPECT_FALSE(refused.GetAccountBook());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("需要升级")));
    EXPECT_EQ(zelvo::schema::BookSchemaVersion(address), 0);

    window.reset();
    boxes.clear();
    TFmMain& w = start({}, {Admin()});
    ASSERT_TRUE(w.GetAccountBook());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("帐套已升级到本版本。")));
    EXPECT_EQ(zelvo::schema::BookSchemaVersion(address), zelvo::schema::SchemaVersion());
    const QStringList copies = QDir(program->GetDataDir()).entryList({QStringLiteral("Zelvo12Data.zelvo.schema0-*.bak")});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(boxes.last().text.contains(copies.first()));
    // The folder an earlier build left open is closed; the copy of the
    // book that was readable by all is the user's alone.
    EXPECT_EQ(othersOf(program->GetDataDir()), QFileDevice::Permissions());
    EXPECT_EQ(othersOf(program->GetDataDir() + QLatin1Char('/') + copies.first()), QFileDevice::Permissions());
    EXPECT_EQ(ownersOf(program->GetDataDir() + QLatin1Char('/') + copies.first()), kReadWrite);
    EXPECT_EQ(zelvo::schema::BookSchemaVersion(QStringLiteral("LITE:") + program->GetDataDir() + QLatin1Char('/') + copies.first()), 0);
    // The book is this build's: its home page opens.
    EXPECT_TRUE(dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage()));
}

// A default book file that is empty (a first start killed while an earlier
// build made it) or no book at all is not offered at every start: the user
// is asked, and a new book takes its place; a file that holds anything is
// kept under another name, never deleted.
TEST_F(MainWindowStart, ADefaultBookThatIsNoBookIsReplacedOnlyWhenTheUserSaysSo)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool registered;  // the earlier run had made it the default
        int answer;
    } cases[] = {
        {"empty, left unregistered", QByteArray(), false, IDYES},
        {"empty, the default", QByteArray(), true, IDYES},
        {"notes, the default", QByteArray("my notes\n"), true, IDYES},
        {"notes, kept", QByteArray("my notes\n"), true, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        boxes.clear();
        QDir(program->GetDataDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(program->GetDataDir()));
        const QString file = program->GetDataDir() + QStringLiteral("/Zelvo12Data.zelvo");
        const QString address = QStringLiteral("LITE:") + file;
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        ComPtr<IProgramOption> option = program->GetOption();
        option->SetDefaultUNC(c.registered ? address : QString());
        if (c.registered) option->WriteUNCEntry({address, QStringLiteral("我的帐套")});
        boxes.answer(c.answer);

        TFmMain& w = start({}, {Admin()});
        ASSERT_GE(boxes.count(), 1);
        const auto& asked = boxes.asked().first();
        EXPECT_EQ(asked.caption, QStringLiteral("默认帐套不能打开"));
        EXPECT_EQ(asked.flags, MB_YESNO | MB_ICONWARNING);
        EXPECT_TRUE(asked.text.contains(file));
        EXPECT_TRUE(asked.text.contains(c.bytes.isEmpty() ? QStringLiteral("是一个空文件") : QStringLiteral("不是本程序的帐套")));
        const QStringList kept = QDir(program->GetDataDir()).entryList({QStringLiteral("Zelvo12Data.zelvo.damaged-*")});
        if (c.answer == IDNO) {
            // Nothing was changed; the file is not taken for a book either.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.bytes);
            EXPECT_TRUE(kept.isEmpty());
            EXPECT_FALSE(w.GetAccountBook());
            continue;
        }
        // The new book is the default, offered and opened.
        EXPECT_TRUE(zelvo::schema::IsAccountBook(address));
        EXPECT_EQ(option->GetDefaultUNC(), address);
        EXPECT_TRUE(w.GetAccountBook());
        ASSERT_EQ(logins, 1);
        EXPECT_EQ(books.first(), QStringLiteral("我的帐套"));
        if (c.bytes.isEmpty()) {
            EXPECT_TRUE(kept.isEmpty());
        } else {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_TRUE(asked.text.contains(kept.first()));
            QFile f(program->GetDataDir() + QLatin1Char('/') + kept.first());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.bytes);
        }
    }
}

// The environment of the real program run on a fresh home of its own, so
// that it never touches the user's settings or books.
QProcessEnvironment programEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ZELVO_MACHINE_CONFIG"), home.filePath(QStringLiteral("machine")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}

// The real program killed while its first start makes the own book: the
// book's name never holds a file that is no book, and the next start makes
// the book and offers it.
TEST(FirstStart, AKillWhileTheOwnBookIsMadeLeavesNoBookThatIsNone)
{
    // A fresh home for each try: on a busy machine the test may not look
    // while the book is being made, and the program then makes it whole.
    std::unique_ptr<QTemporaryDir> home;
    QProcessEnvironment env;
    // The files of the own book, wherever the data folder is.
    const auto find = [&](const QString& pattern) {
        QStringList found;
        QDirIterator it(home->filePath(QStringLiteral("data")), {pattern}, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) found << it.next();
        return found;
    };
    // The program run until `killWhen` holds (true) or `missed` does, it
    // ends or a minute is over (false); then killed.
    const auto run = [&](const std::function<bool()>& killWhen, const std::function<bool()>& missed) {
        QProcess zelvo;
        zelvo.setProcessEnvironment(env);
        zelvo.start(QStringLiteral(ZELVO_PROGRAM), {});
        if (!zelvo.waitForStarted(10000)) return false;
        QElapsedTimer waited;
        waited.start();
        bool hit = false;
        while (waited.elapsed() < 60000 && zelvo.state() == QProcess::Running && !(hit = killWhen()) && !missed())
            QThread::usleep(500);
        zelvo.kill();
        zelvo.waitForFinished(10000);
        return hit;
    };
    const auto wholeBook = [&] {
        const QStringList books = find(QStringLiteral("Zelvo12Data.zelvo"));
        return !books.isEmpty() && find(QStringLiteral("Zelvo12Data.zelvo.making-*")).isEmpty() &&
               zelvo::schema::IsAccountBook(QStringLiteral("LITE:") + books.first());
    };

    // Killed as soon as the book is being made.
    bool killed = false;
    for (int attempt = 0; attempt < 5 && !killed; ++attempt) {
        home = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home->isValid());
        env = programEnvironment(*home);
        killed = run([&] { return !find(QStringLiteral("Zelvo12Data.zelvo.making-*")).isEmpty(); }, wholeBook);
    }
    ASSERT_TRUE(killed) << "the book was never seen being made";
    for (const QString& file : find(QStringLiteral("Zelvo12Data.zelvo")))
        EXPECT_TRUE(zelvo::schema::IsAccountBook(QStringLiteral("LITE:") + file)) << qPrintable(file);

    // The next start makes the book whole, takes the dead run's file away and
    // makes the book the default of the options. The options are written just
    // after the book, so the run is stopped only once both are there (on a
    // busy machine a kill between the two would blame the program).
    const QString registryFile = home->filePath(QStringLiteral("config/Zelvo/registry.ini"));
    const auto namesTheBook = [&] {
        QFile registry(registryFile);
        return registry.open(QIODevice::ReadOnly) &&
               QString::fromUtf8(registry.readAll()).contains(QStringLiteral("Zelvo12Data.zelvo"));
    };
    ASSERT_TRUE(run(
        [&] {
            const QStringList books = find(QStringLiteral("Zelvo12Data.zelvo"));
            return !books.isEmpty() && zelvo::schema::IsAccountBook(QStringLiteral("LITE:") + books.first()) &&
                   namesTheBook();
        },
        [] { return false; }));
    EXPECT_EQ(find(QStringLiteral("Zelvo12Data.zelvo")).size(), 1);
    EXPECT_TRUE(find(QStringLiteral("Zelvo12Data.zelvo.making-*")).isEmpty());
}

// The real program started as a user starts it, reporting its moments to a
// starter that asked for them: the log-in dialog painted, answered with the
// built-in account (at once, or after the pause the starter asked for, as a
// person looks at the dialog first), its password's hash made or checked,
// the window painted with the book, the window closed.
// The first start makes the own book, the second opens it; each leaves its
// log-in row in the book.
TEST(StartMarks, EachStartShowsTheLogInThenTheWindowWithTheOwnBook)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString marksFile = home.filePath(QStringLiteral("marks.txt"));
    // Left open across exec for the program, as the benchmark's pipe is.
    const int marks = ::open(QFile::encodeName(marksFile).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(marks, 0);
    QProcessEnvironment env = programEnvironment(home);
    env.insert(QStringLiteral("ZELVO_START_MARKS"), QString::number(marks));

    const int pauses[] = {0, 300};
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        const int pause = pauses[run - 1];
        env.insert(QStringLiteral("ZELVO_START_PAUSE_MS"), QString::number(pause));
        ASSERT_EQ(::ftruncate(marks, 0), 0);
        QProcess zelvo;
        zelvo.setProcessEnvironment(env);
        zelvo.start(QStringLiteral(ZELVO_PROGRAM), {});
        ASSERT_TRUE(zelvo.waitForStarted(10000));
        // The run ends by itself once the window was painted with the book.
        ASSERT_TRUE(zelvo.waitForFinished(120000)) << zelvo.readAllStandardError().constData();
        EXPECT_EQ(zelvo.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(zelvo.exitCode(), 0) << zelvo.readAllStandardError().constData();

        QFile file(marksFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList names;
        QMap<QString, qint64> at;
        qint64 last = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty()) continue;
            const QList<QByteArray> parts = line.split(' ');
            // The time, the process's and the marking thread's processor time.
            ASSERT_EQ(parts.size(), 4) << line.constData();
            names << QString::fromLatin1(parts[0]);
            at[names.last()] = parts[1].toLongLong();
            EXPECT_GE(parts[1].toLongLong(), last) << line.constData();
            last = parts[1].toLongLong();
        }
        // The dialog answered, then the password's hash, made at the first
        // log-in and checked at the second, between the dialog and the
        // window.
        EXPECT_EQ(names, (QStringList{QStringLiteral("main"), QStringLiteral("login-shown"), QStringLiteral("answered"),
                                      QStringLiteral("password-check"), QStringLiteral("password-checked"),
                                      QStringLiteral("main-painted")}));
        // Not before the pause asked for has passed (a timer never ends early).
        EXPECT_GE(at.value(QStringLiteral("answered")) - at.value(QStringLiteral("login-shown")), pause * 1000000LL);

        // Read back: the own book, registered as the default, with one
        // log-in row of the built-in account per start.
        QStringList books;
        QDirIterator it(home.filePath(QStringLiteral("data")), {QStringLiteral("Zelvo12Data.zelvo")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) books << it.next();
        ASSERT_EQ(books.size(), 1);
        const QString address = QStringLiteral("LITE:") + books.first();
        EXPECT_TRUE(zelvo::schema::IsAccountBook(address));
        QFile registry(home.filePath(QStringLiteral("config/Zelvo/registry.ini")));
        ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(registry.readAll()).contains(books.first()));
        auto c = testdb::openConnection(address);
        EXPECT_EQ(testdb::firstValue(*c, QStringLiteral("select count(1) from LLoginLog where UserName='Administrator' "
                                                        "and Action='登陆成功'"))
                      .toString(),
                  QString::number(run));
    }
    ::close(marks);
}

// An address on the command line opens that book instead of the own one,
// on either engine.
class MainWindowAddress : public BookWindowFixture {};

TEST_P(MainWindowAddress, AnAddressArgumentOpensThatBook)
{
    QDir(program->GetDataDir()).removeRecursively();
    SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    plat::ScriptedMessageBoxes boxes;
    {
        TFmMain w;
        w.show();
        w.SetStartUp(nullptr, {QStringLiteral("  ") + address + QStringLiteral(" ")});
        LoginAnswers answers({Admin()});
        QCoreApplication::postEvent(&w, new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(&w);
        EXPECT_EQ(boxes.count(), 0);
        ASSERT_EQ(answers.books.size(), 1);
        EXPECT_EQ(answers.books.first(), QStringLiteral("Test book"));
        ASSERT_TRUE(w.GetAccountBook());
        EXPECT_EQ(w.GetAccountBook()->GetConnectionString(), address);
        // The log-in row of the session is in that book.
        EXPECT_EQ(count(QStringLiteral("select count(1) from LLoginLog")), 1);
        w.close();
    }
    program->EndRun();
    SetOption(nullptr);
}

// From the log-in dialog's OK to the window showing the book, each of the
// book's settings is read once, the server's clock is asked once and no
// statement goes twice (one met twice is sent again to be prepared): a
// shared book's log-in waits for the server once per statement. The fold of
// the kept stock runs once, on PostgreSQL alone.
TEST_P(MainWindowAddress, ALogInAsksTheBookForEachOfItsSettingsOnce)
{
    QDir(program->GetDataDir()).removeRecursively();
    SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
    plat::ScriptedMessageBoxes boxes;
    StatementsAfterOK statements;
    {
        TFmMain w;
        w.show();
        w.SetStartUp(nullptr, {address});
        QTimer clerk;
        typeTheNameAndClickOK(clerk, [&] { statements.answer(); });
        QCoreApplication::postEvent(&w, new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(&w);
        const QStringList once = statements.taken();
        ASSERT_FALSE(once.isEmpty()) << "the log-in dialog was not shown";
        ASSERT_TRUE(w.GetAccountBook()) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
        QStringList twice;
        for (const QString& sql : once)
            if (once.count(sql) > 1 && !twice.contains(sql)) twice << sql;
        EXPECT_TRUE(twice.isEmpty()) << twice.join(QStringLiteral("\n")).toStdString();
        // The server's clock comes with the book's stored rows.
        EXPECT_EQ(once.filter(QRegularExpression(QStringLiteral("^select getdate\\(\\)"))).size(), 1)
            << once.join(QStringLiteral("\n")).toStdString();
        // The schema's number, asked by the check of the book's kind and by
        // the log-in's upgrade alike, is read once.
        EXPECT_EQ(once.filter(zelvo::schema::kSchemaVersionRow.toString(), Qt::CaseInsensitive).size(), 1)
            << once.join(QStringLiteral("\n")).toStdString();
        EXPECT_EQ(once.filter(QStringLiteral("FoldKeptStock")).size(), postgres() ? 1 : 0);
        w.close();
    }
    program->EndRun();
    SetOption(nullptr);
}

// The name the log-in keeps for the next log-in's dialog and the book's
// entry among the books used on this machine are written once the window
// has shown the book (a new value waits for the disk): they are kept when
// the window settles, and when it is closed before it ever painted the book.
TEST_P(MainWindowAddress, TheLogInsSettingsAreKeptWhetherOrNotTheWindowShowedTheBook)
{
    const struct {
        const char* name;
        bool settles;
    } closings[] = {{"closed once the book shows", true}, {"closed before the book was painted", false}};
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.name);
        QDir(program->GetDataDir()).removeRecursively();
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
        ComPtr<IProgramOption> option = program->GetOption();
        option->SetLoginUserName(QStringLiteral("someone"));
        plat::ScriptedMessageBoxes boxes;
        {
            TFmMain w;
            w.show();
            w.SetStartUp(nullptr, {address});
            QTimer clerk;
            typeTheNameAndClickOK(clerk);
            QCoreApplication::postEvent(&w, new QEvent(kZelvoStartEvent));
            QCoreApplication::sendPostedEvents(&w);
            ASSERT_TRUE(w.GetAccountBook()) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
            if (closing.settles) {
                EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitMs / 1000, [&] {
                    QApplication::processEvents();
                    return option->GetLoginUserName() == QStringLiteral("Administrator");
                })) << "the user name was not kept once the window showed the book";
            }
            // Kept by the time the window has closed.
            w.close();
            EXPECT_EQ(option->GetLoginUserName(), QStringLiteral("Administrator"));
            EXPECT_TRUE(option->GetUNCList().split(QStringLiteral("\r\n")).contains(address))
                << option->GetUNCList().toStdString();
        }
    }
    program->EndRun();
    SetOption(nullptr);
}

ZELVO_ON_BOTH_ENGINES(MainWindowAddress);

// Every kind registered, as in the program: the log-in loads the company.
class MainWindowLogIn : public LoggedInBookWindow {};

// The window's paints while it holds a book: those while the book's log-in
// row's end is not known yet, and those after.
class BookPaints : public QObject {
public:
    explicit BookPaints(TFmMain* watched) : m_watched(watched) { qApp->installEventFilter(this); }
    ~BookPaints() override { qApp->removeEventFilter(this); }
    BookPaints(const BookPaints&) = delete;
    BookPaints& operator=(const BookPaints&) = delete;
    int whilePending = 0;
    int afterTheEnd = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == m_watched &&
            m_watched->GetAccountBook())
            ++(m_watched->LoginPending() ? whilePending : afterTheEnd);
        return QObject::eventFilter(o, e);
    }

private:
    TFmMain* m_watched;
};

// From the log-in dialog's OK to the window showing the book, a log-in to a
// shared book sends two statements: the stored rows the log-in asks about
// (the program's upgrade, the book's kind, schema number, name, own IID and
// company) together with the server's clock and the account the dialog
// names, and the session's log-in row, with which an account's first
// log-in stores its password's hash. The log-in waits for the first: the
// log-in row's batch runs on the connection's worker while the session and
// its bars are made (its end is taken before the log-in counts as done), so
// the calling thread waits for the server once, at the first log-in as at a
// later one. The fold of the kept stock (PostgreSQL) runs in the background.
TEST_P(MainWindowLogIn, ALogInToTheWindowWaitsForTheServerOnce)
{
    const struct {
        const char* name;
        bool storesTheHash;
    } logIns[] = {{"the account's first log-in", true}, {"a later log-in", false}};
    for (const auto& logIn : logIns) {
        SCOPED_TRACE(logIn.name);
        StatementsAfterOK statements;
        uint64_t before = 0;
        window = std::make_unique<TFmMain>();
        window->show();
        window->SetStartUp(nullptr, {address});
        QTimer clerk;
        typeTheNameAndClickOK(clerk, [&] {
            before = plat::db::serverRoundTrips();
            statements.answer();
        });
        QCoreApplication::postEvent(window.get(), new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(window.get());
        const uint64_t trips = plat::db::serverRoundTrips() - before;
        ASSERT_TRUE(logInEnded(*window)) << "the log-in row's end was not known";
        const QStringList sent = statements.taken();
        ASSERT_TRUE(window->GetAccountBook()) << (boxes.count() ? boxes.last().text.toStdString() : std::string());
        const QStringList fold = sent.filter(QStringLiteral("FoldKeptStock"));
        EXPECT_EQ(fold.size(), postgres() ? 1 : 0);
        const QString all = sent.join(QStringLiteral("\n"));
        EXPECT_EQ(sent.size() - fold.size(), 2) << all.toStdString();
        EXPECT_EQ(trips, postgres() ? 1u : 0u) << all.toStdString();
        EXPECT_EQ(sent.filter(QStringLiteral("left join Audit"), Qt::CaseInsensitive).size(), 1) << all.toStdString();
        const QStringList loginRow = sent.filter(QStringLiteral("insert into LLoginLog"), Qt::CaseInsensitive);
        ASSERT_EQ(loginRow.size(), 1) << all.toStdString();
        EXPECT_EQ(loginRow.first().contains(QStringLiteral("PassWrdHash")), logIn.storesTheHash) << all.toStdString();
        EXPECT_EQ(count(QStringLiteral("select count(PassWrdHash) from Audit where UserName='Administrator'")), 1);
        window->close();
        window.reset();
    }
}

// The session's log-in row is written while the window makes itself ready
// for the book: a row that cannot be written leaves the window as a log-in
// that was refused does. Known to have failed before the window's first
// paint (the table gone, the failure comes at once) or after it, the book
// is never painted as a session whose row failed, and by the time the user
// is told why the window holds no book, no task tab and no page of the
// book.
TEST_P(MainWindowLogIn, ALogInRowThatCannotBeWrittenNeverShowsTheBook)
{
    ASSERT_EQ(conn->Execute(QStringLiteral("drop table LLoginLog")), S_OK);
    window = std::make_unique<TFmMain>();
    window->resize(1000, 680);
    window->show();
    window->SetStartUp(nullptr, {address});
    struct Told {
        QString text;
        bool bookShown = true;
        int tabs = -1;
    };
    QList<Told> told;
    TFmMain* w = window.get();
    const plat::MessageBoxAnswerer before = plat::setMessageBoxAnswerer([&](const QString& text, const QString&, int) {
        told << Told{text, w->GetAccountBook() != nullptr, w->ETabs->count()};
        return IDOK;
    });
    BookPaints paints(w);
    QTimer clerk;
    typeTheNameAndClickOK(clerk);
    QCoreApplication::postEvent(w, new QEvent(kZelvoStartEvent));
    QCoreApplication::sendPostedEvents(w);
    EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitMs / 1000, [&] {
        QApplication::processEvents();
        return !told.isEmpty();
    })) << "the user was not told";
    QApplication::processEvents();
    plat::setMessageBoxAnswerer(before);
    EXPECT_FALSE(w->GetAccountBook());
    EXPECT_FALSE(w->LoginPending());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().text.startsWith(QStringLiteral("登录记录无法写入帐套"))) << told.first().text.toStdString();
    EXPECT_FALSE(told.first().bookShown);
    EXPECT_EQ(told.first().tabs, 0);
    EXPECT_EQ(w->ETabs->count(), 0);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("未登录"))) << w->windowTitle().toStdString();
    EXPECT_EQ(paints.afterTheEnd, 0);
    window->close();
    window.reset();
}

// Another session's write that holds the whole book (as a closing does)
// holds the session's log-in row on both engines: the window shows the book
// meanwhile and holds what the user does. Held, a click on another task
// tab and keys typed into the search box change nothing, and the window
// sends nothing to the book; once the row is written they act, in order.
// When instead the other session drops the log-in table and commits, the
// row fails after the paint: the window empties and says why, and what the
// user typed meanwhile acts on nothing. Closed meanwhile, the window waits
// for the row (the other session lets go once the close has begun), logs
// the session off and drops what was typed.
TEST_P(MainWindowLogIn, TheWindowShowsTheBookWhileItsLogInRowWaitsAndHoldsTheUsersInputUntilItsEnd)
{
    enum class End { Written, Fails, Closed };
    const struct {
        const char* name;
        End how;
    // The failing row's table is gone for good: it comes last.
    } ends[] = {{"the row written", End::Written}, {"the window closed", End::Closed}, {"the row failing", End::Fails}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        const bool fails = end.how == End::Fails;
        ASSERT_EQ(conn->BeginWrite(), S_OK);
        ASSERT_EQ(conn->Execute(QStringLiteral("update P_Period set Title=Title;")), S_OK);
        window = std::make_unique<TFmMain>();
        window->resize(1000, 680);
        window->show();
        window->SetStartUp(nullptr, {address});
        TFmMain* w = window.get();
        QStringList told;
        const plat::MessageBoxAnswerer before = plat::setMessageBoxAnswerer([&](const QString& text, const QString&, int) {
            told << text;
            return IDOK;
        });
        BookPaints paints(w);
        StatementsAfterOK statements;
        QTimer clerk;
        typeTheNameAndClickOK(clerk);
        QCoreApplication::postEvent(w, new QEvent(kZelvoStartEvent));
        QCoreApplication::sendPostedEvents(w);
        ASSERT_TRUE(w->GetAccountBook()) << (told.isEmpty() ? std::string() : told.last().toStdString());
        ASSERT_TRUE(w->LoginPending()) << "the log-in row was not held by the other session's write";
        EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitMs / 1000, [&] {
            QApplication::processEvents();
            return paints.whilePending > 0;
        })) << "the window did not paint the book while its log-in row waited";
        ASSERT_TRUE(w->LoginPending());
        ASSERT_GE(w->ETabs->count(), 2);
        // The tab shown is the one the last session left.
        const int shown = w->ETabs->currentIndex();
        const int other = shown == 0 ? 1 : 0;
        statements.answer();
        QTest::mouseClick(w->ETabs, Qt::LeftButton, {}, w->ETabs->tabRect(other).center());
        QTest::keyClicks(w->ESearchWord, QStringLiteral("ab"));
        QApplication::processEvents();
        EXPECT_TRUE(w->LoginPending());
        EXPECT_EQ(w->ETabs->currentIndex(), shown);
        EXPECT_EQ(w->ESearchWord->text(), QString());
        EXPECT_EQ(statements.taken(), QStringList());
        if (end.how == End::Closed) {
            const TGUID login = w->GetAccountBook()->GetLoginIID();
            // The other session lets go once the window's close has begun.
            class CloseSeen : public QObject {
            public:
                std::atomic<bool> seen{false};

            protected:
                bool eventFilter(QObject*, QEvent* e) override
                {
                    if (e->type() == QEvent::Close) seen = true;
                    return false;
                }
            } closing;
            w->installEventFilter(&closing);
            std::thread release([&] {
                EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitMs / 1000, [&] { return closing.seen.load(); }));
                conn->AbandonWrite();
            });
            w->close();
            release.join();
            w->removeEventFilter(&closing);
            plat::setMessageBoxAnswerer(before);
            EXPECT_FALSE(w->LoginPending());
            EXPECT_FALSE(w->GetAccountBook());
            EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral("\n")).toStdString();
            EXPECT_EQ(w->ESearchWord->text(), QString());
            EXPECT_EQ(count(Format(QStringLiteral("select count(*) from LLoginLog where IID=%s"), {conn->GuidToSQL(login)})),
                      1);
            window.reset();
            continue;
        }
        if (fails) {
            EXPECT_EQ(conn->ExecuteTrans(QStringLiteral("drop table LLoginLog;")), S_OK);
        } else {
            conn->AbandonWrite();
        }
        EXPECT_TRUE(logInEnded(*w)) << "the log-in row's end was not known";
        QApplication::processEvents();
        plat::setMessageBoxAnswerer(before);
        if (fails) {
            EXPECT_FALSE(w->GetAccountBook());
            ASSERT_EQ(told.size(), 1);
            EXPECT_TRUE(told.first().startsWith(QStringLiteral("登录记录无法写入帐套"))) << told.first().toStdString();
            EXPECT_EQ(w->ETabs->count(), 0);
            EXPECT_EQ(w->ESearchWord->text(), QString());
            EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("未登录"))) << w->windowTitle().toStdString();
        } else {
            ASSERT_TRUE(w->GetAccountBook());
            EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral("\n")).toStdString();
            EXPECT_EQ(w->ETabs->currentIndex(), other);
            EXPECT_EQ(w->ESearchWord->text(), QStringLiteral("ab"));
            EXPECT_EQ(count(Format(QStringLiteral("select count(*) from LLoginLog where IID=%s"),
                                   {conn->GuidToSQL(w->GetAccountBook()->GetLoginIID())})),
                      1);
        }
        if (fails) {
            EXPECT_EQ(paints.afterTheEnd, 0);
        }
        window->close();
        window.reset();
    }
}

// The home page's browser watched from its making on: each layout of the
// page's text (its end asks the browser for a repaint) at its width.
class HomePageLayouts : public QObject {
public:
    HomePageLayouts() { qApp->installEventFilter(this); }
    ~HomePageLayouts() override { qApp->removeEventFilter(this); }
    HomePageLayouts(const HomePageLayouts&) = delete;
    HomePageLayouts& operator=(const HomePageLayouts&) = delete;
    QPointer<TEmbeddedWB> browser;
    QList<qreal> widths;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* made = event->type() == QEvent::Polish ? qobject_cast<TEmbeddedWB*>(watched) : nullptr;
        if (made && !browser) {
            browser = made;
            QTextDocument* document = made->document();
            connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, this, [this, document] {
                if (document->toPlainText().contains(QStringLiteral("用户与密码"))) widths << document->pageSize().width();
            });
        }
        return false;
    }
};

// The log-in shows the task panel beside the page and makes the page: the
// home page's text, a table of the book's top objects taller than the view,
// is laid out once, at the width the window is painted with and beside the
// vertical bar, not at each width the window's layouts pass through.
TEST_P(MainWindowLogIn, TheHomePageIsLaidOutOnceAtTheWidthItIsPaintedAt)
{
    HomePageLayouts layouts;
    TFmMain& w = open();
    QApplication::processEvents();
    (void)w.grab();
    ASSERT_TRUE(layouts.browser) << "no page was made at the log-in";
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->EmbedWB, layouts.browser.data());
    ASSERT_TRUE(page->EmbedWB->verticalScrollBar()->isVisible());
    ASSERT_FALSE(layouts.widths.isEmpty()) << "the home page was not laid out";
    EXPECT_EQ(layouts.widths, QList<qreal>{qreal(page->EmbedWB->viewport()->width())});
}

ZELVO_ON_BOTH_ENGINES(MainWindowLogIn);

}  // namespace

}  // namespace MainWindowStartTestFile
