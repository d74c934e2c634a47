/*
 * Presents the user accounts as list rows and reads them from the database.
 * TZelvoAccountCollection supplies the list statement and turns each result row into a
 * TAdvZelvoAccountElement, whose column table then yields the cell values. Most cells come from
 * loaded fields, but the on-line state and the on-line minutes need queries of their own, so their
 * columns go through SmartBuff instead of calling the compute methods directly. An account gets
 * its book before it is filled or loaded.
 */
#include "product/ZelvoAccountList.h"

#include "core/Format.h"
#include "core/MD5.h"

// --- the row ------------------------------------------------------------------------------

const TListColumnTable<TAdvZelvoAccountElement>& TAdvZelvoAccountElement::ListColumns()
{
    using A = TAdvZelvoAccountElement;
    using namespace ListCell;
    // A function-local static, so the table is built on the first call and shared by all rows. The
    // lambdas therefore capture nothing and get the account as their argument.
    static const TListColumnTable<A> table(
        {{QStringLiteral("用户名"), Text, 0, [](A& a) { return Variant(a.m_userName); }},
         {QStringLiteral("使用者姓名"), Text, 0, [](A& a) { return Variant(a.GetDisplayName()); }},
         {QStringLiteral("使用者部门"), Text, 0,
          [](A& a) {
              // The department is reached through the account's contact. A missing contact or a
              // contact without an organisation gives an empty cell.
              ComPtr<ILinkManElement> man = a.LinkMan();
              ComPtr<IOrganElement> organ = man ? man->GetOrgan() : nullptr;
              return Variant(organ ? organ->GetOrganName() : QString());
          }},
         {QStringLiteral("是否在线"), Check, 0,
          [](A& a) { return Variant(a.SmartBuff()->GetBoolean(&A::computeOnline, &a)); }},
         {QStringLiteral("空密码"), Check, 0, [](A& a) { return Variant(a.m_md5PassWrd == MD5Hex(QString())); }},
         {QStringLiteral("密码验证强度"), Text, 0, [](A& a) { return Variant(a.strengthText()); }},
         {QStringLiteral("最后在线时间"), DateTime, 0, [](A& a) { return Variant(a.m_lastOnLineTime); }},
         {QStringLiteral("累计在线时长"), Text | Right, 1,
          [](A& a) { return Variant(OnlineTimeText(a.SmartBuff()->GetInteger(&A::computeMinutes, &a))); }},
         {QStringLiteral("建立日期"), DateTime, 0, [](A& a) { return Variant(a.m_establishTime); }},
         {QStringLiteral("修改日期"), DateTime, 0, [](A& a) { return Variant(a.m_modifiedTime); }}},
        // A disabled account's cells in grey.
        [](A& a) { return a.m_status == -1 ? Grey : 0u; });
    return table;
}

QString TAdvZelvoAccountElement::strengthText() const
{
    // A value outside 0 to 2 shows as an empty cell rather than as one of the three strengths.
    switch (m_verfyStyle) {
    case 0: return QStringLiteral("低");
    case 1: return QStringLiteral("中");
    case 2: return QStringLiteral("高");
    default: return QString();
    }
}

QString TAdvZelvoAccountElement::OnlineTimeText(int minutes)
{
    // 59 still takes the minutes form, 60 becomes 1 hour and 0 minutes, and 125 is split into 2
    // hours (125 / 60) and 5 minutes (125 % 60).
    if (minutes < 60) return Format(QStringLiteral("%-2d分钟"), {minutes});
    return Format(QStringLiteral("%-2d小时%2d分钟"), {minutes / 60, minutes % 60});
}

// Queries the database on each call. Only the list column goes through SmartBuff.
bool TAdvZelvoAccountElement::IsOnline() { return computeOnline(); }

int TAdvZelvoAccountElement::GetOnlineMinutes() { return computeMinutes(); }

bool TAdvZelvoAccountElement::computeOnline()
{
    // Two questions in turn: which log-in of the last 24 hours is the newest one still flagged on
    // line, and whether a server session belongs to it. Whatever cannot be answered counts as off
    // line.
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
    // The flag in LLoginLog alone does not prove a living session, so the log-in's IID must also
    // be found in the context_info of exactly one server process.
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
    // DATEDIFF(mi) counts the minute boundaries crossed, not full minutes: 10:00:59 to 10:01:00
    // adds 1. For an account without log-in rows Sum gives NULL, which ends as 0 below.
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
    // Column 0 must be the account's ID. Without a readable one the row gives no item.
    if (row.isEmpty()) return nullptr;
    ComPtr<TAdvZelvoAccountElement> account(new TAdvZelvoAccountElement);
    try {
        account->SetID(StringToGUID(row[0].toString()));
    } catch (const std::exception&) {
        return nullptr;
    }
    account->SetAccountBook(GetAccountBook().get());
    // Values are assigned by position, so the column order of ZelvoAccountColumns() has to agree
    // with the indexes SetFieldValue understands.
    for (int i = 1; i < row.size(); ++i) account->SetFieldValue(i, row[i]);
    // The fields have just come from the database, so the account is marked as synchronized.
    account->SqlOp()->SetSynchronized(1);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(account.get()));
}

QString TZelvoAccountCollection::GetListSQL()
{
    // The two numbers fill in as "Status in (0,-1)", so disabled accounts (-1) are listed as well.
    return Format(QStringLiteral("select  %s From Audit where Status in (%d,%d) order by EstablishTime asc;"),
                  {ZelvoAccountColumns(), 0, -1});
}

ComPtr<IInterface> TZelvoAccountCollection::FindItem(const TGUID& id)
{
    // Rows already read win, so the list's own object is handed out where there is one. Otherwise
    // a separate account is loaded, and it is not added to the list here.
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
    // Only the book is set. Unlike in ItemFromRow, the account is not marked as synchronized,
    // since no row stands behind it yet.
    ComPtr<TAdvZelvoAccountElement> account(new TAdvZelvoAccountElement);
    account->SetAccountBook(GetAccountBook().get());
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(account.get()));
}

TAllZelvoAccount::TAllZelvoAccount() { SetID(kAllZelvoAccountID); }
