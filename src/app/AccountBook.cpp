#include "app/AccountBook.h"

#include <utility>

#include "app/AccountBookInfo.h"
#include "app/AuthoritySet.h"
#include "app/BackgroundChecks.h"
#include "app/FmChangeOpNow.h"
#include "app/IdleTasks.h"
#include "db/Connection.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "app/Syntax.h"
#include "platform/StartMarks.h"

#include <QMainWindow>
#include <QTimer>

// --- keep-alive task ---------------------------------------------------------------------

int32_t TIdleUpdateOnlineStatus::DoStep(int32_t)
{
    ComPtr<ISqlAccountBookElement> book = query<ISqlAccountBookElement>(Controller());
    if (!book) return -1;
    book->KeepAlive();
    return 1;
}

// --- TSimpleAccountBookElement -------------------------------------------------------------

QString TSimpleAccountBookElement::computeCaption() { return m_info ? m_info->GetBookName() : QString(); }

QString TSimpleAccountBookElement::computeDescription()
{
    return m_info ? m_info->GetBookDescription() : QString();
}

QString TSimpleAccountBookElement::GetCaption()
{
    return SmartBuff()->GetString(&TSimpleAccountBookElement::computeCaption, this);
}

QString TSimpleAccountBookElement::GetDescription()
{
    return SmartBuff()->GetString(&TSimpleAccountBookElement::computeDescription, this);
}

int TSimpleAccountBookElement::GetStatus()
{
    return SmartBuff()->GetBoolean(&TSimpleAccountBookElement::IsDefaultAccountBook, this) ? 1 : 0;
}

bool TSimpleAccountBookElement::IsDefaultAccountBook()
{
    IProgram* program = Program();
    if (!program) return false;
    ComPtr<IProgramOption> option = program->GetOption();
    return option && option->GetDefaultUNC() == GetConnectionString();
}

void TSimpleAccountBookElement::InvalidateDefaultFlag()
{
    SmartBuff()->InvalidateBoolean(&TSimpleAccountBookElement::IsDefaultAccountBook, this);
}

// --- TVarnelAccountBookElement: the session ---------------------------------------------------

TVarnelAccountBookElement::TVarnelAccountBookElement() : m_businessDate(Date()) {}

TVarnelAccountBookElement::~TVarnelAccountBookElement()
{
    // A book dies only outside a session (a queued task holds it), so the
    // tasks are out of the scheduler; they count through the book and go
    // with it.
    m_loginData.LogInfo = TLogInfo();
}

int TVarnelAccountBookElement::RegisterSyntaxObjects(IAccountElement*, ISyntaxManage* manager)
{
    if (manager) manager->Clear();
    return 0;
}

int TVarnelAccountBookElement::Login(IAccountElement* user, IInterface* window)
{
    if (const int begun = BeginLogin(user, window); begun != 0) return begun;
    QString why;
    const int ended = EndLogin(why);
    if (ended != 0 && !why.isEmpty())
        if (IProgram* program = Program()) program->MessageBox(why, program->GetCaption(), MB_ICONSTOP | MB_OK);
    return ended;
}

int TVarnelAccountBookElement::EndLogin(QString& why)
{
    why.clear();
    TLogInfo& log = m_loginData.LogInfo;
    if (log.LoginIID.isNull()) return 1;
    if (IProgram* program = Program())
        for (std::unique_ptr<TIdleAdviseSink>* task : {&log.OnlineTask, &log.SaveTask, &log.InfoTask})
            if (*task) program->AddIdleTask(task->get());
    return 0;
}

int TVarnelAccountBookElement::BeginLogin(IAccountElement* user, IInterface* window)
{
    // Only a user found by the user check opens a session, and a second
    // log-in would leave the first one's tasks queued for good.
    if (!user || !m_loginData.LogInfo.LoginIID.isNull()) return 1;

    // The session's log-in row first: a book may write it in the
    // background while the session and its bars are made.
    TLogInfo& log = m_loginData.LogInfo;
    log.LoginIID = NewID();
    log.LoginTime = Now();
    if (!IsLogSuppressed()) WriteLoginLog(user);
    m_loginData.SyntaxManager = CreateSyntaxManager(user);
    m_loginData.CurrentUser = user;
    m_loginData.MyCompany = LoadMyCompany();
    m_loginData.BookWindow = window;
    // The session works on today, whatever date the server reported on
    // attaching.
    m_businessDate = Date();
    CreateBarList(window, user);

    IProgram* program = Program();
    if (program) {
        if (ComPtr<IProgramOption> option = program->GetOption()) {
            // The caption is the Info's book name, read once per book. A
            // book new to the settings waits for the disk: it is written
            // once the window has shown the book.
            m_afterPaint.Defer(window, [option, entry = TUNCINFO{GetConnectionString(), GetCaption()}] {
                option->WriteUNCEntry(entry);
            });
        }
    }

    if (!m_loginData.SaveList) m_loginData.SaveList = NewInterfaceList();
    // Queued by EndLogin.
    log.OnlineTask = std::make_unique<TIdleUpdateOnlineStatus>(AsInterface());
    log.SaveTask = std::make_unique<TSaveAble_IdleAdviseSink_AD>(m_loginData.SaveList.get());
    // The information-centre notices: a first wait of one to five minutes,
    // then hourly rounds until the log-out removes the task.
    // The task is the book's and goes at its log-out, so the book outlives
    // the address's reading.
    log.InfoTask = std::make_unique<TIdleCheckInfo>(AsInterface(), [this] { return GetInfoCenterURL(); }, false, -1);
    return 0;
}

int TVarnelAccountBookElement::Logout()
{
    TLogInfo& log = m_loginData.LogInfo;
    if (log.LoginIID.isNull()) return 1;
    // Taking the tasks out of the scheduler lets go of the references they
    // hold on this book; the book must outlive its own log-out.
    ComPtr<IInterface> self(AsInterface());

    m_afterPaint.Flush();
    if (!IsLogSuppressed()) WriteLogoutLog();
    RemoveAllIdleTasks();
    log.LoginIID = TGUID();
    log.LoginTime = Now();
    log.ServerTime = log.LoginTime;

    // The tasks count through this book (and the save list): they are taken
    // out of the scheduler before they go.
    IProgram* program = Program();
    for (std::unique_ptr<TIdleAdviseSink>* task : {&log.OnlineTask, &log.SaveTask, &log.InfoTask}) {
        if (!*task) continue;
        if (program) program->RemoveIdleTask(task->get());
        task->reset();
    }

    if (m_loginData.SaveList) m_loginData.SaveList->Clear();
    if (ComPtr<IBarList> bars = query<IBarList>(m_loginData.BarList)) bars->FreeAll();
    m_loginData.BarList = nullptr;
    m_loginData.BookWindow = nullptr;
    m_loginData.MyCompany = nullptr;
    m_loginData.CurrentUser = nullptr;
    if (ComPtr<ISyntaxManage> manager = std::move(m_loginData.SyntaxManager)) manager->Clear();
    return 0;
}

// --- TVarnelAccountBookElement: interface operations ------------------------------------------

int TVarnelAccountBookElement::ChangeBusinessDate()
{
    TDateTime date = m_businessDate;
    if (TFmChangeOpNow::Execute(date)) {
        m_businessDate = date;
        NotifyDateChanged();
    }
    return 1;
}

void TVarnelAccountBookElement::AddIdleTask(IIdleAdviseSink* task)
{
    if (!m_ownedIdleTasks) m_ownedIdleTasks = NewInterfaceList();
    m_ownedIdleTasks->Add(task);
    if (IProgram* program = Program()) program->AddIdleTask(task);
}

void TVarnelAccountBookElement::RemoveIdleTask(IIdleAdviseSink* task)
{
    if (m_ownedIdleTasks) m_ownedIdleTasks->Remove(task);
    if (IProgram* program = Program()) program->RemoveIdleTask(task);
}

void TVarnelAccountBookElement::RemoveAllIdleTasks()
{
    if (!m_ownedIdleTasks) return;
    IProgram* program = Program();
    for (int i = 0; i < m_ownedIdleTasks->Count(); ++i) {
        ComPtr<IIdleAdviseSink> task = query<IIdleAdviseSink>(m_ownedIdleTasks->Get(i));
        if (task && program) program->RemoveIdleTask(task.get());
    }
    m_ownedIdleTasks->Clear();
}

ComPtr<IInterface> TVarnelAccountBookElement::CreateAuthoritySet(const QString& xml)
{
    return NewAuthoritySet(static_cast<ISqlAccountBookElement*>(this), xml);
}

ComPtr<IInterface> TVarnelAccountBookElement::LoadAuthoritySet(const QString& xml) { return CreateAuthoritySet(xml); }

ComPtr<IInterface> TVarnelAccountBookElement::ResolvePath(const QString& path)
{
    return m_loginData.SyntaxManager ? m_loginData.SyntaxManager->ResolvePath(path) : nullptr;
}

ComPtr<IInterface> TVarnelAccountBookElement::ResolvePathFrom(IInterface* start, const QString& path)
{
    return m_loginData.SyntaxManager ? m_loginData.SyntaxManager->ResolvePathFrom(start, path) : nullptr;
}

ComPtr<IInterfaceList> TVarnelAccountBookElement::GetTopObjects()
{
    return m_loginData.SyntaxManager ? m_loginData.SyntaxManager->GetTopObjects() : nullptr;
}

ComPtr<IContextMenuAble> TVarnelAccountBookElement::GetContextMenu()
{
    return query<IContextMenuAble>(AsInterface());
}

ComPtr<IInterfaceList> TVarnelAccountBookElement::GetSaveList()
{
    if (!m_loginData.SaveList) m_loginData.SaveList = NewInterfaceList();
    return m_loginData.SaveList;
}

// --- TSqlAccountBookElement: connection and session ---------------------------------------

QString TSqlAccountBookElement::GetConnectionString()
{
    return m_dataConn ? m_dataConn->GetConnectionString() : QString();
}

void TSqlAccountBookElement::AttachDataConn(ISqlDataConn* conn)
{
    m_dataConn = conn;
    m_info = CreateAccountBookInfo();
    m_serverClockAhead = 0;
    if (!m_dataConn) return;
    // The server's clock is asked once: the log-in later reads it as the
    // local clock plus what the server was ahead by now. It comes with the
    // rows the log-in that follows asks for, where the book's information
    // reads them.
    TDbValueAccountBookInfo* info = DbValueInfo(m_info.get());
    const std::optional<TDateTime> read = info ? info->ReadLoginRows() : std::nullopt;
    const TDateTime server = read ? *read : m_dataConn->GetServerTime();
    m_serverClockAhead = server.value - Now().value;
    m_businessDate = DateOf(server);
}

int TSqlAccountBookElement::GetDataConnKind() { return m_dataConn ? m_dataConn->GetSQLDialect() : 0; }

ComPtr<ISyntaxManage> TSqlAccountBookElement::CreateSyntaxManager(IAccountElement* user)
{
    ComPtr<TSynaxManage> manager(new TSynaxManage);
    manager->SetAccountBook(this);
    RegisterSyntaxObjects(user, manager.get());
    // A top object whose kind the user holds no right on is withdrawn, so
    // no path reaches it.
    if (ComPtr<IInterfaceList> groups = user ? user->GetAuthorityElements() : nullptr) {
        for (int i = 0; i < groups->Count(); ++i) {
            if (ComPtr<IAuthorityELement> group = query<IAuthorityELement>(groups->Get(i)))
                manager->PublishObject(group->GetID(), group->HasAnyRight());
        }
    }
    return ComPtr<ISyntaxManage>(manager.get());
}

int TSqlAccountBookElement::EndLogin(QString& why)
{
    const int ended = TVarnelAccountBookElement::EndLogin(why);
    if (ended != 0) return ended;
    m_loginEnded = true;
    if (std::exchange(m_apartWaitsForEnd, false) && m_dataConn)
        if (TADOConnectionPtr c = m_dataConn->GetConnection()) c->prepareApart();
    foldKeptStock();
    return ended;
}

int TSqlAccountBookElement::BeginLogin(IAccountElement* user, IInterface* window)
{
    if (!user || !m_loginData.LogInfo.LoginIID.isNull()) return 1;
    LoadLookupTable1(m_lookupTable1);
    LoadLookupTable2(m_lookupTable2);
    const int result = TVarnelAccountBookElement::BeginLogin(user, window);
    // What the attachment read ahead served this log-in alone: from here on
    // every question reads the book as it is then.
    if (TDbValueAccountBookInfo* info = DbValueInfo(m_info.get())) info->ForgetLoginRows();
    m_loginData.LogInfo.ServerTime = m_dataConn ? TDateTime(Now().value + m_serverClockAhead) : Now();
    if (result != 0 || !m_dataConn) return result;
    // The lists of the session read on a connection of their own, opened in
    // the background so that the first list does not wait for it. A window
    // that shows the book gets it once it has painted the book: its log-in
    // to the server (the look at the server's room on the book's own
    // session, then a thread that logs in) does not compete with the
    // window's first showing. The first paint's queued call still comes
    // before what that paint pass queued in its turn (the window's flush,
    // the updates its settling layouts ask for): one turn more puts the
    // start behind them. A list opened before then reads as it would have
    // without a spare ready.
    // Nor does it come before the log-in's end: its look at the server's
    // room would wait for the log-in row on the book's own session, and a
    // session whose row fails has no lists to read.
    m_session = std::make_shared<int>(0);
    m_loginEnded = false;
    m_apartWaitsForEnd = false;
    const auto prepare = [this, session = std::weak_ptr<int>(m_session)] {
        if (session.expired() || !m_dataConn) return;
        if (!m_loginEnded) {
            m_apartWaitsForEnd = true;
            return;
        }
        if (TADOConnectionPtr c = m_dataConn->GetConnection()) c->prepareApart();
    };
    if (Supports<IViewWindow>(window))
        plat::WhenPainted([](QWidget* w) { return qobject_cast<QMainWindow*>(w) != nullptr; },
                          [prepare](QWidget* w) { QTimer::singleShot(0, w, prepare); });
    else
        prepare();
    return result;
}

void TSqlAccountBookElement::foldKeptStock()
{
    // On a shared book each server session keeps stock rows of its own
    // slot; those of sessions that have ended are folded together as a
    // session starts work (the fold never waits for another session). It
    // runs in the background while the window shows the book: the next
    // command on the connection waits for it, and the keep-alive tells
    // when it failed.
    m_foldWork = 0;
    TADOConnectionPtr c = m_dataConn ? m_dataConn->GetConnection() : nullptr;
    if (!c || c->engineName() != QLatin1String("PostgreSQL")) return;
    try {
        m_foldWork = c->beginExecute(QStringLiteral("SELECT FoldKeptStock();"));
    } catch (const std::exception&) {
        qWarning("The kept stock of ended sessions could not be folded together.");
    }
}

void TSqlAccountBookElement::foldKeptStockEnded()
{
    if (!m_foldWork || !m_dataConn) return;
    TADOConnectionPtr c = m_dataConn->GetConnection();
    if (!c) return;
    const plat::db::Connection::ExecuteOutcome outcome = c->executeOutcome(m_foldWork);
    if (!outcome.ended) return;
    m_foldWork = 0;
    if (outcome.failed)
        qWarning().noquote() << QStringLiteral("The kept stock of ended sessions could not be folded together (%1).")
                                    .arg(outcome.error);
}

int TSqlAccountBookElement::Logout()
{
    // The session's background fold ends before the session does: a log-out
    // that closes the connection would otherwise cancel it half-way. The
    // command time-out bounds it, so the wait ends.
    if (m_foldWork && m_dataConn)
        if (TADOConnectionPtr c = m_dataConn->GetConnection()) c->waitForWork(-1);
    foldKeptStockEnded();
    m_session.reset();
    const int result = TVarnelAccountBookElement::Logout();
    if (m_dataConn)
        if (TADOConnectionPtr c = m_dataConn->GetConnection()) c->closeApart();
    return result;
}

ComPtr<IInterfaceList> TSqlAccountBookElement::GetAttachedObjects()
{
    if (!m_attachedObjects) m_attachedObjects = NewInterfaceList();
    return m_attachedObjects;
}

void TSqlAccountBookElement::NotifyDateChanged()
{
    ComPtr<ISyntaxManage> manager = m_loginData.SyntaxManager;
    if (!manager) return;
    ComPtr<IInterfaceList> resolved = manager->GetResolvedObjects();
    for (int i = 0; resolved && i < resolved->Count(); ++i) {
        ComPtr<IInterface> obj = resolved->Get(i);
        ComPtr<IDisActiveAble> folder = query<IDisActiveAble>(obj);
        if (folder && Supports<IDateRelateObject>(obj)) folder->Deactivate();
    }
}
