/*
 * Represents one row of the Audit table as an account object: it builds the SQL for the row, holds
 * the values read, and answers rights, store-room and password questions from them. An account is
 * bound to a book first, which supplies the connection and the right groups; the operation object
 * then runs the statements and hands columns back through SetFieldValue. The status chooses a
 * number that serves both as list image and as operation mask, and QueryInterface uses that mask
 * together with the logged-in user's rights to decide which commands exist. The context menu is
 * built from the same queries, so it follows those decisions. Store-room limits travel as XML
 * text, which is parsed into IDs and turned into a cached SQL fragment.
 */
#include "product/ZelvoAccount.h"

#include "interfaces/FormService.h"

#include <QApplication>
#include <QLineEdit>

#include "app/AuthoritySet.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "core/TagText.h"
#include "interfaces/DataInterfaces.h"
#include "framework/dialogs/FmChangePass.h"
#include "product/PasswordHash.h"
#include "product/ZelvoRights.h"
#include "product/ZelvoInterfaces.h"
#include "core/HtmlHelpers.h"
#include "interfaces/Program.h"
#include "interfaces/UserRights.h"

#include <QDomDocument>

#include "framework/opclass/ListColumns.h"

namespace {
// Operation-mask bits and the operation code that asks each one's right.
struct Capability {
    TGUID iid;
    // Tested against the value of GetImageIndex, so the image numbers and these bits have to be
    // changed together.
    int bit;
    uint8_t code;
};
// Edit and password reset share bit 0x01 and the edit code, so they are offered or refused
// together. QueryInterface takes the first entry with the wanted IID, so an interface needs one
// row here.
const Capability kCapabilities[] = {
    {IEditable::IID, 0x01, TSQLAccountElementOP::kOpEdit},
    {IResetPassAble::IID, 0x01, TSQLAccountElementOP::kOpEdit},
    {IHideAble::IID, 0x02, TSQLAccountElementOP::kOpDisable},
    {IDisHideAble::IID, 0x04, TSQLAccountElementOP::kOpEnable},
    {IDelAble::IID, 0x08, TSQLAccountElementOP::kOpDelete},
};
}  // namespace

// Taken from the same table that assigns the values, so the select list and the column numbers
// given to SetFieldValue cannot drift apart.
QString ZelvoAccountColumns() { return TZelvoAccountElement::RowFields().SelectList(); }

const TRowFieldTable<TZelvoAccountElement>& TZelvoAccountElement::RowFields()
{
    using A = TZelvoAccountElement;
    using V = const Variant&;
    // The position of an entry is its column number. IID has no setter because the ID is already
    // known when the row is read, but its entry must stay to keep the later columns in place. The
    // table is built once and shared by the accounts, so the setters receive the account as an
    // argument and capture nothing.
    static const TRowFieldTable<A> fields{
        {QStringLiteral("IID"), {}},
        {QStringLiteral("Status"), [](A& a, V v) { a.m_status = v.toInt(); }},
        {QStringLiteral("Comments"), [](A& a, V v) { a.m_comments = v.toString(); }},
        {QStringLiteral("EstablishTime"), [](A& a, V v) { a.m_establishTime = v.toDateTime(); }},
        {QStringLiteral("ModifiedTime"), [](A& a, V v) { a.m_modifiedTime = v.toDateTime(); }},
        {QStringLiteral("UserName"), [](A& a, V v) { a.m_userName = v.toString(); }},
        {QStringLiteral("NikeName"), [](A& a, V v) { a.m_nikeName = v.toString(); }},
        {QStringLiteral("LinkMan_IID"), [](A& a, V v) { a.m_linkManIID = StringToGUID(v.toString()); }},
        {QStringLiteral("MD5PassWrd"), [](A& a, V v) { a.m_md5PassWrd = v.toString(); }},
        {QStringLiteral("BinPassWrd"), [](A& a, V v) { a.m_binPassWrd = v.toString(); }},
        {QStringLiteral("VerfyStyle"), [](A& a, V v) { a.m_verfyStyle = v.toInt(); }},
        {QStringLiteral("AuthorityXML"), [](A& a, V v) { a.m_authorityXML = v.toString(); }},
        {QStringLiteral("ARangeSet"), [](A& a, V v) { a.m_aRangeSet = int32_t(v.toInt64()); }},
        {QStringLiteral("ARangeXML"), [](A& a, V v) { a.m_aRangeXML = v.toString(); }},
        {QStringLiteral("LastChangePassTIme"), [](A& a, V v) { a.m_lastChangePassTime = v.toDateTime(); }},
        {QStringLiteral("LastOnLineTime"), [](A& a, V v) { a.m_lastOnLineTime = v.toDateTime(); }},
    };
    return fields;
}

TZelvoAccountElement::TZelvoAccountElement() = default;

// The operation object goes first: it answers for this object.
TZelvoAccountElement::~TZelvoAccountElement() { m_op.reset(); }

// The operation object gets a plain pointer to this account and must not outlive it. The
// destructor resets it explicitly because the members declared after m_op would otherwise be
// destroyed before it.
TSQLAccountElementOP* TZelvoAccountElement::SqlOp()
{
    if (!m_op) m_op = std::make_unique<TSQLAccountElementOP>(static_cast<IAccountElement*>(this));
    return m_op.get();
}

HRESULT TZelvoAccountElement::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Synchronization is passed on before the capability loop, with no check of ID, state or
    // right, so that an account can be read whoever is logged in.
    if (iid == ISynchronizationAble::IID) return SqlOp()->LocalQuery(iid, out);
    for (const Capability& c : kCapabilities) {
        if (iid != c.iid) continue;
        // The tests run from cheap to costly: an ID, then the state bit, then the right. For the
        // built-in account with status 0 the mask is 9, and 9 & 0x02 is 0, so IHideAble is refused
        // before the right is asked. Returning here also keeps a refused capability from falling
        // through to the account's own LocalQuery.
        if (GetID().isNull() || !(GetImageIndex() & c.bit) || !SqlOp()->LoggedInUserMayRun(c.code)) return E_NOINTERFACE;
        return SqlOp()->LocalQuery(iid, out);
    }
    // The password change is the logged-in user's own (ShowChangePassword).
    if (iid == IChangePassAble::IID) return E_NOINTERFACE;
    return LocalQuery(iid, out);
}

void TZelvoAccountElement::IDChanged()
{
    // An operation object that does not exist yet has no state to reset, so none is created just
    // for this.
    if (m_op) m_op->SetSynchronized(0);
}

ComPtr<ISqlDataConn> TZelvoAccountElement::conn() const { return m_book ? m_book->GetDataConn() : nullptr; }

QString TZelvoAccountElement::idSQL() const
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) throw Exception(QStringLiteral("用户帐户没有数据连接"));
    // GetID is not const in its interface, hence the cast; the account itself is not changed.
    return c->GuidToSQL(const_cast<TZelvoAccountElement*>(this)->GetID());
}

QString TZelvoAccountElement::quoted(const QString& text) const
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) throw Exception(QStringLiteral("用户帐户没有数据连接"));
    return c->StrToSQL(text);
}

ComPtr<IInterface> TZelvoAccountElement::CreateEditForm()
{
    ComPtr<IFormService> forms = RegisteredFormService();
    return forms ? forms->MakeAccountForm() : nullptr;
}

// Binds the form to this account, shows it, copies its entries back and then lets the operation
// object store them. A form that lacks IEditUI, refuses the element or is closed without saving
// gives E_FAIL before anything is copied into the account.
int TZelvoAccountElement::Save(bool& again, IInterface* form)
{
    again = false;
    ComPtr<IEditUI> editor = query<IEditUI>(form);
    if (!editor || editor->SetEditElement(static_cast<IZelvoAccountElement*>(this)) != S_OK) return E_FAIL;
    // A null ID marks an account that has no row yet, which selects the entry mode for a new
    // account.
    const int shown = GetID().isNull() ? editor->NewModal() : editor->EditModal();
    if (!(shown & kEditUISaved)) return E_FAIL;
    editor->SaveToElement(static_cast<IZelvoAccountElement*>(this));
    const int saved = SqlOp()->Save();
    // Both conditions are needed: after a failed save the caller must not move on to another new
    // account, even if the user asked for it.
    again = saved == 0 && (shown & kEditUIGoOn);
    return saved;
}

void TZelvoAccountElement::SetPassword(const QString& plain)
{
    // Digest and hash must come from the same password, since a row without a hash is later
    // checked by its digest. Both stay in memory until GetInsertSQL writes them; GetUpdateSQL
    // leaves them out.
    m_md5PassWrd = MD5Hex(plain);
    m_passWrdHash = HashPassword(plain);
}

void TZelvoAccountElement::SetAccountBook(ISqlAccountBookElement* book)
{
    // Binding the same book again keeps the groups and the masks already read into them. Another
    // book replaces the groups, so ReadAuthorityXml has to run again afterwards; a null book
    // leaves the account without groups.
    if (m_book.get() == book) return;
    m_book = book;
    m_groups.clear();
    if (m_book) m_book->CreateAuthorityElements(m_groups);
}

int TZelvoAccountElement::Load()
{
    const int r = SqlOp()->Synchronize(0, nullptr);
    // The results 0 and 1 keep their meaning for the caller, and any other result is folded into
    // E_FAIL.
    return r == S_OK || r == 1 ? r : E_FAIL;
}

// Needs the groups from SetAccountBook and the rights text from a load or SetAuthorityXML, so it
// comes after both.
bool TZelvoAccountElement::ReadAuthorityXml() { return ReadZelvoRightsXml(m_groups, m_authorityXML); }

bool TZelvoAccountElement::IsUserNameTaken(const QString& name)
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return false;
    // The account's own row is excluded by its IID, so keeping one's own name does not count as a
    // clash. Rows of other statuses than 0 and -1 do not reserve their name.
    const Variant v = c->QueryValue(
        Format(QStringLiteral("Select Count(1) From Audit Where UserName=%0:s and IID<>%1:s and Status in (%2:d,%3:d);"),
               {c->StrToSQL(name), c->GuidToSQL(GetID()), 0, -1}));
    return v.isNumeric() && v.toInt64() > 0;
}

void TZelvoAccountElement::SetFieldValue(int column, const Variant& value)
{
    // A Null column leaves its field as it was.
    RowFields().Set(*this, column, value);
}

// The result is read as a bit mask as well as an image number. 11 is 1+2+8: edit and reset,
// disable, delete. 9 is 1+8, which leaves out disable for the built-in account. 12 is 4+8: enable
// and delete. Any other status gives 0 and so offers none of them.
int TZelvoAccountElement::GetImageIndex()
{
    switch (m_status) {
    case 0: return GetID() == kZelvoBuiltInAccountIID ? 9 : 11;
    case -1: return 12;
    default: return 0;
    }
}

int TZelvoAccountElement::GetRightIndex(uint8_t operationCode)
{
    return ZelvoRightIndex(TRightMap::UserAccount, operationCode);
}

QString TZelvoAccountElement::GetSelectSQL()
{
    return Format(QStringLiteral("select top 1 %s From Audit where IID= %s;"), {ZelvoAccountColumns(), idSQL()});
}

QString TZelvoAccountElement::GetInsertSQL()
{
    // Fetched first because it throws without a connection; the creation time is then left
    // untouched.
    const QString id = idSQL();
    m_establishTime = Now();
    // The salted hash goes with the digest whenever the password was set.
    return Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,ARangeSet,ARangeXML,"
                                 "Comments,LinkMan_IID,PassWrdHash) values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,"
                                 "%9:s);"),
                  {id, quoted(m_userName), quoted(GetDisplayName()), quoted(m_md5PassWrd), quoted(m_authorityXML),
                   IntToStr(m_aRangeSet), quoted(m_aRangeXML), quoted(m_comments), conn()->GuidToSQL(m_linkManIID),
                   m_passWrdHash.isEmpty() ? QStringLiteral("NULL") : quoted(m_passWrdHash)});
}

QString TZelvoAccountElement::GetUpdateSQL()
{
    const QString id = idSQL();
    // The placeholders are numbered by argument, so %0 is the ID although it stands last in the
    // text. The nickname is written as entered; when it is empty, GetDisplayName shows the log-in
    // name instead.
    return Format(QStringLiteral("update  Audit set ModifiedTime=getdate(),NikeName=%1:s,LinkMan_IID=%2:s,"
                                 "AuthorityXML=%3:s,ARangeSet=%4:s,ARangeXML=%5:s,Comments=%6:s Where IID=%0:s;"),
                  {id, quoted(m_nikeName), conn()->GuidToSQL(m_linkManIID), quoted(m_authorityXML),
                   IntToStr(m_aRangeSet), quoted(m_aRangeXML), quoted(m_comments)});
}

QString TZelvoAccountElement::GetExistsSQL()
{
    return Format(QStringLiteral("select Count(1) from Audit where IID=%0:s "), {idSQL()});
}

QString TZelvoAccountElement::GetDeleteSQL()
{
    return Format(QStringLiteral("Delete From Audit where IID= %0:s;"), {idSQL()});
}

QString TZelvoAccountElement::GetDisableSQL()
{
    // The new status is -1 and the required one is 0, so the statement changes no row when the
    // account is already disabled or has some other status.
    return Format(QStringLiteral("update  Audit set ModifiedTime=getdate(),Status=%1:d Where IID=%0:s and Status =%2:d;"),
                  {idSQL(), -1, 0});
}

QString TZelvoAccountElement::GetEnableSQL()
{
    // The reverse of the disable statement: it changes a row from -1 to 0 and leaves a row of any
    // other status alone.
    return Format(
        QStringLiteral("update  Audit set ModifiedTime=getdate(),Status=%1:d  Where IID=%0:s and Status =%2:d;"),
        {idSQL(), 0, -1});
}

QString TZelvoAccountElement::GetStatusCheckSQL(int status)
{
    return Format(QStringLiteral("select Count(1) from Audit where IID=%0:s and Status=%1:d"), {idSQL(), status});
}

// The three outcomes must stay distinct: nullopt means the hash could not be read, an empty text
// means the row has none, and anything else is the hash. Treating a failed read as empty would let
// the weaker digest comparison decide.
std::optional<QString> TZelvoAccountElement::storedPasswordHash()
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return std::nullopt;
    Variant v;
    if (c->TryQueryValue(Format(QStringLiteral("select PassWrdHash From Audit where IID=%0:s"), {idSQL()}), v) < 0)
        return std::nullopt;
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

// Returns a piece of SQL for the Where clause of a password change. A wrong password therefore
// shows up as an update that touches no row, not as an error.
QString TZelvoAccountElement::oldPasswordCondition(const QString& oldPassword)
{
    const std::optional<QString> hash = storedPasswordHash();
    if (!hash) throw Exception(QStringLiteral("用户帐户无法读取"));
    // For a row without a hash the database does the comparison, by digest. The next successful
    // change stores a hash, and from then on the branch below applies.
    if (hash->isEmpty()) return Format(QStringLiteral("Md5PassWrd=%0:s"), {quoted(MD5Hex(oldPassword))});
    // The digest alone would accept another password of the same first
    // characters; the hash decides, and the row must still hold it.
    if (!VerifyPasswordHash(*hash, oldPassword)) return QStringLiteral("1=0");
    return Format(QStringLiteral("PassWrdHash=%0:s"), {quoted(*hash)});
}

QString TZelvoAccountElement::GetChangePasswordSQL(const QString& oldPassword, const QString& newPassword)
{
    // The digest and the hash are replaced in one statement, so the row cannot end up with values
    // from two different passwords. The old-password condition goes in as %2 next to the IID test.
    return Format(QStringLiteral("update  Audit set LastChangePassTIme=getdate(),Md5PassWrd=%1:s,PassWrdHash=%3:s "
                                 "Where IID=%0:s and %2:s;"),
                  {idSQL(), quoted(MD5Hex(newPassword)), oldPasswordCondition(oldPassword),
                   quoted(HashPassword(newPassword))});
}

QString TZelvoAccountElement::GetResetPasswordSQL(const QString& newPassword)
{
    // A reset does not ask for the old password, so the IID is the sole condition; the right to do
    // it is checked in QueryInterface before IResetPassAble is handed out.
    return Format(
        QStringLiteral("update  Audit set ModifiedTime=getdate(),Md5PassWrd=%1:s,PassWrdHash=%2:s Where IID=%0:s;"),
        {idSQL(), quoted(MD5Hex(newPassword)), quoted(HashPassword(newPassword))});
}

int TZelvoAccountElement::ShowChangePassword()
{
    TFmChangePass dialog(QApplication::activeWindow());
    dialog.SetPolicyLevel(1);
    // Cancelling gives 0, the same value as a successful change, so a caller cannot tell the two
    // apart. The outcome is reported only after an actual attempt.
    if (RunPassDialog(dialog) != QDialog::Accepted) return 0;
    const int r = ChangePassword(dialog.EOldPass->text(), dialog.EPassWrd->text());
    ReportPasswordChange(r);
    return r;
}

ComPtr<IInterfaceList> TZelvoAccountElement::GetAuthorityElements()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    // Walks backwards to put the last group first; the lookup in group() goes through the same
    // groups forwards.
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it) list->Add(it->get());
    return list;
}

ComPtr<IAuthorityELement> TZelvoAccountElement::group(const TGUID& kind) const
{
    for (const ComPtr<IAuthorityELement>& g : m_groups) {
        if (g && g->GetID() == kind) return g;
    }
    return nullptr;
}

bool TZelvoAccountElement::HasRight(const TGUID& kind, int right) { return ZelvoHasRight(m_groups, kind, right); }

bool TZelvoAccountElement::HasAnyRight(const TGUID& kind) { return ZelvoHasAnyRight(m_groups, kind); }

// Runs the change directly on the connection and tells a wrong old password (1) from a failure
// (E_FAIL). An unreadable hash makes oldPasswordCondition throw, and the catch turns that into
// E_FAIL, so it is not mistaken for a wrong password.
int TZelvoAccountElement::ChangePassword(const QString& oldPassword, const QString& newPassword)
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return E_FAIL;
    try {
        int rows = 0;
        const QString sql = Format(QStringLiteral("update  Audit set Md5PassWrd=%1:s,ModifiedTime=getdate(),"
                                                  "PassWrdHash=%3:s Where IID=%0:s and %2:s;"),
                                   {c->GuidToSQL(GetID()), c->StrToSQL(MD5Hex(newPassword)),
                                    oldPasswordCondition(oldPassword), c->StrToSQL(HashPassword(newPassword))});
        if (c->Execute(sql, rows) != S_OK) return E_FAIL;
        // The Where clause holds the old-password test, so zero changed rows means that it did not
        // match or that the row is gone.
        return rows > 0 ? 0 : 1;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

bool TZelvoAccountElement::CheckPasswordAge(QString& text)
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return false;
    const Variant days = c->QueryValue(Format(
        QStringLiteral("select DateDiff(d,ModifiedTime,getdate()) from Audit where IID=%0:s "), {c->GuidToSQL(GetID())}));
    // The limit is exclusive of 90: 90 days give false, 91 give true with the text filled in. When
    // the result is false the caller's text is left unchanged.
    if (days.isNull() || days.isEmpty() || days.toInt() < 91) return false;
    text = Format(QStringLiteral("已%d天未更改过登陆密码"), {days.toInt()});
    return true;
}

// --- store rooms --------------------------------------------------------------------------

QList<TGUID> TZelvoAccountElement::RangeStoreRoomIDs() const
{
    QList<TGUID> ids;
    // An empty result means either no limit or no room at all, so callers must ask IsRestricted
    // before they interpret it.
    if (!IsRestricted()) return ids;
    QDomDocument doc;
    // Text that is not valid XML yields no IDs, which for a restricted account means no store
    // rooms, not all of them.
    if (!doc.setContent(m_aRangeXML.trimmed())) return ids;
    const QDomNodeList rows = doc.elementsByTagName(QStringLiteral("Row"));
    for (int i = 0; i < rows.count(); ++i) {
        const QDomElement row = rows.at(i).toElement();
        // The search finds Row elements at any depth, so the parent's name decides whether a row
        // belongs to the store-room list.
        if (row.parentNode().nodeName() != QLatin1String("StoreRoomList")) continue;
        try {
            ids << StringToGUID(row.attribute(QStringLiteral("IID")));
        } catch (const std::exception&) {
            // A row that names no store room allows none.
        }
    }
    return ids;
}

void TZelvoAccountElement::SetStoreRoomRange(bool restricted, const QList<TGUID>& storeRooms)
{
    // 4 is the bit that IsRestricted tests. The whole value is replaced, so any other bits it held
    // are dropped.
    m_aRangeSet = restricted ? 4 : 0;
    QString list;
    if (restricted) {
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("StoreRoomList"));
        doc.appendChild(root);
        for (const TGUID& id : storeRooms) {
            QDomElement row = doc.createElement(QStringLiteral("Row"));
            row.setAttribute(QStringLiteral("IID"), id.toString());
            root.appendChild(row);
        }
        // An indent of -1 writes the XML without added line breaks, so the stored text stays on
        // one line.
        list = doc.toString(-1);
    }
    // The list is built as a document of its own and wrapped as text. An unrestricted account gets
    // an empty ARangeXML element, and whatever IDs the caller passed are ignored.
    m_aRangeXML = Format(QStringLiteral("<ARangeXML>%0:s</ARangeXML> "), {list});
    // GetStoreRoomFilter reads the joined IDs through this buffer; without the invalidation it
    // could go on filtering by the previous rooms.
    SmartBuff()->InvalidateString(&TZelvoAccountElement::storeRoomLiterals, this);
}

QString TZelvoAccountElement::storeRoomLiterals()
{
    ComPtr<ISqlDataConn> c = conn();
    QStringList literals;
    // The IDs are written in the connection's own literal form, ready for an SQL list; without a
    // connection their plain text is used.
    for (const TGUID& id : RangeStoreRoomIDs()) literals << (c ? c->GuidToSQL(id) : id.toString());
    return literals.join(QLatin1Char(','));
}

// For fields A and B and rooms x and y the result is ((1=1)) And ((A in (x,y)) Or (B in (x,y))),
// so a match in one field is enough. Field names go in as given and must already be valid column
// references.
QString TZelvoAccountElement::GetStoreRoomFilter(const QStringList& fieldNames)
{
    QString inner = QStringLiteral("(1=1)");
    if (IsRestricted()) {
        // A restricted account with no store room listed sees none.
        QString list = SmartBuff()->GetString(&TZelvoAccountElement::storeRoomLiterals, this);
        // An empty pair of brackets after "in" is a syntax error in SQL, while "in (NULL)" is
        // valid and matches no row.
        if (list.isEmpty()) list = QStringLiteral("NULL");
        QStringList parts;
        for (const QString& field : fieldNames) parts << Format(QStringLiteral("(%0:s in (%1:s))"), {field, list});
        // Without a field to test, a restricted account is shown nothing.
        inner = parts.isEmpty() ? QStringLiteral("(1=0)") : parts.join(QStringLiteral(" Or "));
    }
    return QStringLiteral("(") + QStringLiteral("(1=1)") + QStringLiteral(")") + QStringLiteral(" And ") +
           QStringLiteral("(") + inner + QStringLiteral(")");
}

bool TZelvoAccountElement::IsStoreRoomAllowed(const TGUID& storeRoom)
{
    if (!IsRestricted()) return true;
    // Parses the range text again on each call, so code that tests many rooms does better to fetch
    // the IDs once.
    return RangeStoreRoomIDs().contains(storeRoom);
}

// A restricted account gets a list even if it is empty, whereas an unrestricted one gets null when
// the book offers no rooms, so callers have to test for null. IDs the book does not know are
// skipped.
ComPtr<IInterfaceList> TZelvoAccountElement::GetStoreRooms()
{
    ComPtr<IZelvoStoreRoomSource> source = query<IZelvoStoreRoomSource>(m_book);
    if (!IsRestricted()) return source ? source->GetAllStoreRooms() : nullptr;
    ComPtr<IInterfaceList> list = NewInterfaceList();
    for (const TGUID& id : RangeStoreRoomIDs()) {
        ComPtr<IInterface> room = source ? source->GetStoreRoom(id) : nullptr;
        if (room) list->Add(room.get());
    }
    return list;
}

void TZelvoAccountElement::CopyTo(TZelvoAccountElement& target)
{
    target.SetID(GetID());
    // Gives the target its own groups if its book changes. Masks are not copied, just the rights
    // text further down, so the target needs ReadAuthorityXml before it can answer questions about
    // rights. Held store rooms are not copied either.
    target.SetAccountBook(m_book.get());
    target.m_status = m_status;
    target.m_comments = m_comments;
    target.m_establishTime = m_establishTime;
    target.m_modifiedTime = m_modifiedTime;
    target.m_userName = m_userName;
    target.m_nikeName = m_nikeName;
    target.m_linkManIID = m_linkManIID;
    target.m_md5PassWrd = m_md5PassWrd;
    // The hash is not among the columns of RowFields, but it has to go along so that an insert
    // made from the target stores it with the digest.
    target.m_passWrdHash = m_passWrdHash;
    target.m_binPassWrd = m_binPassWrd;
    target.m_verfyStyle = m_verfyStyle;
    target.m_authorityXML = m_authorityXML;
    target.m_aRangeSet = m_aRangeSet;
    target.m_aRangeXML = m_aRangeXML;
    target.m_lastChangePassTime = m_lastChangePassTime;
    target.m_lastOnLineTime = m_lastOnLineTime;
    // The buffered text to discard belongs to the target, whose range has just been replaced; this
    // account's own stays valid.
    target.SmartBuff()->InvalidateString(&TZelvoAccountElement::storeRoomLiterals, &target);
}

// --- the page and the menu ----------------------------------------------------------------

ComPtr<ISynchronizationAble> TZelvoAccountElement::GetSynchronization()
{
    void* p = nullptr;
    if (SqlOp()->LocalQuery(ISynchronizationAble::IID, &p) != S_OK || !p) return nullptr;
    // The void pointer has to be cast to exactly the interface that was asked for; attach then
    // adopts the reference the query handed out.
    return ComPtr<ISynchronizationAble>::attach(static_cast<ISynchronizationAble*>(p));
}

ComPtr<ILinkManElement> TZelvoAccountElement::LinkMan()
{
    if (m_linkManIID.isNull()) return nullptr;
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    return book ? book->GetLinkMan(m_linkManIID) : nullptr;
}

QString TZelvoAccountElement::GetDocumentHtml()
{
    IProgram* program = Program();
    const QString page = program ? program->LoadResourceText(QStringLiteral("Account.htm")) : QString();
    ComPtr<ILinkManElement> man = LinkMan();
    // Without a contact person, or with one that has no caption, the page shows the account's
    // display name as plain escaped text.
    const QString person = man && !man->GetCaption().isEmpty() ? ElementPageLink(man.get()) : HtmlEscape(GetDisplayName());
    QString rooms;
    if (!IsRestricted()) {
        rooms = QStringLiteral("所有库房");
    } else {
        QStringList anchors;
        if (ComPtr<IInterfaceList> list = GetStoreRooms())
            for (int i = 0; i < list->Count(); ++i) anchors << ElementPageLink(list->Get(i).get());
        rooms = anchors.join(QLatin1Char(','));
    }
    QString rights;
    // The rights are built from the rights text, not from the masks in m_groups, so the page also
    // works for an account on which ReadAuthorityXml was not called. If GetHtml fails, whatever it
    // wrote so far is thrown away.
    if (m_book)
        if (ComPtr<IHtmlAble> set = query<IHtmlAble>(m_book->CreateAuthoritySet(m_authorityXML)))
            if (set->GetHtml(nullptr, rights) != 0) rights.clear();
    // Rooms and rights share the third place of the page. They are HTML already, so escaping them
    // here would show their tags as text.
    return Format(page, {HtmlEscape(m_userName), person, rooms + rights});
}

int TZelvoAccountElement::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent& onChange)
{
    items.clear();
    // The handlers keep the account alive while the menu lives.
    ComPtr<IInterface> self(Identity());
    // Wraps a command so that onChange runs only after a result of 0; a failed one does not
    // trigger it.
    auto command = [self, onChange](auto run) {
        return [self, onChange, run](TMenuItem&) {
            if (run() == 0 && onChange) onChange();
        };
    };
    auto item = [](const QString& caption) {
        TMenuItem m;
        m.Caption = caption;
        return m;
    };
    TMenuItem reset = item(QStringLiteral("重置用户密码(&P)"));
    // The query passes through QueryInterface, so state and right are decided while the menu is
    // built. The handler keeps the interface it got and does not ask again on the click. A refused
    // reset or edit stays visible but greyed.
    if (ComPtr<IResetPassAble> c = query<IResetPassAble>(self)) reset.OnClick = command([c] { return c->ResetPassword(); });
    else reset.Enabled = false;
    TMenuItem edit = item(QStringLiteral("更改用户权限(&M)"));
    edit.Name = QStringLiteral("miEdit");
    if (ComPtr<IEditable> c = query<IEditable>(self)) edit.OnClick = command([c] { return c->Edit(); });
    else edit.Enabled = false;
    items << reset << edit << TMenuItem::separator();
    // Disable and enable show only where they apply.
    if (ComPtr<IHideAble> c = query<IHideAble>(self)) {
        TMenuItem hide = item(QStringLiteral("禁用该用户(&L)"));
        hide.Name = QStringLiteral("miDisable");
        hide.OnClick = command([c] { return c->Hide(); });
        items << hide;
    }
    if (ComPtr<IDisHideAble> c = query<IDisHideAble>(self)) {
        TMenuItem show = item(QStringLiteral("启用该用户(&A)"));
        show.Name = QStringLiteral("miEnable");
        show.OnClick = command([c] { return c->DisHide(); });
        items << show;
    }
    return 0;
}
