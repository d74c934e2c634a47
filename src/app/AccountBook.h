#pragma once

// The account book: one company's database and the session on it, built in
// three layers. TSimpleAccountBookElement is the database as seen before
// anybody logs in (caption, information, address, default flag);
// TVarnelAccountBookElement adds the log-in session (user, own company,
// business date, path resolver, task bars, idle tasks, log-in and log-out);
// TSqlAccountBookElement adds the data connection and what runs on it
// (numbering, statement dialects, action logs, stored values, keep-alive).
// The database layer and the product derive their books from the last one
// and fill what is left open here (user check, own company, log-in records,
// object tree, stored values, log items).
//
// The book answers ISqlAccountBookElement from its first layer on: each
// layer provides the operations of the interface that belong to it, and
// only the complete product book is ever made.

#include <memory>
#include <vector>

#include "interfaces/AppInterfaces.h"
#include "app/AfterPaint.h"
#include "app/IdleScheduler.h"
#include "app/Syntax.h"
#include "core/UniqueElement.h"
#include "interfaces/DataInterfaces.h"

// The kind of every account-book element (and of the registered-book short
// cuts).
inline constexpr TGUID kAccountBookKindIID = TGUID::literal("{CD7ECA74-B24C-4EFF-B904-DE0A667D95B9}");

// The keep-alive task of a session: each step keeps the book's connection
// alive (ISqlAccountBookElement::KeepAlive). It never ends by itself; the
// book removes it at log-out. Controller: the book.
class TIdleUpdateOnlineStatus : public TIdleAdviseSink {
public:
    ZELVO_CLASS(TIdleUpdateOnlineStatus)
    explicit TIdleUpdateOnlineStatus(IInterface* book) : TIdleAdviseSink(book) {}

    QString GetCaption() override { return QStringLiteral("更新在线信息"); }
    uint8_t GetPriorityClass() override { return 0; }

protected:
    // 1, or -1 (end) when the controller is no account book.
    int32_t DoStep(int32_t state) override;
};

// The session record.
struct TLogInfo {
    TGUID LoginIID;          // null outside a session
    TDateTime LoginTime;     // the log-in; after log-out the log-out
    TDateTime ServerTime;    // the server's clock at log-in; after log-out the local log-out time
    // The three tasks of the session, owned by the book (they count through
    // their controllers, so the book frees them after taking them out of
    // the scheduler).
    std::unique_ptr<TIdleAdviseSink> OnlineTask;
    std::unique_ptr<TIdleAdviseSink> SaveTask;
    std::unique_ptr<TIdleAdviseSink> InfoTask;
};

struct TLoginData {
    ComPtr<IElement> MyCompany;
    ComPtr<IInterface> BookWindow;  // the IAccountBookWindow given to Login
    ComPtr<IAccountElement> CurrentUser;
    ComPtr<ISyntaxManage> SyntaxManager;
    ComPtr<IInterface> BarList;  // the window's IBarList, made by CreateBarList
    // Made at the first log-in and kept (emptied) across log-outs.
    ComPtr<IInterfaceList> SaveList;
    TLogInfo LogInfo;
};

// --- the registered database --------------------------------------------------------

class TSimpleAccountBookElement
    : public Implements<TAggregateParentUniqueElement, ISqlAccountBookElement, ITypedElement> {
public:
    TSimpleAccountBookElement() = default;

    // IUniqueObject, IElement
    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    // The name from the information, computed once per element: a caption
    // asked for before the connection is attached stays empty.
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override { return QStringLiteral("账套"); }

    // ITypedElement: 1 for the default account book (computed once, until
    // the book is made the default), else 0.
    TGUID GetTypeIID() override { return kAccountBookKindIID; }
    int GetStatus() override;

    // ISimpleAccountBookElement
    bool VerifyAccountBookID() override { return false; }
    bool VerifyDatabaseKind() override { return true; }
    ComPtr<IAccountBookInfoElement> GetAccountBookInfo() override { return m_info; }
    QString GetConnectionString() override { return QString(); }

    // The program option's default address equals this book's address
    // (exact, case-sensitive).
    virtual bool IsDefaultAccountBook();
    // The information element on the attached connection; null here.
    virtual ComPtr<IAccountBookInfoElement> CreateAccountBookInfo() { return nullptr; }

protected:
    // Forgets the cached default flag.
    void InvalidateDefaultFlag();

    ComPtr<IAccountBookInfoElement> m_info;

private:
    QString computeCaption();
    QString computeDescription();
};

// --- the log-in session ---------------------------------------------------------------

class TVarnelAccountBookElement : public TSimpleAccountBookElement {
public:
    // The business date starts as today.
    TVarnelAccountBookElement();
    ~TVarnelAccountBookElement() override;

    // --- the session's virtual operations ---
    ComPtr<IInterface> Search(const QString& text, IProgressTaskCallback* progress) override { return nullptr; }
    QString GetSearchCaption() override { return QStringLiteral("智能搜索"); }
    HRESULT GetSearchMenuItems(TMenuItemDynArray& items, const TNotifyEvent& onChange) override { return E_NOTIMPL; }
    // CheckUser and LoadMyCompany stay open for the product.
    // The product records the log-in / log-out; 1 (nothing done) here.
    virtual int WriteLoginLog(IAccountElement* user) { return 1; }
    virtual int WriteLogoutLog() { return 1; }
    HRESULT CreateAuthorityElements(TAuthorityElements& elements) override { return E_NOTIMPL; }
    // The product makes the window's bar list and keeps it as BarList.
    virtual int CreateBarList(IInterface* window, IAccountElement* user) { return 0; }
    // While false, log-in and log-out write their records.
    virtual bool IsLogSuppressed() { return false; }
    virtual ComPtr<ISyntaxManage> CreateSyntaxManager(IAccountElement* user) { return nullptr; }
    // Empties the manager; the product registers the book's top objects.
    virtual int RegisterSyntaxObjects(IAccountElement* user, ISyntaxManage* manager);
    // The log-in sequence; 1 without a user or while a session is open.
    // Login is BeginLogin then EndLogin, a failed end's reason shown in a
    // message box.
    int Login(IAccountElement* user, IInterface* window) final;
    int BeginLogin(IAccountElement* user, IInterface* window) override;
    // The session's idle tasks are queued here, not by BeginLogin: none
    // works for a session whose log-in row is not known to be written.
    int EndLogin(QString& why) override;
    bool LoginRowPending() override { return false; }
    // The log-out sequence; 1 when there is no session.
    int Logout() override;

    // --- the session's interface operations ---
    TDateTime GetBusinessDate() override { return m_businessDate; }
    // The business-date dialog; on OK the date and NotifyDateChanged. 1.
    int ChangeBusinessDate() override;
    // The lists that depend on the business date read again; nothing here.
    virtual void NotifyDateChanged() {}
    void AddIdleTask(IIdleAdviseSink* task) override;
    void RemoveIdleTask(IIdleAdviseSink* task) override;
    TGUID GetLoginIID() override { return m_loginData.LogInfo.LoginIID; }
    ComPtr<IAccountElement> GetCurrentUser() override { return m_loginData.CurrentUser; }
    ComPtr<IInterface> CreateAuthoritySet(const QString& xml) override;
    ComPtr<IInterface> LoadAuthoritySet(const QString& xml) override;
    ComPtr<IInterface> ResolvePath(const QString& path) override;
    ComPtr<IInterface> ResolvePathFrom(IInterface* start, const QString& path) override;
    ComPtr<IInterfaceList> GetTopObjects() override;
    ComPtr<IInterface> GetBarList() override { return m_loginData.BarList; }
    ComPtr<IInterface> GetBookWindow() override { return m_loginData.BookWindow; }
    ComPtr<IContextMenuAble> GetContextMenu() override;
    ComPtr<IElement> GetMyCompany() override { return m_loginData.MyCompany; }
    ComPtr<IInterfaceList> GetSaveList() override;

    // --- services ---
    // The voucher search over the whole book: every top object that answers
    // IVSearchAble is searched in turn and what it finds is collected, in
    // order. A stop at a progress report ends the search with the hits
    // found so far. A list whose read failed ends it too and is handed back
    // in unread, so its caller can say why rather than show a part as the
    // whole; otherwise unread is null. Never null.
    ComPtr<IInterfaceList> SearchAll(const QString& text, IProgressTaskCallback* progress,
                                     ComPtr<IInterface>& unread);
    // Asks, then stores the book as the default account book.
    void SetAsDefault();
    // The information-centre address of the book for this computer and program.
    QString GetInfoCenterURL();
    // Takes every task queued through AddIdleTask out of the scheduler.
    void RemoveAllIdleTasks();

    // Null outside a session.
    ComPtr<ISyntaxManage> GetSyntaxManager() { return m_loginData.SyntaxManager; }
    const TLoginData& LoginData() const { return m_loginData; }

protected:
    TLoginData m_loginData;
    ComPtr<IInterfaceList> m_ownedIdleTasks;
    TDateTime m_businessDate;
    // The settings the log-in writes, once the window has shown the book.
    TAfterPaint m_afterPaint;
};

// --- the data connection and what runs on it -----------------------------------------

// The statements that make a saving batch fail when a row of `table` other
// than `voucher` holds `sn` by the time the batch runs (the schema's SNGuard
// takes only a count of 0), so that the test and the save are one
// transaction. Every saver of a newly numbered row puts them into its batch.
QString FreeSNGuardSQL(ISqlDataConn* conn, const QString& table, const QString& sn, const TGUID& voucher);
// A batch's check inside its own transaction: the guard table `table`
// (ChangeGuard, SNGuard, StockGuard) takes only 0 in its one column, so
// `value` (a scalar expression) other than 0, or Null, fails the insert and
// the whole batch with it. A 0 is not inserted at all: the guard table is
// never written, and no statement is needed to empty it again.
QString GuardSQL(const QString& table, const QString& column, const QString& value);
// A batch's claim on a resource inside its own transaction, held until it
// ends. A write whose transaction names its resources before anything else
// waits only for writes of the same resources (and for those that name none
// and so hold the whole book); on SQLite every write holds the whole book.
// Resources named later in the transaction are claimed there, while it runs.
// The resources of a voucher number: the table and the day's or month's
// prefix the number is drawn from ("sn|table|prefix"); of a ware's stock in
// a store room: "stock|room|ware". A shared claim is held beside the other
// shared claims of the resource: writes that touch no stock and draw no
// number (the log-in rows) claim theirs so, and so wait for no save, nor
// for one another, only for the writes that hold the whole book (a closing,
// an upgrade of the book).
QString ResourceLockSQL(ISqlDataConn* conn, const QString& resource, bool shared = false);
// The resource the log-in and log-off rows claim shared.
inline constexpr const char* kLoginRowsResource = "loginlog";
// The resource of the numbers of `table` that begin with `prefix`, named as
// the drawing of such a number and every change of their kept counts claim
// it.
QString NumberResource(const QString& table, const QString& prefix);
// The prefixes whose kept counts (SNCount) hold the number `sn`, lowered:
// its first ten characters, and its text before the first "-" unless that
// is a year (four digits, the start of every day number: one count of a
// whole year's day numbers would make every save of a table's day numbers
// wait for the one before, and no number is drawn by it).
QStringList NumberCountPrefixes(const QString& sn);
// The count of a voucher table's live numbers (the statuses that hold their
// number) matching a LIKE pattern (parts made literal with
// SqlLiterals::likeEscape), compared without case as the
// numbers are. On PostgreSQL a pattern on the case-blind column itself is
// tested row by row; the lowered number is what the table's pattern index
// (lower(SN::text) text_pattern_ops) serves, with the same matches.
QString LiveSNCountSQL(ISqlDataConn* conn, const QString& table, const QString& pattern);
// The same count, read from the counts the voucher tables' triggers keep
// (SNCount), for the two prefixes they are kept by: the numbers that begin
// with a ten-character `prefix` (a day, "YYYY-MM-DD"), or (`beforeDash`)
// the numbers that begin with `prefix` and "-", `prefix` holding no "-"
// (a month). Any other prefix, and a year (four digits) before a dash, has
// no count kept: the result is empty.
QString LiveSNCounterSQL(ISqlDataConn* conn, const QString& table, const QString& prefix, bool beforeDash);

// An entry of the first look-up table.
struct TLookupEntry1 {
    TGUID Key;
    QString Text1, Text2, Text3;
};
// An entry of the second look-up table.
struct TLookupEntry2 {
    TGUID Key;
    QString Text1, Text2, Text3, Text4;
};
using TLookupTable1 = std::vector<TLookupEntry1>;
using TLookupTable2 = std::vector<TLookupEntry2>;

class TSqlAccountBookElement : public TVarnelAccountBookElement {
public:
    TSqlAccountBookElement() = default;

    // The account-book address of the data connection.
    QString GetConnectionString() override;
    // A path resolver bound to this book, with the product's objects and
    // the user's right groups published.
    ComPtr<ISyntaxManage> CreateSyntaxManager(IAccountElement* user) override;
    // Fills the look-up tables, runs the session's log-in, then notes the
    // server's time (from the clock read at attaching) and gets the lists'
    // connection ready: at once, or once a window that shows the book has
    // painted it.
    int BeginLogin(IAccountElement* user, IInterface* window) override;
    // The fold of the kept stock starts in the background once the log-in
    // has ended (it would wait for what the log-in still writes).
    int EndLogin(QString& why) override;
    // The session's log-out, then the lists' connection closed.
    int Logout() override;

    // --- ISqlAccountBookElement ---
    ComPtr<ISqlDataConn> GetDataConn() override { return m_dataConn; }
    // Keeps the connection, makes the information element on it and takes
    // the server's date as the business date (the one time the server's
    // clock is asked for this book).
    void AttachDataConn(ISqlDataConn* conn) override;
    bool IsSessionValid() override { return true; }
    ComPtr<IInterface> GetNilObject(IInterface* element) override { return nullptr; }
    void PrintPageFoot(IPagePaper* paper, const QRectF& area) override;
    int GetPageFootHeight(IPagePaper* paper) override;
    bool LookupText1(const TGUID& key, QString& text) override;
    bool LookupText2(const TGUID& key, QString& text) override;
    bool LookupText3(const TGUID& key, QString& text) override;
    bool LookupTable2Text1(const TGUID& key, QString& text) override;
    bool LookupTable2Text2(const TGUID& key, QString& text) override;
    bool LookupTable2Text3(const TGUID& key, QString& text) override;
    bool LookupTable2Text4(const TGUID& key, QString& text) override;
    ComPtr<IInterface> GetNilObject2(IInterface* a, IInterface* b, IInterface* c) override { return nullptr; }
    bool MustUpgradeProgram() override;
    void KeepAlive() override;
    // GetVarFieldByName, GetVarFieldByIID, GetVarField and GetElement stay
    // open for the database layer.
    QString WriteNewLog(const TGUID& voucher) override;
    QString WriteRecheckLog(const TGUID& voucher) override;
    QString WriteInValidLog(const TGUID& voucher, const QString& reason) override;
    QString ChooseByConnKind(const QString& text1, const QString& text2) override;
    ComPtr<IInterfaceList> GetAttachedObjects() override;

    // --- class operations ---
    // The connection's dialect: 1 Jet, 2 SQL Server; 0 without a connection.
    virtual int GetDataConnKind();
    // Both tables stay empty (1) in every book of this system.
    virtual int LoadLookupTable1(TLookupTable1& table) { return 1; }
    virtual int LoadLookupTable2(TLookupTable2& table) { return 1; }

    // Numbering. The next number of the business date, "<prefix>Y-M-D-n",
    // counting the numbers of that day (statuses -1, 0, 1, -3, -2, -5, -6)
    // plus one; the next number "<prefix>nnnnn" of a table, its row count
    // plus one. Either moves past a number some row already holds (after a
    // delete the count is lower than the highest number). A count that
    // cannot be read raises EVariantError and gives no number.
    virtual QString NewDailySN(const QString& prefix, const QString& table);
    virtual QString NewSN(const QString& prefix, const QString& table);
    // Whether a row of the table other than `except` holds the number.
    bool IsSNTaken(const QString& table, const QString& sn, const TGUID& except = TGUID());
    // Statements for the batch that saves a new voucher numbered `sn`: they
    // make the batch fail when another row of the table holds the number
    // by then, so the test and the save are one transaction.
    QString FreeSNGuardSQL(const QString& table, const QString& sn, const TGUID& voucher);
    // Saves a new voucher under a number that is free when its transaction
    // commits: runs batch(sn) with the guard; when the number was taken
    // meanwhile, sn := next() and again, at most `attempts` times. 0 with sn
    // the number saved under; E_FAIL when the batch failed otherwise or no
    // free number was found.
    HRESULT SaveWithFreeSN(const QString& table, const TGUID& voucher, QString& sn,
                           const std::function<QString()>& next,
                           const std::function<QString(const QString& sn)>& batch, int attempts = 3);

    // Date-range folders among the resolved objects read again on next use.
    void NotifyDateChanged() override;

protected:
    ComPtr<ISqlDataConn> m_dataConn;
    ComPtr<IInterfaceList> m_attachedObjects;
    TLookupTable1 m_lookupTable1;
    TLookupTable2 m_lookupTable2;

private:
    QString logSQL(const char* table, const TGUID& voucher);
    int queryCount(const QString& sql);
    // Folds the kept stock rows of ended server sessions into slot 0
    // (PostgreSQL; nothing on a one-writer book), in the background.
    void foldKeptStock();
    // Tells once that the fold failed, when its end is known.
    void foldKeptStockEnded();
    // What the server's clock was ahead of the local one when the
    // connection was attached, in days.
    double m_serverClockAhead = 0;
    // The background fold's batch, 0 when none is waited for.
    uint64_t m_foldWork = 0;
    // Lives as long as the session: work put off until the window shows
    // is dropped once it ends.
    std::shared_ptr<int> m_session;
    // EndLogin has said 0 for the session; the lists' connection was due
    // before that and waits for it.
    bool m_loginEnded = false;
    bool m_apartWaitsForEnd = false;
};
