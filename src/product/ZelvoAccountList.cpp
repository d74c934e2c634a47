#include "product/ZelvoAccountList.h"

#include "core/Format.h"
#include "core/MD5.h"

namespace {
constexpr quint32 kAccountText = 0x10000000;
constexpr quint32 kAccountCheck = 0x01000000;
constexpr quint32 kAccountDate = 0x80000000;
constexpr quint32 kAccountRight = 0x00000100;
constexpr quint32 kAccountGrey = 0x00000400;

const char* const kAccountCaptions[10] = {"用户名",   "使用者姓名",   "使用者部门", "是否在线", "空密码",
                                   "密码验证强度", "最后在线时间", "累计在线时长", "建立日期", "修改日期"};
constexpr quint32 kAccountFlags[10] = {kAccountText, kAccountText, kAccountText, kAccountCheck, kAccountCheck, kAccountText, kAccountDate, kAccountText | kAccountRight, kAccountDate, kAccountDate};
}  // namespace

// --- the row ------------------------------------------------------------------------------

QString TAdvZelvoAccountElement::GetColumnCaption(int column)
{
    return column >= 0 && column < 10 ? QString::fromUtf8(kAccountCaptions[column]) : QString();
}

quint32 TAdvZelvoAccountElement::GetColumnFlags(int column)
{
    if (column < 0 || column >= 10) return 0;
    return kAccountFlags[column] | (m_status == -1 ? kAccountGrey : 0);
}

Variant TAdvZelvoAccountElement::GetColumnValue(int column)
{
    switch (column) {
    case 0: return Variant(m_userName);
    case 1: return Variant(GetDisplayName());
    case 2: {
        ComPtr<ILinkManElement> man = LinkMan();
        ComPtr<IOrganElement> organ = man ? man->GetOrgan() : nullptr;
        return Variant(organ ? organ->GetOrganName() : QString());
    }
    case 3: return Variant(SmartBuff()->GetBoolean(&TAdvZelvoAccountElement::computeOnline, this));
    case 4: return Variant(m_md5PassWrd == MD5Hex(QString()));
    case 5:
        switch (m_verfyStyle) {
        case 0: return Variant(QStringLiteral("低"));
        case 1: return Variant(QStringLiteral("中"));
        case 2: return Variant(QStringLiteral("高"));
        default: return Variant(QString());
        }
    case 6: return Variant(m_lastOnLineTime);
    case 7: return Variant(OnlineTimeText(SmartBuff()->GetInteger(&TAdvZelvoAccountElement::computeMinutes, this)));
    case 8: return Variant(m_establishTime);
    case 9: return Variant(m_modifiedTime);
    default: return Variant();
    }
}

QString TAdvZelvoAccountElement::OnlineTimeText(int minutes)
{
    if (minutes < 60) return Format(QStringLiteral("%-2d分钟"), {minutes});
    return Format(QStringLiteral("%-2d小时%2d分钟"), {minutes / 60, minutes % 60});
}

bool TAdvZelvoAccountElement::IsOnline() { return computeOnline(); }

int TAdvZelvoAccountElement::GetOnlineMinutes() { return computeMinutes(); }

bool TAdvZelvoAccountElement::computeOnline()
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return false;
    Variant row;
    if (c->TryQueryValue(Format(QStringLiteral("select top 1 IID From LLoginLog where  UserIID=%0:s and OnLine=%1:s and "
                                               "(EstablishTime>DATEADD(day,-1,getdate())) order by EstablishTime desc"),
                                {c->GuidToSQL(GetID()), c->BoolToSQL(true)}),
                         row) != S_OK ||
        row.isNull() || row.isEmpty())
        return false;
    Variant sessions;
    TGUID login;
    try {
        login = StringToGUID(row.toString());
    } catch (const std::exception&) {
        return false;
    }
    if (c->TryQueryValue(Format(QStringLiteral("SELECT Count(1)  FROM master.dbo.sysprocesses WHERE "
                                               "cast(context_info as uniqueidentifier)=%0:s"),
                                {c->GuidToSQL(login)}),
                         sessions) < 0)
        return false;
    return sessions.isNumeric() && sessions.toInt64() == 1;
}

int TAdvZelvoAccountElement::computeMinutes()
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return 0;
    Variant v;
    if (c->TryQueryValue(Format(QStringLiteral("Select Sum(DATEDIFF(mi,EstablishTime,LastOnlineTime)) From LLoginLog "
                                               "where UserIID=%0:s"),
                                {c->GuidToSQL(GetID())}),
                         v) < 0)
        return 0;
    return v.isNumeric() ? int(v.toInt64()) : 0;
}

// --- the lists ----------------------------------------------------------------------------

ComPtr<IInterface> TZelvoAccountCollection::ItemFromRow(const QList<Variant>& row)
{
    if (row.isEmpty()) return nullptr;
    ComPtr<TAdvZelvoAccountElement> account(new TAdvZelvoAccountElement);
    try {
        account->SetID(StringToGUID(row[0].toString()));
    } catch (const std::exception&) {
        return nullptr;
    }
    account->SetAccountBook(GetAccountBook().get());
    for (int i = 1; i < row.size(); ++i) account->SetFieldValue(i, row[i]);
    account->SqlOp()->SetSynchronized(1);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(account.get()));
}

QString TZelvoAccountCollection::GetListSQL()
{
    return Format(QStringLiteral("select  %s From Audit where Status in (%d,%d) order by EstablishTime asc;"),
                  {ZelvoAccountColumns(), 0, -1});
}

ComPtr<IInterface> TZelvoAccountCollection::FindItem(const TGUID& id)
{
    if (ComPtr<IInterface> read = TDBCollection::FindItem(id)) return read;
    if (id.isNull()) return nullptr;
    ComPtr<TAdvZelvoAccountElement> account(new TAdvZelvoAccountElement);
    account->SetID(id);
    account->SetAccountBook(GetAccountBook().get());
    // "No such account" and "could not read it" both give nothing here: an
    // account that was not read is never handed out.
    if (account->Load() != 0) return nullptr;
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(account.get()));
}

ComPtr<IInterface> TZelvoAccountCollection::NewItem()
{
    ComPtr<TAdvZelvoAccountElement> account(new TAdvZelvoAccountElement);
    account->SetAccountBook(GetAccountBook().get());
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(account.get()));
}

TAllZelvoAccount::TAllZelvoAccount() { SetID(kAllZelvoAccountID); }
