#include "product/ZelvoAccountBook.h"
#include "product/ZelvoLookups.h"

#include "app/BarList.h"
#include "product/Navigator.h"
#include "product/LoginLog.h"

#include "app/AccountBookInfo.h"
#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "data/SQLSVRADOConn.h"
#include "data/SqlText.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "framework/opclass/LIstItemCollection.h"
#include "core/MD5.h"
#include "platform/MsgBox.h"
#include "platform/StartMarks.h"
#include "product/PasswordHash.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoAccountList.h"
#include "product/ZelvoProgam.h"
#include "product/ZelvoRights.h"
#include "interfaces/UserRights.h"
#include "schema/BookUpgrade.h"

namespace {

// A book of a later build's schema: the text the main window shows for a
// book of another database version.
const QString kBookNewerText =
    QStringLiteral("帐套文件版本与系统版本不匹配，请在线升级到新版本继续使用系统\r\n现在就在线升级!");
// The right of the user-account group that upgrades a book: changing
// rights, the book administrators' right.
constexpr int kUpgradeRight = 2;
TGUID storedGuid(ISqlDataConn* conn, const TGUID& row)
{
    const Variant v =
        conn->QueryValue(Format(QStringLiteral("select IIDValue From DbValue where IID=%0:s"), {conn->GuidToSQL(row)}));
    if (v.isNull() || v.isEmpty()) return TGUID();
    return StringToGUID(v.toString());
}

// The columns both log rows begin with: who, where and with which program.
struct LoginRow {
    QStringList names;
    QStringList values;
};
LoginRow loginRow(ISqlDataConn* conn, const TGUID& id, IAccountElement* user, const QString& action)
{
    IProgram* program = Program();
    ComPtr<IComputer> computer = program ? program->GetComputer() : nullptr;
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    LoginRow row;
    row.names = {QStringLiteral("IID"),    QStringLiteral("Computer_IID"), QStringLiteral("ComputerCode"),
                 QStringLiteral("UserIID"), QStringLiteral("UserName"),     QStringLiteral("HResult"),
                 QStringLiteral("[Action]")};
    row.values = {conn->GuidToSQL(id),
                  conn->GuidToSQL(computer ? computer->GetCPUIID() : TGUID()),
                  conn->StrToSQL(program ? program->GetComputerName() : QString()),
                  conn->GuidToSQL(userID ? userID->GetID() : TGUID()),
                  conn->StrToSQL(user->GetUserName()),
                  QStringLiteral("0"),
                  conn->StrToSQL(action)};
    return row;
}
// The enabled account of a log-in name and password digest, over the
// Audit columns of `alias` ("a." or none). A disabled account (-1) is
// refused: disabling a user must keep the user out, so both places of the
// status list hold the enabled status.
QString accountCondition(ISqlDataConn* c, const QString& alias, const QString& userName, const QString& digest)
{
    return Format(QStringLiteral("%4:sUserName=%0:s and  (%4:sMD5PassWrd=%1:s) and "
                                 "((%4:sstatus in (%2:d,%3:d)) or (%4:sStatus is Null))"),
                  {c->StrToSQL(userName), c->StrToSQL(digest), 0, 0, alias});
}
QString versionText()
{
    IProgram* program = Program();
    return program ? program->GetVersionText() : QString();
}
}  // namespace

ComPtr<IAccountBookInfoElement> TZelvoAccountBookElement::CreateAccountBookInfo()
{
    if (!m_dataConn) return nullptr;
    // The rows a log-in asks for, read ahead with the server's clock: the
    // name row (the book's name, own IID and company), the book's kind and
    // schema number, and the program's upgrade row.
    QList<TGUID> loginRows{kBookNameRowIID, kBookVersionRowIID, zelvo::schema::kSchemaVersionRow};
    if (IProgram* program = Program()) loginRows << program->GetID();
    auto* info = new TDbValueAccountBookInfo(m_dataConn.get(), std::move(loginRows));
    ComPtr<IAccountBookInfoElement> made(info);
    // The account the user check that follows asks for, with its salted
    // hash, in the same read: on a server each read is a wait for the
    // network.
    if (m_accountAhead) {
        QStringList columns = TZelvoAccountElement::RowFields().Names() << QStringLiteral("PassWrdHash");
        for (QString& column : columns) column.prepend(QStringLiteral("a."));
        info->SetLoginRider(columns.join(QLatin1Char(',')),
                            QStringLiteral("left join Audit a on ") +
                                accountCondition(m_dataConn.get(), QStringLiteral("a."), m_accountAhead->userName,
                                                 m_accountAhead->digest));
    }
    return made;
}

void TZelvoAccountBookElement::CheckUserAhead(const QString& userName, const QString& password)
{
    m_accountAhead = AccountAhead{userName, MD5Hex(password)};
}

bool TZelvoAccountBookElement::VerifyAccountBookID()
{
    if (!m_dataConn) return false;
    const TGUID stored = storedGuid(m_dataConn.get(), kBookTypeRowIID);
    return !stored.isNull() && stored == GetID();
}

bool TZelvoAccountBookElement::VerifyDatabaseKind()
{
    if (!m_dataConn) return false;
    // The check that starts a log-in reads the book as it is at the log-in
    // (a later build may have changed it since it was last read); the
    // log-in then asks no more.
    m_schemaVersion.reset();
    ISqlDataConn* c = m_dataConn.get();
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(c);
    if (!ado) return false;
    // The book's kind and its schema number come in one read: on a server
    // each read is a wait for the network. The log-in's check takes them
    // from the read made as the book was attached.
    Variant kind;
    Variant schema;
    using Column = TDbValueAccountBookInfo::Column;
    TDbValueAccountBookInfo* info = DbValueInfo(m_info.get());
    const auto kindAhead = info ? info->TakeLoginValue(kBookVersionRowIID, Column::IIDValue) : std::nullopt;
    const auto schemaAhead = info ? info->TakeLoginValue(zelvo::schema::kSchemaVersionRow, Column::StrValue) : std::nullopt;
    if (kindAhead && schemaAhead) {
        kind = kindAhead->value;
        schema = schemaAhead->value;
    } else {
        try {
            std::unique_ptr<TADORecordset> rows = ado->OpenRecordset(
                Format(QStringLiteral("select IID,IIDValue,StrValue From DbValue where IID in (%0:s,%1:s)"),
                       {c->GuidToSQL(kBookVersionRowIID), c->GuidToSQL(zelvo::schema::kSchemaVersionRow)}));
            for (; !rows->eof(); rows->moveNext()) {
                const TGUID row = StringToGUID(rows->fields().value(0).toString());
                if (row == kBookVersionRowIID) kind = rows->fields().value(1);
                else if (row == zelvo::schema::kSchemaVersionRow) schema = rows->fields().value(2);
            }
        } catch (const std::exception&) {
            // A database that cannot say is no book of this kind.
            return false;
        }
    }
    m_schemaVersion = schema.isNull() || schema.isEmpty() ? 0 : schema.toString().trimmed().toInt();
    const TGUID stored = kind.isNull() || kind.isEmpty() ? TGUID() : StringToGUID(kind.toString());
    // A book whose tables a later build changed is not this build's either.
    return !stored.isNull() && stored == ZelvoProgConst().ElementKindIID &&
           *m_schemaVersion <= zelvo::schema::SchemaVersion();
}

int TZelvoAccountBookElement::CheckUser(const QString& userName, const QString& password,
                                        ComPtr<IAccountElement>& user)
{
    user = nullptr;
    m_hashToStore = {};
    if (!m_dataConn) return E_FAIL;
    ISqlDataConn* c = m_dataConn.get();
    const QString digest = MD5Hex(password);
    // The account's row and its salted hash come in one read: on a server
    // each read is a wait for the network.
    const QString where = QStringLiteral("From Audit Where  ") + accountCondition(c, QString(), userName, digest);
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(c);
    if (!ado) return E_FAIL;
    QList<Variant> row;
    // Read with the rows as the book was attached, for this check alone.
    const std::optional<AccountAhead> asked = std::exchange(m_accountAhead, std::nullopt);
    TDbValueAccountBookInfo* info = DbValueInfo(m_info.get());
    std::optional<QList<Variant>> ahead = info ? info->TakeLoginRiderRow() : std::nullopt;
    if (!asked || asked->userName != userName || asked->digest != digest) ahead.reset();
    const auto read = [&](const QString& columns) {
        try {
            return ado->ReadFirstRowResult(Format(QStringLiteral("select top 1 %0:s %1:s"), {columns, where}),
                                           [&](const TFields& fields) {
                                               row = fields.values();
                                               return true;
                                           });
        } catch (const std::exception&) {
            return HRESULT(E_FAIL);
        }
    };
    // A book of an earlier build may have no column for the hash yet: its
    // upgrade at log-in adds the column, and a later log-in the hash.
    HRESULT found = S_FALSE;
    if (ahead) {
        row = *ahead;
        found = row.isEmpty() ? S_FALSE : S_OK;
    } else {
        found = read(ZelvoAccountColumns() + QStringLiteral(",PassWrdHash"));
    }
    const bool hashColumn = found != E_FAIL;
    if (!hashColumn) {
        if (BookSchemaVersion() >= zelvo::schema::SchemaVersion()) return E_FAIL;
        found = read(ZelvoAccountColumns());
        if (found == E_FAIL) return E_FAIL;
    }
    if (found != S_OK || row.isEmpty() || row.first().isNull() || row.first().isEmpty()) return 1;
    TGUID id;
    try {
        id = StringToGUID(row.first().toString());
    } catch (const std::exception&) {
        return E_FAIL;
    }
    if (id.isNull()) return 1;
    ComPtr<TZelvoAccountElement> account(new TZelvoAccountElement);
    account->SetID(id);
    account->SetAccountBook(this);
    const int columns = int(row.size()) - (hashColumn ? 1 : 0);
    for (int i = 1; i < columns; ++i) account->SetFieldValue(i, row.at(i));
    account->SqlOp()->SetSynchronized(1);

    // The digest covers only as many bytes as the password has characters
    // and turns a character outside the code page into "?": the salted hash
    // decides wherever the account has one. An account without one is let
    // in and gets it only where the digest tells the typed password from
    // every other (ASCII without "?"). Elsewhere it cannot tell it from a
    // look-alike ("中文34" for "中文12", "abc?" or "abc😁" for "abc😀"):
    // letting that in would let a stranger set the owner's password, so
    // nobody gets in until the administrator resets the password.
    const Variant hash = hashColumn ? row.last() : Variant::Null();
    const bool hashed = hashColumn && !hash.isNull() && !hash.isEmpty() && !hash.toString().isEmpty();
    if (hashed) {
        // The hash check (or the first hash made, below) is the log-in's
        // protection and its largest cost: the start's benchmark weighs it
        // apart from the rest of the log-in.
        plat::StartMark("password-check");
        const bool matches = VerifyPasswordHash(hash.toString(), password);
        plat::StartMark("password-checked");
        if (!matches) return 1;
    } else if (!MD5HexTellsTextApart(password)) {
        qWarning().noquote() << QStringLiteral("用户 %1 只有只核对密码前几个字节的旧式摘要，登录被拒绝，需管理员重置用户密码")
                                    .arg(userName);
        return kCheckUserNeedsReset;
    } else if (hashColumn) {
        // Made now, stored by this account's log-in in its log-in row's
        // batch: the first log-in waits for the server no more than a later
        // one, and a hash that cannot be stored ends the log-in with its row.
        try {
            plat::StartMark("password-check");
            m_hashToStore = {id, HashPassword(password)};
            plat::StartMark("password-checked");
        } catch (const std::exception&) {
            qWarning().noquote() << QStringLiteral("用户 %1 的密码保护未能生成").arg(userName);
        }
    }
    account->ReadAuthorityXml();
    user = account.get();
    return 0;
}

int TZelvoAccountBookElement::WriteLoginLog(IAccountElement* user)
{
    m_loginLogResult = E_FAIL;
    m_loginLogWork = 0;
    if (!user || !m_dataConn) return 1;
    ISqlDataConn* c = m_dataConn.get();
    LoginRow row = loginRow(c, GetLoginIID(), user, QStringLiteral("登陆成功"));
    // On line from now: the keep-alive touches LastOnlineTime from here on.
    row.names << QStringLiteral("[Client]") << QStringLiteral("[Online]") << QStringLiteral("LastOnlineTime");
    row.values << c->StrToSQL(versionText()) << c->BoolToSQL(true) << QStringLiteral("getdate()");
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    const TGUID account = userID ? userID->GetID() : TGUID();
    // The account's first hash goes in the same transaction as its log-in
    // row: both are written or neither.
    const HashToStore hash = std::exchange(m_hashToStore, {});
    const QString hashSQL =
        !hash.hash.isEmpty() && hash.account == account
            ? Format(QStringLiteral("update Audit set PassWrdHash=%1:s where IID=%0:s and PassWrdHash is null;"),
                     {c->GuidToSQL(account), c->StrToSQL(hash.hash)}) +
                  QStringLiteral("\r\n")
            : QString();
    // The log-in rows hold the book only against closings and upgrades: a
    // log-in neither waits for the saves in flight nor holds up the next.
    const QString batch =
        ResourceLockSQL(c, QString::fromLatin1(kLoginRowsResource), true) + QStringLiteral("\r\n") + hashSQL +
        c->InsertSQL(QStringLiteral("LLoginLog"), row.names, row.values) + QStringLiteral("\r\n") +
        Format(QStringLiteral("Update Audit set LastOnLineTime=getdate() where IID=%0:s;"), {c->GuidToSQL(account)}) +
        // The session carries its log-in, so that the other users' live-session
        // question finds it where the engine keeps a session list.
        QStringLiteral("\r\n") + ContextInfoSQL(GetLoginIID());
    // The batch runs on the connection's worker while the log-in builds the
    // session and the window's bars; its end is taken before the log-in
    // counts as done (loginLogWritten), so a row that cannot be written
    // ends the log-in as ever. The next statement on the connection waits
    // for it.
    TADOConnectionPtr ado = m_dataConn->GetConnection();
    if (!ado) return 1;
    try {
        m_loginLogWork = ado->beginExecute(TransWrappedSQL(batch));
    } catch (const std::exception&) {
        return 1;
    }
    m_loginLogResult = S_OK;
    return 0;
}

HRESULT TZelvoAccountBookElement::loginLogWritten()
{
    const uint64_t work = std::exchange(m_loginLogWork, 0);
    if (!work || m_loginLogResult != S_OK) return m_loginLogResult;
    TADOConnectionPtr ado = m_dataConn ? m_dataConn->GetConnection() : nullptr;
    if (!ado) return E_FAIL;
    plat::db::Connection::ExecuteOutcome outcome = ado->executeOutcome(work);
    while (!outcome.ended) {
        ado->waitForWork(-1);
        outcome = ado->executeOutcome(work);
    }
    if (outcome.failed) {
        qWarning().noquote() << QStringLiteral("登录记录写入失败: %1").arg(outcome.error);
        return E_FAIL;
    }
    return S_OK;
}

bool TZelvoAccountBookElement::LoginRowPending()
{
    if (!m_loginLogWork || m_loginLogResult != S_OK) return false;
    TADOConnectionPtr ado = m_dataConn ? m_dataConn->GetConnection() : nullptr;
    return ado && !ado->executeOutcome(m_loginLogWork).ended;
}

int TZelvoAccountBookElement::WriteLogoutLog()
{
    ComPtr<IAccountElement> user = GetCurrentUser();
    if (!user || !m_dataConn) return 1;
    ISqlDataConn* c = m_dataConn.get();
    LoginRow row = loginRow(c, TGUID::create(), user.get(), QStringLiteral("注销登录"));
    row.names << QStringLiteral("Client");
    row.values << c->StrToSQL(versionText());
    ComPtr<IUniqueObject> userID = query<IUniqueObject>(user);
    const QString batch =
        ResourceLockSQL(c, QString::fromLatin1(kLoginRowsResource), true) + QStringLiteral("\r\n") +
        c->InsertSQL(QStringLiteral("LLoginLog"), row.names, row.values) + QStringLiteral("\r\n") +
        Format(QStringLiteral("update LLoginLog Set Online=0,LastOnlineTime=getdate() Where IID=%0:s;"),
               {c->GuidToSQL(GetLoginIID())}) +
        QStringLiteral("\r\n") +
        Format(QStringLiteral("Update Audit set LastOnLineTime=getdate() where IID=%0:s;"),
               {c->GuidToSQL(userID ? userID->GetID() : TGUID())});
    return c->ExecuteTrans(batch);
}

bool TZelvoAccountBookElement::IsSessionValid()
{
    if (!m_dataConn) return false;
    const Variant v = m_dataConn->QueryValue(
        Format(QStringLiteral("select Count(1) From LLoginLog where IID=%0:s"), {m_dataConn->GuidToSQL(GetLoginIID())}));
    return !v.isNull() && !v.isEmpty() && v.toInt() > 0;
}

const std::vector<TTopObjectMaker>& TopObjectMakers()
{
    // The book's own top objects; every other comes through its registered
    // class.
    static const std::vector<std::pair<TKind, std::function<ComPtr<IInterface>()>>> own{
        {TKind::NavigatorRoot, CreateNavigatorRoot},
        {TKind::UserAccounts, [] { return ComPtr<IInterface>(static_cast<ISqlCollection*>(new TAllZelvoAccount)); }},
        {TKind::LoginLog, [] { return ComPtr<IInterface>(static_cast<ISimpleFolder*>(new TzelvoLoginManager)); }},
        {TKind::Drafts, [] { return ComPtr<IInterface>(static_cast<ISyntax*>(new TDraftManager)); }},
    };
    static const std::vector<TTopObjectMaker> makers = [] {
        std::vector<TTopObjectMaker> list;
        for (const TKindRow& row : KindRows()) {
            if (!row.ManagerClass) continue;
            TTopObjectMaker make{row.ID, row.ManagerClass, nullptr, std::nullopt, row.Built};
            for (const auto& [kind, create] : own)
                if (kind == row.Key) make.Create = create;
            if (row.ShownWithRightOf != TKind::None) make.OnlyWithAnyRightOf = KindID(row.ShownWithRightOf);
            list.push_back(std::move(make));
        }
        return list;
    }();
    return makers;
}

HRESULT TZelvoAccountBookElement::CreateAuthorityElements(TAuthorityElements& elements)
{
    CreateZelvoAuthorityElements(elements);
    return 0;
}

int TZelvoAccountBookElement::RegisterSyntaxObjects(IAccountElement* user, ISyntaxManage* manager)
{
    TAdoAccountBookElement::RegisterSyntaxObjects(user, manager);
    if (!manager) return 0;
    // The top objects in the catalogue's order; the kinds still to come are
    // left out, a built kind whose class is missing is an error.
    for (const TTopObjectMaker& make : TopObjectMakers()) {
        if (!make.Built) continue;
        if (make.OnlyWithAnyRightOf && !UserMayAny(user, *make.OnlyWithAnyRightOf)) continue;
        // The kinds of later layers come through their registered class.
        ComPtr<IInterface> obj =
            make.Create ? make.Create() : MakeZelvoElement(QString::fromLatin1(make.ClassName), make.ID);
        if (obj && !make.Create)
            if (ComPtr<IAccountBookSyntax> bind = query<IAccountBookSyntax>(obj))
                bind->SetAccountBook(static_cast<ISqlAccountBookElement*>(this));
        if (obj) {
            manager->AddObject(obj.get(), true);
            m_topObjects.append(obj);
        }
    }
    if (ComPtr<IElement> company = GetMyCompany()) manager->AddObject(company.get(), true);
    return 0;
}

int TZelvoAccountBookElement::CreateBarList(IInterface* window, IAccountElement*)
{
    ComPtr<IAccountBookWindow> bookWindow = query<IAccountBookWindow>(window);
    ComPtr<IBarList> bars = MakeBarList(bookWindow.get());
    m_loginData.BarList = ComPtr<IInterface>(bars.get());
    return 0;
}

int TZelvoAccountBookElement::BookSchemaVersion()
{
    if (m_schemaVersion) return *m_schemaVersion;
    if (!m_dataConn) return 0;
    Variant v;
    // A failed read is not kept: the next question asks again.
    if (m_dataConn->TryQueryValue(Format(QStringLiteral("select StrValue From DbValue where IID=%0:s"),
                                         {m_dataConn->GuidToSQL(zelvo::schema::kSchemaVersionRow)}),
                                  v) < 0)
        return 0;
    m_schemaVersion = v.isNull() || v.isEmpty() ? 0 : v.toString().trimmed().toInt();
    return *m_schemaVersion;
}

int TZelvoAccountBookElement::upgradeSchema(IAccountElement* user)
{
    const int version = BookSchemaVersion();
    if (version == zelvo::schema::SchemaVersion()) return 0;
    // The log-in stops here or changes the book: what was read ahead for it
    // is no longer what the book holds.
    if (TDbValueAccountBookInfo* info = DbValueInfo(m_info.get())) info->ForgetLoginRows();
    IProgram* program = Program();
    const auto tell = [program](const QString& text, unsigned icon) {
        if (program) program->MessageBox(text, program->GetCaption(), icon | MB_OK);
    };
    if (version > zelvo::schema::SchemaVersion()) {
        tell(kBookNewerText, MB_ICONSTOP);
        return E_FAIL;
    }
    // Changing the tables of a book every user works in is the book's
    // administrators' work: those who may change rights.
    if (!UserMay(user, kZelvoAccountRightsIID, kUpgradeRight)) {
        tell(QStringLiteral("该帐套由早先的版本建立，需要升级后才能使用。\r\n\r\n请由有权修改用户权限的用户登录，完成帐套升级。"),
             MB_ICONWARNING);
        return E_FAIL;
    }
    try {
        m_schemaVersion.reset();
        const zelvo::schema::UpgradeResult r = zelvo::schema::UpgradeAccountBook(GetConnectionString());
        qInfo().noquote() << QStringLiteral("帐套 %1 已从结构版本 %2 升级到 %3").arg(GetCaption()).arg(r.from).arg(r.to);
        tell(r.backup.isEmpty() ? QStringLiteral("帐套已升级到本版本。")
                                : QStringLiteral("帐套已升级到本版本。\r\n\r\n升级前的帐套已复制为\r\n%1").arg(r.backup),
             MB_ICONINFORMATION);
    } catch (const Exception& e) {
        qWarning().noquote() << QStringLiteral("帐套升级失败: %1").arg(e.message());
        tell(QStringLiteral("帐套升级失败，帐套保持原样。\r\n\r\n%1").arg(e.message()), MB_ICONSTOP);
        return E_FAIL;
    }
    return 0;
}

int TZelvoAccountBookElement::BeginLogin(IAccountElement* user, IInterface* window)
{
    m_loginLogResult = S_OK;
    if (const int upgraded = upgradeSchema(user); upgraded != 0) return upgraded;
    const int r = TAdoAccountBookElement::BeginLogin(user, window);
    if (r != 0) return r;
    for (ComPtr<IBuffPool>& cache : m_caches) cache = ComPtr<IBuffPool>(new TBuffPool);
    for (QSet<TGUID>& absent : m_absent) absent.clear();
    return 0;
}

int TZelvoAccountBookElement::EndLogin(QString& why)
{
    why.clear();
    // A session whose log-in row could not be written is not a session:
    // the half-open session is closed again, and the user is told why.
    m_loginLogResult = loginLogWritten();
    if (m_loginLogResult != S_OK) {
        Logout();
        why = QStringLiteral("登录记录无法写入帐套,登录已取消。\r\n\r\n请检查数据库连接后重新登录。");
        return E_FAIL;
    }
    return TAdoAccountBookElement::EndLogin(why);
}

int TZelvoAccountBookElement::Logout()
{
    const int r = TAdoAccountBookElement::Logout();
    m_schemaVersion.reset();
    // The top objects and the book hold each other while bound.
    for (const ComPtr<IInterface>& obj : std::exchange(m_topObjects, {}))
        if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(obj)) bound->SetAccountBook(nullptr);
    // Cached periods and the book hold each other while bound.
    if (ComPtr<IBuffPool> periods = GetCache(TElementCache::Periods)) {
        ComPtr<IInterfaceList> items = periods->GetItems();
        for (int i = 0; items && i < items->Count(); ++i)
            if (ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(items->Get(i))) bound->SetAccountBook(nullptr);
    }
    for (ComPtr<IBuffPool>& cache : m_caches) cache = nullptr;
    for (QSet<TGUID>& absent : m_absent) absent.clear();
    // So do the records and folders made during the session (lists, entry
    // forms, look-ups): a session's objects end with it.
    // They leave the list before they are unbound, so that unbinding one
    // finds nothing to take out of it: log-out is linear in what was bound.
    if (ComPtr<IInterfaceList> attached = GetAttachedObjects()) {
        QList<ComPtr<IInterface>> bound;
        bound.reserve(attached->Count());
        for (int i = 0; i < attached->Count(); ++i) bound << attached->Get(i);
        attached->Clear();
        for (auto it = bound.crbegin(); it != bound.crend(); ++it)
            if (ComPtr<IAccountBookSyntax> syntax = query<IAccountBookSyntax>(*it)) syntax->SetAccountBook(nullptr);
    }
    return r;
}

ComPtr<IBuffPool> TZelvoAccountBookElement::GetCache(TElementCache which) const
{
    return m_caches[size_t(which)];
}

ComPtr<IInterfaceList> TZelvoAccountBookElement::GetAllStoreRooms()
{
    ComPtr<ICollection> all = query<ICollection>(ResolvePath(kAllStoreRoomsID.toString()));
    if (!all) return nullptr;
    // Nobody may have read the list yet in this session (right after
    // log-in): the user's store rooms are read from it.
    if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(all); sync && sync->IsSynchronized() == 0)
        sync->Synchronize(0, nullptr);
    return all->GetItems();
}

int TZelvoAccountBookElement::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent& onChange)
{
    ComPtr<IInterface> keep(AsInterface());
    TMenuItem asDefault;
    asDefault.Caption = QStringLiteral("设置为默认帐套(&D)...");
    asDefault.OnClick = [this, keep](TMenuItem&) { SetAsDefault(); };
    // The closing needs its wizard, which comes with the periods.
    TMenuItem close;
    close.Caption = QStringLiteral("期末结帐(&P)...");
    close.Enabled = bool(PeriodCloseWizard());
    // The page on show (the closing log, say) is read again once the
    // closing or its undo went through.
    close.OnClick = [this, keep, onChange](TMenuItem&) {
        if (ClosePeriod() == 0 && onChange) onChange();
    };
    TMenuItem reopen;
    reopen.Caption = QStringLiteral("反结帐(&C)...");
    reopen.OnClick = [this, keep, onChange](TMenuItem&) {
        if (CancelPeriodClose() == 0 && onChange) onChange();
    };
    items = TMenuItemDynArray{asDefault, TMenuItem::separator(), close, reopen};
    return 0;
}

