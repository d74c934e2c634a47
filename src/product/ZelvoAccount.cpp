#include "product/ZelvoAccount.h"

#include <QApplication>
#include <QLineEdit>

#include "app/AuthoritySet.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "core/TagText.h"
#include "interfaces/DataInterfaces.h"
#include "framework/dialogs/FmChangePass.h"

namespace {
const char* const kColumns =
    "IID,Status,Comments,EstablishTime,ModifiedTime,UserName,NikeName,LinkMan_IID,MD5PassWrd,BinPassWrd,VerfyStyle,"
    "AuthorityXML,ARangeSet,ARangeXML,LastChangePassTIme,LastOnLineTime";

// Operation-mask bits and the operation code that asks each one's right.
struct Capability {
    TGUID iid;
    int bit;
    uint8_t code;
};
const Capability kCapabilities[] = {
    {IEditable::IID, 0x01, TSQLAccountElementOP::kOpEdit},
    {IResetPassAble::IID, 0x01, TSQLAccountElementOP::kOpEdit},
    {IHideAble::IID, 0x02, TSQLAccountElementOP::kOpDisable},
    {IDisHideAble::IID, 0x04, TSQLAccountElementOP::kOpEnable},
    {IDelAble::IID, 0x08, TSQLAccountElementOP::kOpDelete},
};
}  // namespace

TZelvoAccountElement::TZelvoAccountElement() = default;

// The operation object goes first: it answers for this object.
TZelvoAccountElement::~TZelvoAccountElement() { m_op.reset(); }

TSQLAccountElementOP* TZelvoAccountElement::SqlOp()
{
    if (!m_op) m_op = std::make_unique<TSQLAccountElementOP>(static_cast<IAccountElement*>(this));
    return m_op.get();
}

HRESULT TZelvoAccountElement::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == ISynchronizationAble::IID) return SqlOp()->LocalQuery(iid, out);
    for (const Capability& c : kCapabilities) {
        if (iid != c.iid) continue;
        if (GetID().isNull() || !(GetImageIndex() & c.bit) || !SqlOp()->UserMay(c.code)) return E_NOINTERFACE;
        return SqlOp()->LocalQuery(iid, out);
    }
    // The password change is the logged-in user's own (ShowChangePassword).
    if (iid == IChangePassAble::IID) return E_NOINTERFACE;
    return LocalQuery(iid, out);
}

void TZelvoAccountElement::IDChanged()
{
    if (m_op) m_op->SetSynchronized(0);
}

ComPtr<ISqlDataConn> TZelvoAccountElement::conn() const { return m_book ? m_book->GetDataConn() : nullptr; }

QString TZelvoAccountElement::idSQL() const
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) throw Exception(QStringLiteral("用户帐户没有数据连接"));
    return c->GuidToSQL(const_cast<TZelvoAccountElement*>(this)->GetID());
}

QString TZelvoAccountElement::quoted(const QString& text) const
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) throw Exception(QStringLiteral("用户帐户没有数据连接"));
    return c->StrToSQL(text);
}

void TZelvoAccountElement::SetPassword(const QString& plain) { m_md5PassWrd = MD5Hex(plain); }

void TZelvoAccountElement::SetAccountBook(ISqlAccountBookElement* book)
{
    if (m_book.get() == book) return;
    m_book = book;
    m_groups.clear();
    if (m_book) m_book->CreateAuthorityElements(m_groups);
}

int TZelvoAccountElement::Load()
{
    if (SqlOp()->Synchronize(0, nullptr) != S_OK) return 1;
    // Each group takes its mask from the rights text; a group without an
    // entry, or with one that is no number, keeps its mask.
    for (const ComPtr<IAuthorityELement>& g : m_groups) {
        if (!g) continue;
        const Variant v = GetXmlTagValue(g->GetID().toString(), m_authorityXML);
        bool ok = false;
        const int mask = v.isEmpty() ? 0 : v.toString().toInt(&ok);
        if (ok) g->SetMask(mask);
    }
    return 0;
}

void TZelvoAccountElement::SetFieldValue(int column, const Variant& value)
{
    // A Null column leaves its field as it was.
    if (value.isNull() || value.isEmpty()) return;
    switch (column) {
    case 1: m_status = value.toInt(); break;
    case 2: m_comments = value.toString(); break;
    case 3: m_establishTime = value.toDateTime(); break;
    case 4: m_modifiedTime = value.toDateTime(); break;
    case 5: m_userName = value.toString(); break;
    case 6: m_nikeName = value.toString(); break;
    case 7: m_linkManIID = StringToGUID(value.toString()); break;
    case 8: m_md5PassWrd = value.toString(); break;
    case 9: m_binPassWrd = value.toString(); break;
    case 10: m_verfyStyle = value.toInt(); break;
    case 11: m_authorityXML = value.toString(); break;
    case 12: m_aRangeSet = int32_t(value.toInt64()); break;
    case 13: m_aRangeXML = value.toString(); break;
    case 14: m_lastChangePassTime = value.toDateTime(); break;
    case 15: m_lastOnLineTime = value.toDateTime(); break;
    default: break;
    }
}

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
    switch (operationCode) {
    case 0: return 0;
    case 1: return 1;
    case 9: return 4;
    case 11:
    case 12:
    case 14: return 2;
    case 13: return 3;
    default: return -1;
    }
}

QString TZelvoAccountElement::GetSelectSQL()
{
    return Format(QStringLiteral("select top 1 %s From Audit where IID= %s;"), {QString::fromLatin1(kColumns), idSQL()});
}

QString TZelvoAccountElement::GetInsertSQL()
{
    const QString id = idSQL();
    m_establishTime = Now();
    return Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,ARangeSet,ARangeXML,"
                                 "Comments,LinkMan_IID) values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s);"),
                  {id, quoted(m_userName), quoted(GetDisplayName()), quoted(m_md5PassWrd), quoted(m_authorityXML),
                   IntToStr(m_aRangeSet), quoted(m_aRangeXML), quoted(m_comments), conn()->GuidToSQL(m_linkManIID)});
}

QString TZelvoAccountElement::GetUpdateSQL()
{
    const QString id = idSQL();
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
    return Format(QStringLiteral("update  Audit set ModifiedTime=getdate(),Status=%1:d Where IID=%0:s and Status =%2:d;"),
                  {idSQL(), -1, 0});
}

QString TZelvoAccountElement::GetEnableSQL()
{
    return Format(
        QStringLiteral("update  Audit set ModifiedTime=getdate(),Status=%1:d  Where IID=%0:s and Status =%2:d;"),
        {idSQL(), 0, -1});
}

QString TZelvoAccountElement::GetStatusCheckSQL(int status)
{
    return Format(QStringLiteral("select Count(1) from Audit where IID=%0:s and Status=%1:d"), {idSQL(), status});
}

QString TZelvoAccountElement::GetChangePasswordSQL(const QString& oldPassword, const QString& newPassword)
{
    return Format(QStringLiteral("update  Audit set LastChangePassTIme=getdate(),Md5PassWrd=%1:s Where IID=%0:s and "
                                 "Md5PassWrd=%2:s;"),
                  {idSQL(), quoted(MD5Hex(newPassword)), quoted(MD5Hex(oldPassword))});
}

QString TZelvoAccountElement::GetResetPasswordSQL(const QString& newPassword)
{
    return Format(QStringLiteral("update  Audit set ModifiedTime=getdate(),Md5PassWrd=%1:s Where IID=%0:s;"),
                  {idSQL(), quoted(MD5Hex(newPassword))});
}

int TZelvoAccountElement::ShowChangePassword()
{
    TFmChangePass dialog(QApplication::activeWindow());
    dialog.SetPolicyLevel(1);
    if (RunPassDialog(dialog) != QDialog::Accepted) return 0;
    const int r = ChangePassword(dialog.EOldPass->text(), dialog.EPassWrd->text());
    ReportPasswordChange(r);
    return r;
}

ComPtr<IInterfaceList> TZelvoAccountElement::GetAuthorityElements()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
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

bool TZelvoAccountElement::HasRight(const TGUID& kind, int right)
{
    return AuthorityGroupHasRight(group(kind).get(), right);
}

bool TZelvoAccountElement::HasAnyRight(const TGUID& kind) { return AuthorityGroupHasAnyRight(group(kind).get()); }

int TZelvoAccountElement::ChangePassword(const QString& oldPassword, const QString& newPassword)
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return E_FAIL;
    int rows = 0;
    const QString sql = Format(
        QStringLiteral("update  Audit set Md5PassWrd=%1:s,ModifiedTime=getdate() Where IID=%0:s and Md5PassWrd=%2:s;"),
        {c->GuidToSQL(GetID()), c->StrToSQL(MD5Hex(newPassword)), c->StrToSQL(MD5Hex(oldPassword))});
    if (c->Execute(sql, rows) != S_OK) return E_FAIL;
    return rows > 0 ? 0 : 1;
}

int TZelvoAccountElement::SetPlainPassword(const QString& text)
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return E_FAIL;
    return c->ExecuteTrans(Format(QStringLiteral("update  Audit set PassWrd=%1:s Where IID=%0:s;"),
                                  {c->GuidToSQL(GetID()), c->StrToSQL(text)}));
}

bool TZelvoAccountElement::CheckPasswordAge(QString& text)
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return false;
    const Variant days = c->QueryValue(Format(
        QStringLiteral("select DateDiff(d,ModifiedTime,getdate()) from Audit where IID=%0:s "), {c->GuidToSQL(GetID())}));
    if (days.isNull() || days.isEmpty() || days.toInt() < 91) return false;
    text = Format(QStringLiteral("已%d天未更改过登陆密码"), {days.toInt()});
    return true;
}
