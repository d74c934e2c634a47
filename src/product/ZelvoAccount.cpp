#include "product/ZelvoAccount.h"

#include "app/AuthoritySet.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "core/TagText.h"
#include "data/Interfaces.h"

namespace {
const char* const kColumns =
    "IID,Status,Comments,EstablishTime,ModifiedTime,UserName,NikeName,LinkMan_IID,MD5PassWrd,BinPassWrd,VerfyStyle,"
    "AuthorityXML,ARangeSet,ARangeXML,LastChangePassTIme,LastOnLineTime";
}  // namespace

ComPtr<ISqlDataConn> TZelvoAccountElement::conn() const { return m_book ? m_book->GetDataConn() : nullptr; }

void TZelvoAccountElement::SetAccountBook(ISqlAccountBookElement* book)
{
    if (m_book.get() == book) return;
    m_book = book;
    m_groups.clear();
    if (m_book) m_book->CreateAuthorityElements(m_groups);
}

int TZelvoAccountElement::Load()
{
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(conn());
    if (!ado) return 1;
    const QString sql = Format(QStringLiteral("select top 1 %s From Audit where IID= %s;"),
                               {QString::fromLatin1(kColumns), ado->GuidToSQL(GetID())});
    const HRESULT r = ado->ReadFirstRowResult(sql, [this](const TFields& f) {
        auto text = [&](int i, QString& out) {
            const Variant v = f[i];
            if (!v.isNull()) out = v.toString();
        };
        auto time = [&](int i, TDateTime& out) {
            const Variant v = f[i];
            if (!v.isNull()) out = v.toDateTime();
        };
        if (!f[1].isNull()) m_status = f[1].toInt();
        text(2, m_comments);
        time(3, m_establishTime);
        time(4, m_modifiedTime);
        text(5, m_userName);
        text(6, m_nikeName);
        if (!f[7].isNull()) m_linkManIID = StringToGUID(f[7].toString());
        text(8, m_md5PassWrd);
        if (!f[10].isNull()) m_verfyStyle = f[10].toInt();
        text(11, m_authorityXML);
        if (!f[12].isNull()) m_aRangeSet = int32_t(f[12].toInt64());
        text(13, m_aRangeXML);
        time(14, m_lastChangePassTime);
        time(15, m_lastOnLineTime);
        return true;
    });
    if (r != S_OK) return 1;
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
