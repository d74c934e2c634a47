#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <time.h>

#include "app/AccountBook.h"
#include "app/AccountBookInfo.h"
#include "app/FmChangeOpNow.h"
#include "app/IdleScheduler.h"
#include "core/Clock.h"
#include "core/DateRanges.h"
#include "core/ComObject.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "data/Recording.h"
#include "data/SQLSVRADOConn.h"
#include "data/BookStatements.h"
#include "db/TestServer.h"
#include "db/DbTypes.h"
#include "data/opclass/AccountElementOP.h"
#include "framework/dialogs/FmChangePass.h"
#include "data/LogItems.h"
#include "ProductSession.h"
#include "data/OldBook.h"
#include "schema/BookUpgrade.h"
#include "interfaces/FormService.h"
#include "interfaces/PrintInterfaces.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "product/PasswordHash.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"
#include "support/FixedNow.h"
#include "support/PagePaperStubs.h"
#include "support/Waiting.h"

namespace AccountBookSessionTestFile {

namespace {

// Stands in for the log-in dialog while it lives: each showing answers with
// the next user name and password and "确定", or "取消" once the script is
// used up. Records what each showing offered.
class LoginAnswers {
public:
    using Answer = std::optional<std::pair<QString, QString>>;
    explicit LoginAnswers(QList<Answer> script)
        : m_script(std::move(script)), m_before(RegisteredFormService()), m_service(new Service(*this))
    {
        RegisterFormService(m_service.get());
    }
    ~LoginAnswers() { RegisterFormService(m_before.get()); }
    int shown = 0;
    QStringList titles;
    QList<bool> panelOpen;

private:
    class Form : public TLoginForm {
    public:
        explicit Form(LoginAnswers& answers) : m_answers(answers) {}
        void SetAccountBook(IAccountBookInfoElement* info) override { m_book = info; }
        ComPtr<IInterface> GetAccountBook() override { return m_book; }
        void SetCaption(const QString& caption) override { m_caption = caption; }
        void SetUserName(const QString& name) override { m_user = name; }
        QString GetUserName() override { return m_user; }
        QString GetPassword() override { return m_password; }
        void ExecuteOption(bool checked) override { m_panelOpen = !checked; }
        bool Execute() override
        {
            ++m_answers.shown;
            m_answers.titles << m_caption;
            m_answers.panelOpen << m_panelOpen;
            const Answer a = m_answers.m_script.isEmpty() ? Answer() : m_answers.m_script.takeFirst();
            if (!a) return false;
            m_user = a->first;
            m_password = a->second;
            return true;
        }

    private:
        LoginAnswers& m_answers;
        ComPtr<IInterface> m_book;
        QString m_caption, m_user, m_password;
        bool m_panelOpen = false;
    };

    class Service : public Implements<TInterfacedObject, IFormService> {
    public:
        ZELVO_CLASS(Service)
        explicit Service(LoginAnswers& answers) : m_answers(answers) {}
        std::unique_ptr<TLoginForm> MakeLoginForm() override { return std::make_unique<Form>(m_answers); }
        int ShowAbout() override { return 0; }
        ComPtr<IInterface> MakeAccountForm() override { return nullptr; }

    private:
        LoginAnswers& m_answers;
    };

    QList<Answer> m_script;
    ComPtr<IFormService> m_before;
    ComPtr<Service> m_service;
};

class TQuietBook : public TZelvoAccountBookElement {
public:
    ZELVO_CLASS(TQuietBook)
    bool IsLogSuppressed() override { return true; }
};

// A task handed to the book by someone else.
class TTask : public TIdleAdviseSink {
public:
    ZELVO_CLASS(TTask)
    using TIdleAdviseSink::TIdleAdviseSink;

protected:
    int32_t DoStep(int32_t) override { return 0; }
};

// The own company the book loads at log-in.
class TCompany : public Implements<TInterfacedObject, IElement, IMyCompanyElement> {
public:
    ZELVO_CLASS(TCompany)
    explicit TCompany(QString address) : m_address(std::move(address)) {}
    TGUID GetID() override { return m_id; }
    QString GetCaption() override { return GetCompanyName(); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    QString GetCompanyName() override { return QStringLiteral("维修公司"); }
    QString GetAddress() override { return m_address; }
    QString GetPhone() override { return QStringLiteral("010-1234"); }
    QString GetSlogan() override { return QStringLiteral("服务第一"); }

private:
    TGUID m_id = TGUID::create();
    QString m_address;
};

class TCompanyBook : public TZelvoAccountBookElement {
public:
    ZELVO_CLASS(TCompanyBook)
    explicit TCompanyBook(QString address) : m_address(std::move(address)) {}
    ComPtr<IElement> LoadMyCompany() override { return ComPtr<IElement>(new TCompany(m_address)); }

private:
    QString m_address;
};

// A page that records what is drawn on it; 1 mm is 10 units, text 4 mm high.
class TPaper : public TPagePaperStubs<Implements<TInterfacedObject, IPagePaper>> {
public:
    ZELVO_CLASS(TPaper)
    TPaper() : image(400, 400, QImage::Format_RGB32), painter(&image) { image.fill(Qt::white); }
    void GetMarginRectMM(QRectF& rect) override { rect = QRectF(0, 0, 40, 40); }
    void RectMMToUnits(const QRectF& mm, QRect& units) override
    {
        units = QRect(int(mm.left() * 10), int(mm.top() * 10), int(mm.width() * 10), int(mm.height() * 10));
    }
    QPainter* GetCanvas() override { return &painter; }
    void SetBaseFontSize(int) override {}
    void SetTextStyle(int) override {}
    void DrawText(const QString& text, QRectF& rect, int format) override
    {
        calls << QStringLiteral("DrawText %1 top=%2 format=%3").arg(text).arg(rect.top()).arg(format);
    }
    double TextHeightMM(const QString&) override { return 4; }
    void DrawTabbedLine(const QRectF& rect, const QStringList& pieces, const QList<int>& flags) override
    {
        QStringList f;
        for (int x : flags) f << QString::number(x, 16);
        calls << QStringLiteral("Line top=%1 %2 [%3]").arg(rect.top()).arg(pieces.join(QLatin1Char('|')), f.join(QLatin1Char(',')));
    }
    void DrawTable(ICellSet*, QRectF&, int, QRect&) override {}
    int GetTotalPages() override { return 0; }

    QImage image;
    QPainter painter;
    QStringList calls;
};

class Session : public ProductSession {
protected:
    void addUser(const QString& name, const QString& password, const QString& status, const QString& nick = {})
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,Status) "
                                                      "values (%s,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(name), conn->StrToSQL(nick),
                                        conn->StrToSQL(MD5Hex(password)), status})),
                  S_OK);
    }
    // The queued tasks of the program, by caption.
    QStringList queued()
    {
        QStringList captions;
        ComPtr<IInterfaceList> queue = program->IdleScheduler()->Queue();
        for (int i = 0; queue && i < queue->Count(); ++i) {
            if (ComPtr<IIdleAdviseSink> task = query<IIdleAdviseSink>(queue->Get(i))) captions << task->GetCaption();
        }
        return captions;
    }
    QString loginField(const QString& column, const TGUID& id)
    {
        return VarToStr(conn->QueryValue("select " + column + " From LLoginLog where IID=" + conn->GuidToSQL(id)));
    }

};

ZELVO_ON_BOTH_ENGINES(Session);

// The "server" of a book file is this machine: its clock is the test's.
class SqliteSession : public Session {};

}  // namespace

TEST_P(Session, UsersAreCheckedByNameAndPasswordDigest)
{
    addUser(QStringLiteral("wang"), QStringLiteral("secret"), QStringLiteral("0"), QStringLiteral("王五"));
    addUser(QStringLiteral("li"), QStringLiteral("密码"), QStringLiteral("NULL"));
    addUser(QStringLiteral("off"), QStringLiteral("pw"), QStringLiteral("-1"));
    addUser(QStringLiteral("gone"), QStringLiteral("pw"), QStringLiteral("-2"));
    struct Case {
        const char* name;
        const char* password;
        bool found;
        // The answer when not found: 1, or the administrator's reset for a
        // Chinese password that the legacy digest covers only in part.
        int refusal = 1;
    };
    const Case cases[] = {
        {"Administrator", "", true},  {"administrator", "", true},  // names compare without case
        {"Administrator", "x", false}, {"nobody", "", false},         {"wang", "secret", true},
        {"wang", "Secret", false},     {"li", "密码", false, kCheckUserNeedsReset},
        {"off", "pw", false},  // a disabled account stays out
        {"gone", "pw", false},         {"wang' or '1'='1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IAccountElement> u;
        const int r = book->CheckUser(QString::fromUtf8(c.name), QString::fromUtf8(c.password), u);
        EXPECT_EQ(r, c.found ? 0 : c.refusal);
        EXPECT_EQ(bool(u), c.found);
    }
    ComPtr<IAccountElement> wang = user(QStringLiteral("wang"), QStringLiteral("secret"));
    ASSERT_TRUE(wang);
    EXPECT_EQ(wang->GetUserName(), QStringLiteral("wang"));
    EXPECT_EQ(wang->GetDisplayName(), QStringLiteral("王五"));
    EXPECT_EQ(user()->GetDisplayName(), QStringLiteral("Administrator"));
}

TEST_P(Session, LoginOpensTheSessionAndLogoutClosesIt)
{
    const int before = queued().size();
    EXPECT_TRUE(book->GetLoginIID().isNull());
    EXPECT_FALSE(book->GetTopObjects());

    ComPtr<IAccountElement> admin = user();
    ASSERT_TRUE(admin);
    {
        // The business date is the log-in's day, logged in in its last
        // millisecond.
        const FixedNow at(EncodeDateTime(2026, 3, 9, 23, 59, 59, 999));
        ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
        EXPECT_EQ(book->GetBusinessDate(), EncodeDate(2026, 3, 9));
    }
    const TGUID login = book->GetLoginIID();
    EXPECT_FALSE(login.isNull());
    EXPECT_TRUE(SameObject(book->GetCurrentUser().get(), admin.get()));
    EXPECT_TRUE(SameObject(book->GetBookWindow().get(), window.get()));
    EXPECT_TRUE(book->GetTopObjects());
    EXPECT_TRUE(book->IsSessionValid());
    // The log-in row, on line, and the book among the registered books.
    EXPECT_EQ(loginField("[Action]", login), QStringLiteral("登陆成功"));
    EXPECT_EQ(loginField("Online", login), QStringLiteral("1"));
    EXPECT_EQ(loginField("UserName", login), QStringLiteral("Administrator"));
    EXPECT_EQ(loginField("Client", login), QStringLiteral("12.35"));
    EXPECT_FALSE(conn->QueryValue("select LastOnLineTime From Audit where UserName='Administrator'").isNull());
    EXPECT_TRUE(program->GetOption()->GetUNCList().split("\r\n").contains(address));
    EXPECT_EQ(program->GetOption()->ReadUNCEntry(address).Caption, QStringLiteral("Test book"));
    // The keep-alive, deferred-save and information-centre tasks are queued.
    EXPECT_EQ(queued().size(), before + 3);
    EXPECT_TRUE(queued().contains(QStringLiteral("更新在线信息")));
    EXPECT_TRUE(queued().contains(QStringLiteral("检查是否检查信息")));
    // A second log-in while the session is open is refused.
    EXPECT_EQ(book->Login(admin.get(), window.get()), 1);
    EXPECT_EQ(book->GetLoginIID(), login);

    ComPtr<IInterfaceList> saveList = book->GetSaveList();
    saveList->Add(admin.get());
    ASSERT_EQ(book->Logout(), 0);
    EXPECT_TRUE(book->GetLoginIID().isNull());
    EXPECT_FALSE(book->GetCurrentUser());
    EXPECT_FALSE(book->GetBookWindow());
    EXPECT_FALSE(book->GetTopObjects());
    EXPECT_FALSE(book->ResolvePath(QStringLiteral("{A9591F87-BA0C-4079-8BF7-F3AA60981B84}")));
    EXPECT_EQ(queued().size(), before);
    // The save list stays, emptied.
    EXPECT_TRUE(SameObject(book->GetSaveList().get(), saveList.get()));
    EXPECT_EQ(saveList->Count(), 0);
    // The log-in row is off line; a log-out row follows it.
    EXPECT_EQ(loginField("Online", login), QStringLiteral("0"));
    EXPECT_FALSE(loginField("LastOnlineTime", login).isEmpty());
    EXPECT_EQ(count("select Count(1) From LLoginLog where [Action]='注销登录' and UserName='Administrator'"), 1);
    EXPECT_EQ(book->Logout(), 1);  // no session, nothing to do

    // Nothing of the session keeps the book alive any more.
    admin = nullptr;
    saveList = nullptr;
    book = nullptr;
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TZelvoAccountBookElement")), 0);
    EXPECT_EQ(plat::liveObjectCount(QStringLiteral("TSynaxManage")), 0);
}

// The log-in gets the connection the session's lists read on ready, in the
// background (on PostgreSQL a server session of its own), the first list
// takes it rather than making one, and the log-out closes it. SQLite has
// nothing to get ready: its lists read as ever.
TEST_P(Session, TheLogInGetsTheListsConnectionReadyAndTheLogOutClosesIt)
{
    auto sessions = [&] {
        return postgres() ? conn->QueryValue(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()")).toInt()
                          : 0;
    };
    const int before = sessions();
    const int spare = postgres() ? 1 : 0;
    ComPtr<IAccountElement> admin = user();
    ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitSeconds, [&] { return sessions() == before + spare; })) << sessions() - before;
    ComPtr<ISqlAdoConn> data = query<ISqlAdoConn>(book->GetDataConn());
    ASSERT_TRUE(data);
    std::unique_ptr<TADORecordset> rows = data->OpenRecordsetApart(QStringLiteral("select UserName From Audit where UserName='Administrator'"));
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->fields()[0].toString(), QStringLiteral("Administrator"));
    rows.reset();
    EXPECT_EQ(sessions(), before + spare);
    ASSERT_EQ(book->Logout(), 0);
    EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitSeconds, [&] { return sessions() == before; })) << sessions() - before;
}

TEST_P(Session, ASecondLoginBuildsTheSessionAnew)
{
    const int before = queued().size();
    ComPtr<IAccountElement> admin = user();
    ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    const TGUID first = book->GetLoginIID();
    ComPtr<IInterfaceList> firstTop = book->GetTopObjects();
    ASSERT_EQ(book->Logout(), 0);
    ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    EXPECT_FALSE(book->GetLoginIID().isNull());
    EXPECT_NE(book->GetLoginIID(), first);
    EXPECT_FALSE(SameObject(book->GetTopObjects().get(), firstTop.get()));
    EXPECT_EQ(queued().size(), before + 3);
    EXPECT_EQ(count("select Count(1) From LLoginLog where Online=1"), 1);
    EXPECT_EQ(loginField("Online", first), QStringLiteral("0"));
}

TEST_P(Session, TasksHandedToTheBookGoAtLogout)
{
    ComPtr<IAccountElement> admin = user();
    ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    const int withSession = queued().size();
    TTask task(book.get());
    book->AddIdleTask(&task);
    EXPECT_EQ(queued().size(), withSession + 1);
    book->RemoveIdleTask(&task);
    EXPECT_EQ(queued().size(), withSession);
    book->AddIdleTask(&task);
    ASSERT_EQ(book->Logout(), 0);
    EXPECT_EQ(queued().size(), withSession - 3);
}

TEST_P(Session, ASessionWhoseRowIsGoneIsNoLongerValid)
{
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    ASSERT_EQ(conn->Execute("delete From LLoginLog;"), S_OK);
    EXPECT_FALSE(book->IsSessionValid());
}

TEST_P(Session, KeepAliveReconnectsALostConnectionOnlyInASession)
{
    auto* data = dynamic_cast<TSQLSVRADOConn*>(book->GetDataConn().get());
    ASSERT_NE(data, nullptr);
    data->ConnectionStateEvent(1);
    ASSERT_TRUE(data->IsConnectionLost());
    book->KeepAlive();
    EXPECT_TRUE(data->IsConnectionLost());  // nobody logged in: nothing happens
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    // A shared book's log-in folds the kept stock in the background; the
    // keep-alive reconnects only once that has ended.
    ASSERT_TRUE(data->GetConnection()->waitForWork(60000)) << "the log-in's background work did not end within a minute";
    book->KeepAlive();
    EXPECT_FALSE(data->IsConnectionLost());
    EXPECT_EQ(data->QueryValue(QStringLiteral("select Count(1) From Audit")).toInt(), 1);
}

// A waited batch pumps events while it runs, so the idle keep-alive comes
// round in the middle of it (a month-end closing on a loaded machine). A
// connection marked lost by an earlier failed statement must not be closed
// under the batch: that cancelled the closing. The batch ends as it would
// have, and the reconnection waits for the next round.
TEST_P(Session, KeepAliveLeavesAWaitedBatchToEndBeforeReconnecting)
{
    auto* data = dynamic_cast<TSQLSVRADOConn*>(book->GetDataConn().get());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    Variant ignored;
    ASSERT_EQ(data->TryQueryValue(QStringLiteral("select Nowhere from Audit"), ignored), E_FAIL);
    ASSERT_TRUE(data->IsConnectionLost());

    ComPtr<RecordingProgress> progress(new RecordingProgress);
    int roundsDuringBatch = 0;
    progress->onReport = [&] {
        if (data->GetConnection()->state() & plat::db::StateExecuting) ++roundsDuringBatch;
        book->KeepAlive();
    };
    // Long enough on either engine that the rounds come while it runs.
    const QString slow = QStringLiteral(
        "select Count(1) from (with recursive n(i) as (select 1 union all select i+1 from n where i<300000) "
        "select i from n) t;");
    const QString batch = data->JoinSQL({QStringLiteral("insert into LNewLog(VIID,UserName) values (%1,'closing');")
                                             .arg(data->GuidToSQL(TGUID::create())),
                                         slow});
    EXPECT_EQ(data->ExecuteTransAsync(batch, progress.get()), S_OK) << data->GetConnection()->errors().join(u' ').toStdString();
    ASSERT_GT(roundsDuringBatch, 0) << "the batch ended before any round: it proves nothing";
    EXPECT_EQ(data->QueryValue(QStringLiteral("select Count(1) From LNewLog where UserName='closing'")).toInt(), 1);
    // Once the batch has ended the keep-alive reconnects as before. A round
    // that came between the batch's end and the loop seeing it may already
    // have done so: the batch had committed by then, which the count shows.
    book->KeepAlive();
    EXPECT_FALSE(data->IsConnectionLost());
    EXPECT_EQ(data->QueryValue(QStringLiteral("select Count(1) From Audit")).toInt(), 1);
}

// The live-session question of the user list and the log-in log finds the
// session that logged in, on either engine, and asking it never marks the
// connection lost. Where the engine has no session list the log-in row
// stands for the session: on line, and touched by the keep-alive within
// two of its intervals.
TEST_P(Session, TheLoggedInSessionIsOnLineAndAskingLeavesTheConnectionSound)
{
    plat::ManualClock clock;
    auto* data = dynamic_cast<TSQLSVRADOConn*>(book->GetDataConn().get());
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    const QString live = QStringLiteral("SELECT Count(1)  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)=%0:s");
    auto liveCount = [&](const TGUID& login) {
        Variant n;
        EXPECT_EQ(data->TryQueryValue(Format(live, {data->GuidToSQL(login)}), n), S_OK);
        return n.toInt();
    };
    EXPECT_EQ(liveCount(book->GetLoginIID()), 1);
    EXPECT_EQ(liveCount(TGUID::create()), 0);
    Variant last;
    ASSERT_EQ(data->TryQueryValue(Format(QStringLiteral("SELECT last_batch  FROM master.dbo.sysprocesses WHERE "
                                                         "cast(context_info as uniqueidentifier)=%0:s"),
                                         {data->GuidToSQL(book->GetLoginIID())}),
                                  last),
              S_OK);
    EXPECT_EQ(last.type(), VarType::Date);
    EXPECT_FALSE(data->IsConnectionLost());

    // The keep-alive touches the session's log-in row.
    const QString touched = Format(QStringLiteral("select LastOnlineTime From LLoginLog where IID=%0:s"),
                                   {data->GuidToSQL(book->GetLoginIID())});
    ASSERT_EQ(data->Execute(Format(QStringLiteral("update LLoginLog set LastOnlineTime=%0:s where IID=%1:s;"),
                                   {data->DateTimeToSQL(TDateTime(Now().value - 1.0)), data->GuidToSQL(book->GetLoginIID())})),
              S_OK);
    clock.advance(plat::db::kKeepAliveSeconds * 1000 + 1);
    book->KeepAlive();
    data->GetConnection()->waitForWork(-1);
    data->GetConnection()->state();
    EXPECT_FALSE(data->IsConnectionLost());
    EXPECT_GT(data->QueryValue(touched).toDateTime().value, Now().value - 1.0 / 24);
    if (postgres()) return;

    // Without a session list: a log-in row the keep-alive has not touched
    // for longer, or one logged out, is no live session.
    const TGUID stale = TGUID::create(), out = TGUID::create();
    ASSERT_EQ(data->ExecuteTrans(Format(QStringLiteral("insert into LLoginLog(IID,LastOnlineTime,Online) values (%0:s,%1:s,1);\r\n"
                                                       "insert into LLoginLog(IID,LastOnlineTime,Online) values (%2:s,getdate(),0);"),
                                        {data->GuidToSQL(stale),
                                         data->DateTimeToSQL(TDateTime(Now().value - 3.0 * plat::db::kKeepAliveSeconds / 86400)),
                                         data->GuidToSQL(out)})),
              S_OK);
    EXPECT_EQ(liveCount(stale), 0);
    EXPECT_EQ(liveCount(out), 0);
    EXPECT_EQ(liveCount(book->GetLoginIID()), 1);
    EXPECT_FALSE(data->IsConnectionLost());
}

TEST_P(Session, WithLogsSuppressedNoRecordIsWritten)
{
    ComPtr<TQuietBook> quiet(new TQuietBook);
    quiet->AttachDataConn(conn.get());
    ComPtr<IAccountElement> admin = user();
    ASSERT_EQ(quiet->Login(admin.get(), window.get()), 0);
    ASSERT_EQ(quiet->Logout(), 0);
    EXPECT_EQ(count("select Count(1) From LLoginLog"), 0);
}

TEST_F(SqliteSession, BusinessDateTodayServerDateToday)
{
    // A new book works on today, an attached one on the server's date, a
    // session on today again.
    const TDateTime serverDay = EncodeDateTime(2011, 8, 3, 15, 20, 0, 0);
    plat::setNowSource([&] { return serverDay; });
    ComPtr<TZelvoAccountBookElement> b(new TZelvoAccountBookElement);
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2011, 8, 3));
    const TDateTime today = EncodeDateTime(2011, 8, 5, 8, 0, 0, 0);
    plat::setNowSource([&] { return today; });
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2011, 8, 3));
    b->AttachDataConn(conn.get());
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2011, 8, 5));
    plat::setNowSource([] { return EncodeDateTime(2011, 8, 6, 9, 0, 0, 0); });
    ASSERT_EQ(b->Login(user().get(), window.get()), 0);
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2011, 8, 6));
    {
        // The business-date dialog, cancelled: the date stays.
        auto previous = TFmChangeOpNow::SetRunner([](TFmChangeOpNow& form) {
            form.BtCancel->click();
            return form.result();
        });
        EXPECT_EQ(b->ChangeBusinessDate(), 1);
        TFmChangeOpNow::SetRunner(previous);
    }
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2011, 8, 6));
    b->Logout();
    plat::setNowSource({});
}

// The machine keeps Shanghai's time and its clock has just passed the
// midnight of a new year; a shared book's server keeps UTC and is still in
// the old year. Attaching the book works on the server's date, the log-in on
// the machine's; the session keeps its date past the next midnight until the
// user changes it, while today's date follows the clock. The book file of
// SQLite has this machine for its server.
TEST_P(Session, TheServersDateOnAttachingTheMachinesFromTheLogIn)
{
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    TDateTime clock = EncodeDateTime(2027, 1, 1, 0, 0, 0, 0);
    const auto restore = qScopeGuard([&] {
        plat::setNowSource({});
        if (hadZone) qputenv("TZ", savedZone);
        else qunsetenv("TZ");
        tzset();
    });
    if (postgres()) {
        ASSERT_NO_FATAL_FAILURE(freezeBookClock(QStringLiteral("2026-12-31 16:00:00.000")));
    }
    plat::setNowSource([&] { return clock; });

    ComPtr<TZelvoAccountBookElement> b(new TZelvoAccountBookElement);
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2027, 1, 1));
    b->AttachDataConn(conn.get());
    EXPECT_EQ(b->GetBusinessDate(), postgres() ? EncodeDate(2026, 12, 31) : EncodeDate(2027, 1, 1));
    clock = EncodeDateTime(2027, 1, 1, 0, 0, 0, 1);
    ASSERT_EQ(b->Login(user().get(), window.get()), 0);
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2027, 1, 1));
    // The log-in's server time is the server's clock, not the machine's.
    EXPECT_EQ(DateToStr(b->LoginData().LogInfo.ServerTime),
              postgres() ? QStringLiteral("2026-12-31") : QStringLiteral("2027-01-01"));

    clock = EncodeDateTime(2027, 1, 2, 0, 0, 0, 0);
    EXPECT_EQ(b->GetBusinessDate(), EncodeDate(2027, 1, 1));
    EXPECT_EQ(Date(), EncodeDate(2027, 1, 2));
    EXPECT_EQ(PrefixTodayDate(QStringLiteral("bj")), QStringLiteral("bj2027-1-2"));
    b->Logout();
}

TEST_P(Session, ACaptionAskedBeforeAttachingStaysEmpty)
{
    EXPECT_EQ(book->GetCaption(), QStringLiteral("Test book"));
    EXPECT_EQ(book->GetTypeCaption(), QStringLiteral("账套"));
    ComPtr<TZelvoAccountBookElement> early(new TZelvoAccountBookElement);
    EXPECT_EQ(early->GetCaption(), QString());
    early->AttachDataConn(conn.get());
    EXPECT_EQ(early->GetCaption(), QString());
    EXPECT_EQ(early->GetAccountBookInfo()->GetBookName(), QStringLiteral("Test book"));
}

TEST_P(Session, TheDefaultFlagIsKeptUntilTheBookIsMadeDefault)
{
    ComPtr<ITypedElement> typed = query<ITypedElement>(book);
    EXPECT_EQ(typed->GetTypeIID(), TGUID::literal("{CD7ECA74-B24C-4EFF-B904-DE0A667D95B9}"));
    EXPECT_EQ(typed->GetStatus(), 0);
    auto* zelvoBook = dynamic_cast<TZelvoAccountBookElement*>(book.get());
    ASSERT_NE(zelvoBook, nullptr);
    {
        plat::ScriptedMessageBoxes boxes({IDCANCEL});
        zelvoBook->SetAsDefault();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("确认设置为默认帐套"));
        EXPECT_EQ(boxes.last().text, QStringLiteral("确认将该帐套\r\n\r\nTest book\r\n") + address +
                                         QStringLiteral("\r\n\r\n设置为默认帐套"));
        EXPECT_EQ(boxes.last().flags, 33);
    }
    EXPECT_NE(program->GetOption()->GetDefaultUNC(), address);
    {
        plat::ScriptedMessageBoxes boxes({IDOK});
        zelvoBook->SetAsDefault();
    }
    EXPECT_EQ(program->GetOption()->GetDefaultUNC(), address);
    EXPECT_EQ(typed->GetStatus(), 1);
    // Changed elsewhere, the cached flag stays until the book is made default.
    program->GetOption()->SetDefaultUNC(QStringLiteral("LITE:/elsewhere"));
    EXPECT_EQ(typed->GetStatus(), 1);
}

TEST_P(Session, TheBookIsIdentifiedByItsStoredValues)
{
    EXPECT_TRUE(book->VerifyDatabaseKind());
    EXPECT_FALSE(book->VerifyAccountBookID());  // the stored type is no book's own ID
    ASSERT_EQ(conn->Execute("update DbValue set IIDValue=" + conn->GuidToSQL(TGUID::create()) + " where IID=" +
                            conn->GuidToSQL(TGUID::literal("{B79A5687-4689-4283-A571-A08B73391C2A}")) + ";"),
              S_OK);
    EXPECT_FALSE(book->VerifyDatabaseKind());
    // A book of another product is not opened.
    ASSERT_EQ(conn->Execute("update DbValue set IIDValue=" + conn->GuidToSQL(TGUID::create()) + " where IID=" +
                            conn->GuidToSQL(TGUID::literal("{A588053F-4C4D-4494-BDCD-F2959C497D78}")) + ";"),
              S_OK);
    ComPtr<IAccountBookInfoElement> other = program->OpenAccountBookInfo(address, nullptr);
    ASSERT_TRUE(other);
    EXPECT_FALSE(program->IsAccountBookSupported(other.get()));
    EXPECT_FALSE(program->OpenAccountBook(other.get(), QStringLiteral("Administrator"), QString()));
}

TEST_P(Session, LogStatementsRunInTheVouchersBatch)
{
    ASSERT_EQ(conn->Execute("create table V_Test (IID TEXT NOT NULL PRIMARY KEY, SN TEXT);"), S_OK);
    addUser(QStringLiteral("wang"), QStringLiteral("secret"), QStringLiteral("0"), QStringLiteral("王五"));
    ComPtr<IAccountElement> wang = user(QStringLiteral("wang"), QStringLiteral("secret"));
    // Without a session there is no one to record.
    const TGUID voucher = TGUID::create();
    EXPECT_EQ(book->WriteNewLog(voucher), QString());
    ASSERT_EQ(book->Login(wang.get(), window.get()), 0);

    const QString insert = "insert into V_Test(IID,SN) values (" + conn->GuidToSQL(voucher) + ",'RK1');";
    const QString logs[] = {book->WriteNewLog(voucher), book->WriteRecheckLog(voucher),
                            book->WriteInValidLog(voucher, QStringLiteral("因弃结作废"))};
    // Returned, not run.
    EXPECT_EQ(count("select Count(1) From LNewLog"), 0);
    EXPECT_TRUE(logs[0].startsWith(QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values (")));
    EXPECT_FALSE(logs[2].contains(QStringLiteral("因弃结作废")));

    // A batch that fails leaves no log row behind.
    EXPECT_EQ(book->GetDataConn()->ExecuteTrans(insert + "\r\n" + logs[0] + "\r\ninsert into V_Missing(IID) values (1);"),
              E_FAIL);
    EXPECT_EQ(count("select Count(1) From LNewLog"), 0);
    ASSERT_EQ(book->GetDataConn()->ExecuteTrans(insert + "\r\n" + logs[0] + "\r\n" + logs[1] + "\r\n" + logs[2]), S_OK);

    struct Case {
        TGUID kind;
        const char* entry;
    };
    const Case cases[] = {{kNewLogKind, "制单:王五"}, {kRecheckLogKind, "复核:王五"}, {kInvalidLogKind, "作废:王五"},
                          {kRedLogKind, "冲红:王五"}};
    for (const Case& c : cases) {
        ComPtr<ILogItem> log = query<ILogItem>(book->GetElement(voucher, c.kind));
        ASSERT_TRUE(log) << c.entry;
        EXPECT_TRUE(log->GetHtml().contains(QString::fromUtf8(c.entry))) << c.entry;
        EXPECT_EQ(log->GetUserIID(), query<IUniqueObject>(wang)->GetID());
        EXPECT_GT(log->GetTime(), TDateTime());  // stamped by the table
    }
}

// --- the log-in dialog loop ----------------------------------------------------------

TEST_P(Session, TheLoginDialogGivesTheUserOnSuccess)
{
    plat::ScriptedMessageBoxes boxes;
    LoginAnswers answers({LoginAnswers::Answer({QStringLiteral("Administrator"), QStringLiteral("x")}),
                          LoginAnswers::Answer({QStringLiteral("Administrator"), QString()})});
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    EXPECT_EQ(program->ShowLogin(info, opened, name, found), S_OK);
    EXPECT_EQ(answers.shown, 2);
    EXPECT_EQ(answers.titles.first(), QStringLiteral("登录-Test book-") + program->GetCaption());
    EXPECT_EQ(answers.panelOpen.first(), false);  // a book was given: the panel stays closed
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("无效的用户名密码"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("登陆"));
    EXPECT_EQ(boxes.last().flags, MB_ICONWARNING);
    ASSERT_TRUE(found);
    EXPECT_EQ(name, QStringLiteral("Administrator"));
    ASSERT_TRUE(opened);
    ComPtr<IAccountElement> checked;
    EXPECT_EQ(opened->CheckUser(name, QString(), checked), 0);
    EXPECT_TRUE(opened->GetLoginIID().isNull());  // the window logs in afterwards
}

TEST_P(Session, TheThirdFailureEndsTheLoginDialog)
{
    plat::ScriptedMessageBoxes boxes;
    using A = LoginAnswers::Answer;
    LoginAnswers answers({A({"Administrator", "1"}), A({"Administrator", "2"}), A({"nobody", ""}),
                          A({"Administrator", ""})});
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    EXPECT_EQ(program->ShowLogin(info, opened, name, found), S_OK);
    EXPECT_EQ(answers.shown, 3);  // the fourth attempt is never offered
    EXPECT_EQ(boxes.count(), 3);
    EXPECT_FALSE(found);
    EXPECT_TRUE(name.isEmpty());
}

TEST_P(Session, ABookOfAnotherProductIsRefusedWithoutCounting)
{
    ASSERT_EQ(conn->Execute("update DbValue set IIDValue=" + conn->GuidToSQL(TGUID::create()) + " where IID=" +
                            conn->GuidToSQL(TGUID::literal("{A588053F-4C4D-4494-BDCD-F2959C497D78}")) + ";"),
              S_OK);
    ComPtr<IAccountBookInfoElement> other = program->OpenAccountBookInfo(address, nullptr);
    ASSERT_TRUE(other);
    plat::ScriptedMessageBoxes boxes;
    using A = LoginAnswers::Answer;
    LoginAnswers answers({A({"Administrator", ""}), A({"Administrator", ""}), A({"Administrator", ""}),
                          A({"Administrator", ""})});
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    EXPECT_EQ(program->ShowLogin(other, opened, name, found), S_OK);
    // Four refusals, none counted; the fifth showing is cancelled.
    EXPECT_EQ(answers.shown, 5);
    ASSERT_EQ(boxes.count(), 4);
    EXPECT_EQ(boxes.last().text, QStringLiteral("账套不能被该程序解析，请使用其他软件登陆"));
    EXPECT_FALSE(found);
    EXPECT_FALSE(opened);
}

TEST_P(Session, WithoutABookTheDialogOpensItsPanelAndWaits)
{
    plat::ScriptedMessageBoxes boxes;
    LoginAnswers answers({LoginAnswers::Answer({QStringLiteral("Administrator"), QString()})});
    ComPtr<IAccountBookInfoElement> none;
    ComPtr<ISqlAccountBookElement> opened;
    QString name;
    ComPtr<IAccountElement> found;
    EXPECT_EQ(program->ShowLogin(none, opened, name, found), S_OK);
    // An empty book field shows the form again without a message; then cancel.
    EXPECT_EQ(answers.shown, 2);
    EXPECT_EQ(answers.titles.first(), QStringLiteral("登录-") + program->GetCaption());
    EXPECT_EQ(answers.panelOpen.first(), true);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(found);
}

TEST_P(Session, TheBookDemandsANewerProgramOnlyByItsOwnUpgradeRecord)
{
    EXPECT_FALSE(book->MustUpgradeProgram());  // nothing stored
    const QString self = program->GetID().toString();
    const QString other = TGUID::create().toString();
    struct Case {
        QString xml;
        bool demands;
    };
    const Case cases[] = {
        {QStringLiteral("not xml <"), false},
        {QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"12.40\" Mustupgrade=\"1\"/>").arg(other), false},
        {QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"12.40\" Mustupgrade=\"0\"/>").arg(self), false},
        {QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"12.35\" Mustupgrade=\"1\"/>").arg(self), false},
        {QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"12.40\" Mustupgrade=\"1\"/>").arg(self), true},
    };
    ComPtr<IVarField> record = book->GetVarField(program->GetID(), program->GetProductName(), true);
    ASSERT_TRUE(record);
    for (const Case& c : cases) {
        ASSERT_EQ(record->SetXmlValue(c.xml), S_OK);
        EXPECT_EQ(book->MustUpgradeProgram(), c.demands) << c.xml.toStdString();
    }
}

TEST_P(Session, ThePageFootNamesTheCompanyAndWhoPrinted)
{
    // Printed on the day of the log-in, in its last millisecond.
    const FixedNow printedAt(EncodeDateTime(2026, 3, 9, 23, 59, 59, 999));
    const QString today = QStringLiteral("2026-03-09");
    struct Case {
        QString address;
        QString line;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Line top=102 单位:|维修公司|电话:|010-1234|打印:|Administrator ") + today +
                        QStringLiteral(" [4,2,1000004,2,2000004,2]")},
        {QStringLiteral("北京路1号"), QStringLiteral("Line top=102 地址:|北京路1号|电话:|010-1234|打印:|Administrator ") +
                                          today + QStringLiteral(" [4,2,1000004,2,2000004,2]")},
    };
    for (const Case& c : cases) {
        ComPtr<TCompanyBook> b(new TCompanyBook(c.address));
        b->AttachDataConn(book->GetDataConn().get());
        ASSERT_EQ(b->Login(user().get(), window.get()), 0);
        ComPtr<TPaper> paper(new TPaper);
        b->PrintPageFoot(paper.get(), QRectF(5, 100, 30, b->GetPageFootHeight(paper.get())));
        EXPECT_EQ(paper->calls, (QStringList{c.line, QStringLiteral("DrawText 服务第一 top=108 format=1")}));
        b->Logout();
    }
    // Without an own company only the rule is drawn, one unit below the top.
    ComPtr<TPaper> paper(new TPaper);
    book->PrintPageFoot(paper.get(), QRectF(0, 10, 30, 12));
    EXPECT_TRUE(paper->calls.isEmpty());
    EXPECT_EQ(paper->image.pixelColor(150, 101), QColor(Qt::black));
    EXPECT_EQ(paper->image.pixelColor(150, 100), QColor(Qt::white));
}

// --- passwords, rights and the log-in row of the product's book ---------------------------

namespace {

QString hashOf(ISqlAdoConn* c, const QString& name)
{
    return VarToStr(c->QueryValue("select PassWrdHash From Audit where UserName=" + c->StrToSQL(name)));
}

}  // namespace

// The digest covers only as many bytes as the password has characters, so
// "中文34" and "中文12" share it. An account holding only that digest lets
// nobody in with such a password, the owner neither: the administrator's
// reset gives it the salted hash, which tells them apart from then on. A
// password the digest covers whole (ASCII) is let in and gets its hash.
TEST_P(Session, TheSaltedHashDecidesWhereTheDigestCannot)
{
    addUser(QStringLiteral("zhao"), QStringLiteral("中文12"), QStringLiteral("0"));
    addUser(QStringLiteral("qian"), QStringLiteral("abc12"), QStringLiteral("0"));
    ASSERT_EQ(MD5Hex(QStringLiteral("中文12")), MD5Hex(QStringLiteral("中文34")));
    EXPECT_TRUE(hashOf(conn.get(), QStringLiteral("zhao")).isEmpty());
    ComPtr<IAccountElement> found;
    for (const char* typed : {"中文34", "中文12"}) {
        EXPECT_EQ(book->CheckUser(QStringLiteral("zhao"), QString::fromUtf8(typed), found), kCheckUserNeedsReset) << typed;
        EXPECT_FALSE(found);
    }
    EXPECT_TRUE(hashOf(conn.get(), QStringLiteral("zhao")).isEmpty());
    // The ASCII digest covers every typed byte: in, and the log-in stores
    // the hash; a wrong password stays a wrong password.
    EXPECT_EQ(book->CheckUser(QStringLiteral("qian"), QStringLiteral("abc13"), found), 1);
    EXPECT_TRUE(hashOf(conn.get(), QStringLiteral("qian")).isEmpty());
    ComPtr<IAccountElement> qian = user(QStringLiteral("qian"), QStringLiteral("abc12"));
    ASSERT_TRUE(qian);
    ASSERT_EQ(book->Login(qian.get(), window.get()), 0);
    book->Logout();
    EXPECT_FALSE(hashOf(conn.get(), QStringLiteral("qian")).isEmpty());
    EXPECT_TRUE(user(QStringLiteral("qian"), QStringLiteral("abc12")));

    // The administrator's reset to it stores the hash beside the digest.
    ComPtr<TZelvoAccountElement> owner(new TZelvoAccountElement);
    owner->SetID(StringToGUID(VarToStr(conn->QueryValue(QStringLiteral("select IID from Audit where UserName='zhao'")))));
    owner->SetAccountBook(book.get());
    ASSERT_EQ(owner->Load(), 0);
    ASSERT_EQ(conn->Execute(owner->GetResetPasswordSQL(QStringLiteral("中文12"))), S_OK);
    const QString first = hashOf(conn.get(), QStringLiteral("zhao"));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(first.contains(QStringLiteral("中文12")));
    EXPECT_EQ(book->CheckUser(QStringLiteral("zhao"), QStringLiteral("中文34"), found), 1);
    EXPECT_FALSE(found);

    // Changing the password: the old one is checked by the hash, so the
    // look-alike is refused; the new one gets a hash of its own.
    ComPtr<IAccountElement> zhao = user(QStringLiteral("zhao"), QStringLiteral("中文12"));
    ASSERT_TRUE(zhao);
    EXPECT_EQ(zhao->ChangePassword(QStringLiteral("中文34"), QStringLiteral("新的")), 1);
    EXPECT_EQ(hashOf(conn.get(), QStringLiteral("zhao")), first);
    EXPECT_EQ(zhao->ChangePassword(QStringLiteral("中文12"), QStringLiteral("新的密码")), 0);
    EXPECT_NE(hashOf(conn.get(), QStringLiteral("zhao")), first);
    EXPECT_TRUE(user(QStringLiteral("zhao"), QStringLiteral("新的密码")));
    EXPECT_FALSE(user(QStringLiteral("zhao"), QStringLiteral("新的东西")));  // same digest, other hash
    EXPECT_FALSE(user(QStringLiteral("zhao"), QStringLiteral("中文12")));

    // A reset writes both as well.
    auto* account = dynamic_cast<TZelvoAccountElement*>(zhao.get());
    ASSERT_TRUE(account);
    int rows = 0;
    ASSERT_EQ(conn->Execute(account->GetResetPasswordSQL(QStringLiteral("重置12")), rows), S_OK);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(user(QStringLiteral("zhao"), QStringLiteral("重置12")));
    EXPECT_FALSE(user(QStringLiteral("zhao"), QStringLiteral("重置34")));
    // The operation object's change statement checks the hash too.
    int none = 0;
    ASSERT_EQ(conn->Execute(account->GetChangePasswordSQL(QStringLiteral("重置34"), QStringLiteral("x")), none), S_OK);
    EXPECT_EQ(none, 0);
    EXPECT_TRUE(user(QStringLiteral("zhao"), QStringLiteral("重置12")));
}

namespace {

// Answers the change-password dialog with the old and the new password.
class ChangePassAnswer {
public:
    ChangePassAnswer(QString oldPassword, QString newPassword)
    {
        m_previous = SetPassDialogRunner([this, oldPassword, newPassword](TFmPassDialog& dialog) {
            ++shown;
            auto* change = qobject_cast<TFmChangePass*>(&dialog);
            if (!change) return int(QDialog::Rejected);
            change->EOldPass->setText(oldPassword);
            dialog.EPassWrd->setText(newPassword);
            dialog.ERptPassWrd->setText(newPassword);
            dialog.BtOk->click();
            return dialog.result();
        });
    }
    ~ChangePassAnswer() { SetPassDialogRunner(m_previous); }
    int shown = 0;

private:
    TPassDialogRunner m_previous;
};

}  // namespace

// An account with the legacy digest alone: an ASCII password, whose every
// character the digest covers, is let in and gets its hash; a Chinese,
// emoji or Hangul one, the owner's or a look-alike with the same digest, is
// refused with the answer that the administrator must reset it, and nothing
// is stored. No dialog follows a
// log-in that was let in.
TEST_P(Session, ALegacyDigestStoresNoHashItCannotVouchFor)
{
    const struct {
        const char* stored;
        const char* typed;
        int answer;
    } cases[] = {
        {"abc123", "abc123", 0},                    // every byte digested
        {"abc123", "abc124", 1},                    // a wrong password
        {"中文12", "中文12", kCheckUserNeedsReset},  // the owner: the digest covers "中文" alone
        {"中文12", "中文34", kCheckUserNeedsReset},  // a look-alike
        // Characters outside the code page become "?" in the digest, so
        // "abc?" and another emoji share the owner's digest.
        {"abc😀", "abc😀", kCheckUserNeedsReset},
        {"abc😀", "abc?", kCheckUserNeedsReset},
        {"abc😀", "abc😁", kCheckUserNeedsReset},
        // A typed "?" may stand for any character the digest lost: the
        // owner of "abc?" cannot be told from that of "abc😀".
        {"abc?", "abc?", kCheckUserNeedsReset},
        {"비밀123", "비밀123", kCheckUserNeedsReset},
        {"비밀123", "??123", kCheckUserNeedsReset},
        {"비밀123", "abc12", 1},  // a wrong password
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("legacy%1").arg(++n);
        SCOPED_TRACE(name.toStdString() + " " + c.typed);
        addUser(name, QString::fromUtf8(c.stored), QStringLiteral("0"));
        ComPtr<IAccountElement> in;
        EXPECT_EQ(book->CheckUser(name, QString::fromUtf8(c.typed), in), c.answer);
        EXPECT_EQ(bool(in), c.answer == 0);
        // The check stores nothing; the log-in of an account let in does.
        EXPECT_TRUE(hashOf(conn.get(), name).isEmpty());
        if (!in) continue;
        plat::ScriptedMessageBoxes boxes;
        ChangePassAnswer answer(QString::fromUtf8(c.typed), QStringLiteral("新密码9"));
        ASSERT_EQ(book->Login(in.get(), window.get()), 0);
        EXPECT_EQ(answer.shown, 0);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_FALSE(hashOf(conn.get(), name).isEmpty());
        book->Logout();
    }
}

// A book an earlier build made is upgraded when a user who may change
// rights logs in (after the log-in dialog checked the user against its old
// columns); anyone else is told and kept out, the book left as it is.
TEST_P(Session, AnOldBookIsUpgradedAtTheLogInOfAUserWithTheRight)
{
    const QString old = postgres() ? testdb::serverAddress(testdb::freshDatabaseName())
                                   : QStringLiteral("LITE:") + dir.filePath(QStringLiteral("old.zelvo"));
    oldbook::Make(old, QStringLiteral("5c4ba94"));
    struct Drop {
        QString address;
        ~Drop()
        {
            if (address.startsWith(QLatin1String("SRV:"))) testdb::Databases::instance().drop(address);
        }
    } drop{old};
    {
        auto c = testdb::openConnection(old);
        c->execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,Status) values "
                                         "(%s,'clerk','店员',%s,'<__AuthorityElements></__AuthorityElements>',0);"),
                          {c->literals().guid(TGUID::create()), c->literals().text(MD5Hex(QStringLiteral("pw")))}));
    }
    ComPtr<IAccountBookInfoElement> oldInfo = program->OpenAccountBookInfo(old, nullptr);
    ASSERT_TRUE(oldInfo);
    const struct {
        const char* name;
        const char* password;
        bool upgraded;
    } cases[] = {{"clerk", "pw", false}, {"Administrator", "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<ISqlAccountBookElement> oldBook =
            program->OpenAccountBook(oldInfo.get(), QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        ASSERT_TRUE(oldBook);
        ComPtr<IAccountElement> u;
        ASSERT_EQ(oldBook->CheckUser(QString::fromUtf8(c.name), QString::fromUtf8(c.password), u), 0);
        ASSERT_TRUE(u);
        plat::ScriptedMessageBoxes boxes;
        const int r = oldBook->Login(u.get(), window.get());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(zelvo::schema::BookSchemaVersion(old), c.upgraded ? zelvo::schema::SchemaVersion() : 0);
        if (!c.upgraded) {
            EXPECT_EQ(r, E_FAIL);
            EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("需要升级")));
            continue;
        }
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("帐套已升级到本版本。")));
        EXPECT_EQ(boxes.last().text.contains(QStringLiteral(".bak")), !postgres());
        // The session works on the new columns: the next log-in stores the hash.
        oldBook->Logout();
        ComPtr<IAccountElement> again;
        ASSERT_EQ(oldBook->CheckUser(QStringLiteral("clerk"), QStringLiteral("pw"), again), 0);
        ASSERT_EQ(oldBook->Login(again.get(), window.get()), 0);
        oldBook->Logout();
        auto c2 = testdb::openConnection(old);
        EXPECT_FALSE(testdb::firstValue(*c2, QStringLiteral("select PassWrdHash from Audit where UserName='clerk'")).isNull());
    }
}

// A log-in and a log-off write their rows beside the saves in flight on a
// shared book (SQLite lets one writer in at a time: there they wait), and
// both wait for a write that holds the whole book, as a closing or an
// upgrade does. Another session holds its write until the action has
// either ended or been seen waiting for it (by the server, or by the
// engine's busy handler on SQLite).
TEST_P(Session, LogInsWaitForWhatHoldsTheWholeBookOnly)
{
    struct Case {
        const char* name;
        QString claims;  // what the other session's write claims first
        bool waitsOnServer, waitsOnFile;
    };
    const Case cases[] = {
        {"a save drawing a number",
         ResourceLockSQL(conn.get(), NumberResource(QStringLiteral("V_InStoreRoom"), QStringLiteral("2011-08-01"))) +
             QStringLiteral("\r\n") + ResourceLockSQL(conn.get(), QStringLiteral("stock|a|b")),
         false, true},
        {"a closing", QString(), true, true},
    };
    ComPtr<IAccountElement> admin = user();
    ASSERT_TRUE(admin);
    // The other session's write, held while `act` runs (on this thread: it
    // may show windows); what `act` gave and whether it waited for the write.
    auto whileHeld = [&](const Case& c, const std::function<int()>& act) {
        EXPECT_EQ(conn->BeginWrite(), S_OK);
        EXPECT_EQ(conn->Execute(c.claims + QStringLiteral("\r\nupdate P_Period set Title=Title;")), S_OK);
        // The server process the book writes on.
        const int actor = postgres() ? book->GetDataConn()->QueryValue(QStringLiteral("select pg_backend_pid()")).toInt() : 0;
        testdb::LockWaitWatch watch;
        std::atomic<bool> done{false}, waited{false};
        std::thread release([&] {
            const bool settled = testsupport::holdsWithin(60, [&] {
                if (done) return true;
                waited = postgres() ? waitsForLock(actor) : watch.busy();
                return waited.load();
            });
            EXPECT_TRUE(settled) << "the action neither ended nor waited for the held write within 60 s";
            conn->AbandonWrite();
            watch.released();
        });
        const int result = act();
        done = true;
        release.join();
        return std::make_pair(result, waited.load());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool waits = postgres() ? c.waitsOnServer : c.waitsOnFile;
        const auto [in, loginWaited] = whileHeld(c, [&] { return book->Login(admin.get(), window.get()); });
        EXPECT_EQ(in, 0);
        EXPECT_EQ(loginWaited, waits);
        const TGUID login = book->GetLoginIID();
        EXPECT_EQ(loginField("Online", login), QStringLiteral("1"));
        const auto [out, logoutWaited] = whileHeld(c, [&] { return book->Logout(); });
        EXPECT_EQ(out, 0);
        EXPECT_EQ(logoutWaited, waits);
        EXPECT_EQ(loginField("Online", login), QStringLiteral("0"));
    }
}

// A book of a later build's schema is refused by the version check.
TEST_P(Session, ABookOfALaterSchemaIsNotThisBuildsKind)
{
    EXPECT_TRUE(book->VerifyDatabaseKind());
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update DbValue set StrValue=%s where IID=%s;"),
                                   {conn->StrToSQL(QString::number(zelvo::schema::SchemaVersion() + 1)),
                                    conn->GuidToSQL(zelvo::schema::kSchemaVersionRow)})),
              S_OK);
    EXPECT_FALSE(book->VerifyDatabaseKind());
}

// The log-in waits for the server once for the account, its row and its
// hash together; the book's kind and schema number came with the rows read
// as the book was attached, and a later check reads them again in one
// statement: the account comes whole, so asking it for its fields asks
// nothing more.
TEST_P(Session, TheLogInReadsTheAccountAndTheBooksKindInOneStatementEach)
{
    addUser(QStringLiteral("wang"), QStringLiteral("secret"), QStringLiteral("0"), QStringLiteral("王五"));
    // An account with its hash, as its first log-in leaves it.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update Audit set PassWrdHash=%s where UserName='wang';"),
                                   {conn->StrToSQL(HashPassword(QStringLiteral("secret")))})),
              S_OK);
    const auto statements = [&](const std::function<void()>& work) {
        return testsupport::BookStatements(book.get(), work);
    };
    ComPtr<IAccountElement> wang;
    EXPECT_EQ(statements([&] { EXPECT_EQ(book->CheckUser(QStringLiteral("wang"), QStringLiteral("secret"), wang), 0); }), 1);
    ASSERT_TRUE(wang);
    EXPECT_EQ(statements([&] {
                  EXPECT_EQ(wang->GetDisplayName(), QStringLiteral("王五"));
                  EXPECT_EQ(wang->GetUserName(), QStringLiteral("wang"));
                  ComPtr<ISynchronizationAble> read = query<ISynchronizationAble>(wang.get());
                  ASSERT_TRUE(read);
                  EXPECT_EQ(read->IsSynchronized(), 1);
              }),
              0);
    ComPtr<IAccountElement> refused;
    EXPECT_EQ(statements([&] { EXPECT_EQ(book->CheckUser(QStringLiteral("wang"), QStringLiteral("Secret"), refused), 1); }), 1);
    EXPECT_FALSE(refused);
    EXPECT_EQ(statements([&] { EXPECT_TRUE(book->VerifyDatabaseKind()); }), 0);
    EXPECT_EQ(statements([&] { EXPECT_TRUE(book->VerifyDatabaseKind()); }), 1);
    // A book whose kind is not stored is no book of this kind.
    ASSERT_EQ(conn->Execute("delete from DbValue where IID=" +
                            conn->GuidToSQL(TGUID::literal("{B79A5687-4689-4283-A571-A08B73391C2A}")) + ";"),
              S_OK);
    EXPECT_FALSE(book->VerifyDatabaseKind());
}

// The stored rows a log-in asks about come in one read as the book is
// attached: the log-in's questions ask the book nothing more, a row the
// read did not find answers as a missing row, and after the log-in every
// question reads the book as it is then.
TEST_P(Session, TheRowsReadAsTheBookIsAttachedServeItsLogInOnly)
{
    const QString self = program->GetID().toString();
    const auto setRow = [&](const TGUID& row, const QString& column, const QString& value) {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from DbValue where IID=%0:s;"), {conn->GuidToSQL(row)})), S_OK);
        if (value.isNull()) return;
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into DbValue(IID,%1:s) values (%0:s,%2:s);"),
                                       {conn->GuidToSQL(row), column, conn->StrToSQL(value)})),
                  S_OK);
    };
    const QString demand = QStringLiteral("<Version ProgramIID=\"%1\" VersionNum=\"12.40\" Mustupgrade=\"1\"/>").arg(self);
    const QString kind = ZelvoProgConst().ElementKindIID.toString();
    const QString schema = QString::number(zelvo::schema::SchemaVersion());
    struct Case {
        const char* name;
        QString upgrade, kind, schema;  // a Null text: no row
        bool demands, isKind;
    };
    const Case cases[] = {
        {"a book as made", QString(), kind, schema, false, true},
        {"an upgrade demanded", demand, kind, schema, true, true},
        {"no kind stored", QString(), QString(), schema, false, false},
        {"a later build's schema", QString(), kind, QString::number(zelvo::schema::SchemaVersion() + 1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setRow(program->GetID(), QStringLiteral("XmlValue"), c.upgrade);
        setRow(kBookVersionRowIID, QStringLiteral("IIDValue"), c.kind);
        setRow(zelvo::schema::kSchemaVersionRow, QStringLiteral("StrValue"), c.schema);
        ComPtr<ISqlAccountBookElement> attached = program->OpenAccountBook(info.get(), QStringLiteral("Administrator"), QString());
        ASSERT_TRUE(attached);
        EXPECT_EQ(testsupport::BookStatements(attached.get(),
                                              [&] {
                                                  EXPECT_EQ(attached->MustUpgradeProgram(), c.demands);
                                                  EXPECT_EQ(attached->VerifyDatabaseKind(), c.isKind);
                                              }),
                  0);
    }
    setRow(program->GetID(), QStringLiteral("XmlValue"), QString());
    setRow(kBookVersionRowIID, QStringLiteral("IIDValue"), kind);
    setRow(zelvo::schema::kSchemaVersionRow, QStringLiteral("StrValue"), schema);
    ComPtr<IAccountElement> admin = user();
    ASSERT_TRUE(admin);
    ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    // Changed after the log-in: each question reads the change.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update DbValue set StrValue=%1:s where IID=%0:s;"),
                                   {conn->GuidToSQL(kBookNameRowIID), conn->StrToSQL(QStringLiteral("改名的帐套"))})),
              S_OK);
    setRow(program->GetID(), QStringLiteral("XmlValue"), demand);
    setRow(kBookVersionRowIID, QStringLiteral("IIDValue"), QString());
    EXPECT_EQ(book->GetAccountBookInfo()->GetBookName(), QStringLiteral("改名的帐套"));
    EXPECT_TRUE(book->MustUpgradeProgram());
    EXPECT_FALSE(book->VerifyDatabaseKind());
}

// The account a log-in checks comes with the rows read as the book is
// attached: the check of that name and password asks the book nothing more
// and answers as a check that reads the account itself does. A check of
// another name or password, and a second check, read the book.
TEST_P(Session, TheAccountCheckedAfterTheAttachmentComesWithItsRows)
{
    addUser(QStringLiteral("wang"), QStringLiteral("secret"), QStringLiteral("0"), QStringLiteral("王五"));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update Audit set PassWrdHash=%s where UserName='wang';"),
                                   {conn->StrToSQL(HashPassword(QStringLiteral("secret")))})),
              S_OK);
    addUser(QStringLiteral("qian"), QStringLiteral("abc12"), QStringLiteral("0"));  // no hash yet
    addUser(QStringLiteral("li"), QStringLiteral("密码"), QStringLiteral("NULL"));
    addUser(QStringLiteral("off"), QStringLiteral("pw"), QStringLiteral("-1"));
    const struct {
        const char* name;
        const char* password;
        int answer;
    } cases[] = {
        {"Administrator", "", 0},
        {"wang", "secret", 0},
        {"wang", "Secret", 1},  // the digest differs
        {"qian", "abc12", 0},
        {"li", "密码", kCheckUserNeedsReset},
        {"off", "pw", 1},  // disabled
        {"nobody", "", 1},
        {"wang' or '1'='1", "", 1},  // the typed name stays a text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.password);
        const QString name = QString::fromUtf8(c.name);
        const QString password = QString::fromUtf8(c.password);
        ComPtr<ISqlAccountBookElement> attached = program->OpenAccountBook(info.get(), name, password);
        ASSERT_TRUE(attached);
        ComPtr<IAccountElement> found;
        EXPECT_EQ(testsupport::BookStatements(attached.get(), [&] { EXPECT_EQ(attached->CheckUser(name, password, found), c.answer); }),
                  0);
        ASSERT_EQ(bool(found), c.answer == 0);
        if (!found) continue;
        EXPECT_EQ(found->GetUserName().compare(name, Qt::CaseInsensitive), 0);
        if (name == u"wang") {
            EXPECT_EQ(found->GetDisplayName(), QStringLiteral("王五"));
        }
        // Asked again: the book as it is now.
        ComPtr<IAccountElement> again;
        EXPECT_EQ(testsupport::BookStatements(attached.get(), [&] { EXPECT_EQ(attached->CheckUser(name, password, again), 0); }),
                  1);
        EXPECT_TRUE(again);
    }
    ComPtr<ISqlAccountBookElement> attached = program->OpenAccountBook(info.get(), QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(attached);
    ComPtr<IAccountElement> other;
    EXPECT_EQ(testsupport::BookStatements(
                  attached.get(), [&] { EXPECT_EQ(attached->CheckUser(QStringLiteral("wang"), QStringLiteral("secret"), other), 0); }),
              1);
    EXPECT_TRUE(other);
    ComPtr<IAccountElement> admin;
    EXPECT_EQ(testsupport::BookStatements(
                  attached.get(), [&] { EXPECT_EQ(attached->CheckUser(QStringLiteral("Administrator"), QString(), admin), 0); }),
              1);
    EXPECT_TRUE(admin);
}

// A new account's insert carries the hash of the password it was given.
TEST_P(Session, ANewAccountIsStoredWithItsHash)
{
    ComPtr<TZelvoAccountElement> account(new TZelvoAccountElement);
    account->SetAccountBook(book.get());
    account->SetID(TGUID::create());
    account->SetUserName(QStringLiteral("qian"));
    account->SetPassword(QStringLiteral("中文12"));
    ASSERT_EQ(conn->Execute(account->GetInsertSQL()), S_OK);
    EXPECT_FALSE(hashOf(conn.get(), QStringLiteral("qian")).isEmpty());
    EXPECT_TRUE(user(QStringLiteral("qian"), QStringLiteral("中文12")));
    EXPECT_FALSE(user(QStringLiteral("qian"), QStringLiteral("中文34")));
    account->SetAccountBook(nullptr);
}

// A user that cannot be read is another answer than a user that is not
// there, and neither gives an account.
TEST_P(Session, AnAccountThatCannotBeReadIsNotTakenForOne)
{
    ComPtr<TZelvoAccountElement> account(new TZelvoAccountElement);
    account->SetAccountBook(book.get());
    account->SetID(TGUID::create());
    EXPECT_EQ(account->Load(), 1);
    ASSERT_EQ(conn->Execute(QStringLiteral("drop table Audit")), S_OK);
    ComPtr<TZelvoAccountElement> other(new TZelvoAccountElement);
    other->SetAccountBook(book.get());
    other->SetID(TGUID::create());
    EXPECT_EQ(other->Load(), E_FAIL);
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(static_cast<IAccountElement*>(other.get()));
    ASSERT_TRUE(sync);
    EXPECT_EQ(sync->IsSynchronized(), 0);  // read again next time
    // The log-in's check, on the book attached as the dialog's OK attaches
    // it (the account then read with the book's rows, whose read does not
    // fail for it).
    ComPtr<ISqlAccountBookElement> attached = program->OpenAccountBook(info.get(), QStringLiteral("Administrator"), QString());
    ASSERT_TRUE(attached);
    EXPECT_EQ(testsupport::BookStatements(attached.get(), [&] { EXPECT_TRUE(attached->VerifyDatabaseKind()); }), 0);
    ComPtr<IAccountElement> found;
    EXPECT_EQ(attached->CheckUser(QStringLiteral("Administrator"), QString(), found), E_FAIL);
    EXPECT_FALSE(found);
    account->SetAccountBook(nullptr);
    other->SetAccountBook(nullptr);
}

// A log-in whose row cannot be written is told to the user and opens no
// session; at an account's first log-in the hash written with the row is
// not kept either.
TEST_P(Session, ALoginRowThatCannotBeWrittenEndsTheLogin)
{
    addUser(QStringLiteral("qian"), QStringLiteral("abc12"), QStringLiteral("0"));
    const struct {
        const char* name;
        const char* password;
    } accounts[] = {{"Administrator", ""}, {"qian", "abc12"}};
    ASSERT_EQ(conn->Execute(QStringLiteral("drop table LLoginLog")), S_OK);
    for (const auto& account : accounts) {
        SCOPED_TRACE(account.name);
        const QString name = QString::fromUtf8(account.name);
        ComPtr<IAccountElement> u = user(name, QString::fromUtf8(account.password));
        ASSERT_TRUE(u);
        const QString hashBefore = hashOf(conn.get(), name);
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(book->Login(u.get(), window.get()), E_FAIL);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("登录记录无法写入帐套")));
        EXPECT_TRUE(book->GetLoginIID().isNull());
        EXPECT_FALSE(book->GetCurrentUser());
        EXPECT_EQ(hashOf(conn.get(), name), hashBefore);
    }
    EXPECT_TRUE(hashOf(conn.get(), QStringLiteral("qian")).isEmpty());
}

// The user list is a navigator node only for a user who holds some right of
// the user-account group; always-shown groups keep their nodes.
TEST_P(Session, AUserWithoutTheGroupsRightDoesNotSeeItsNode)
{
    const QString listPath = QStringLiteral("{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}");
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,MD5PassWrd,AuthorityXML,Status) "
                                                  "values (%s,'sun',%s,%s,0);"),
                                   {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(MD5Hex(QStringLiteral("pw"))),
                                    conn->StrToSQL(QStringLiteral("<__AuthorityElements><{51FE8166-FCFC-4198-A87C-"
                                                                  "BD6F10BD250C}>63</{51FE8166-FCFC-4198-A87C-"
                                                                  "BD6F10BD250C}></__AuthorityElements>"))})),
              S_OK);
    ComPtr<IAccountElement> sun = user(QStringLiteral("sun"), QStringLiteral("pw"));
    ASSERT_TRUE(sun);
    EXPECT_TRUE(sun->HasRight(TGUID::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}"), 5));
    EXPECT_FALSE(sun->HasAnyRight(TGUID::literal("{FD00657F-ADA2-4C4F-B0F2-7E5BC749AB35}")));
    ASSERT_EQ(book->Login(sun.get(), window.get()), 0);
    EXPECT_FALSE(book->ResolvePath(listPath));
    ASSERT_EQ(book->Logout(), 0);

    ComPtr<IAccountElement> admin = user();
    ASSERT_EQ(book->Login(admin.get(), window.get()), 0);
    ComPtr<ICollection> list = query<ICollection>(book->ResolvePath(listPath));
    ASSERT_TRUE(list);
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
    ASSERT_TRUE(sync);
    ASSERT_EQ(sync->Synchronize(0, nullptr), 0);
    // Administrator and sun, oldest first; the rows have the list columns.
    ASSERT_EQ(list->GetItems()->Count(), 2);
    ComPtr<IPriorityListItem> row = query<IPriorityListItem>(list->GetItems()->Get(1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->GetColumnValue(0).toString(), QStringLiteral("sun"));
    EXPECT_EQ(row->GetColumnCaption(7), QStringLiteral("累计在线时长"));
    EXPECT_EQ(row->GetColumnOption(7), 1);
    ASSERT_EQ(book->Logout(), 0);
}

// The store-room condition for 0, 1 and 2 field names, on an account of
// every store room and on one of two listed store rooms; the condition runs.
TEST_P(Session, TheStoreRoomConditionNamesTheListedStoreRooms)
{
    ComPtr<TZelvoAccountElement> account(new TZelvoAccountElement);
    account->SetAccountBook(book.get());
    const TGUID a = TGUID(1, 0, 0, {}), b = TGUID(2, 0, 0, {});
    const QString list = conn->GuidToSQL(a) + "," + conn->GuidToSQL(b);
    struct Case {
        bool restricted;
        QStringList fields;
        QString expected;
    };
    const Case cases[] = {
        {false, {}, "((1=1)) And ((1=1))"},
        {false, {"IID"}, "((1=1)) And ((1=1))"},
        {false, {"IID", "LinkMan_IID"}, "((1=1)) And ((1=1))"},
        {true, {}, "((1=1)) And ((1=0))"},
        {true, {"IID"}, "((1=1)) And ((IID in (" + list + ")))"},
        {true, {"IID", "LinkMan_IID"}, "((1=1)) And ((IID in (" + list + ")) Or (LinkMan_IID in (" + list + ")))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        account->SetStoreRoomRange(c.restricted, {a, b});
        const QString filter = account->GetStoreRoomFilter(c.fields);
        EXPECT_EQ(filter, c.expected);
        Variant v;
        EXPECT_GE(conn->TryQueryValue("select Count(1) From Audit where " + filter, v), 0);
    }
    EXPECT_TRUE(account->IsStoreRoomAllowed(b));
    EXPECT_FALSE(account->IsStoreRoomAllowed(TGUID(3, 0, 0, {})));
    EXPECT_TRUE(account->ARangeXML().startsWith(QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"{00000001-")));
    account->SetStoreRoomRange(false, {a});
    EXPECT_TRUE(account->IsStoreRoomAllowed(TGUID(3, 0, 0, {})));
    EXPECT_EQ(account->ARangeXML(), QStringLiteral("<ARangeXML></ARangeXML> "));
    account->SetAccountBook(nullptr);
}

// The book's menu and its caches live from log-in to log-out.
TEST_P(Session, CachesLiveFromLoginToLogout)
{
    EXPECT_FALSE(dynamic_cast<TZelvoAccountBookElement*>(book.get())->GetCache(TElementCache::Wares));
    ASSERT_EQ(book->Login(user().get(), window.get()), 0);
    auto* zbook = dynamic_cast<TZelvoAccountBookElement*>(book.get());
    ComPtr<IBuffPool> wares = zbook->GetCache(TElementCache::Wares);
    ASSERT_TRUE(wares);
    EXPECT_TRUE(zbook->GetCache(TElementCache::RefOrganFolders));
    EXPECT_FALSE(SameObject(wares.get(), zbook->GetCache(TElementCache::Customers).get()));
    ASSERT_EQ(book->Logout(), 0);
    EXPECT_FALSE(zbook->GetCache(TElementCache::Wares));
    TMenuItemDynArray items;
    EXPECT_EQ(zbook->GetMenuItems(items, TGUID(), nullptr), 0);
    QStringList captions;
    for (const TMenuItem& i : items) captions << i.Caption;
    EXPECT_EQ(captions, QStringList({"设置为默认帐套(&D)...", "-", "期末结帐(&P)...", "反结帐(&C)..."}));
}

}  // namespace AccountBookSessionTestFile
