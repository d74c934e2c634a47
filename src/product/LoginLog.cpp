/*
 * Turns rows of the log-in table into list rows and offers them as fixed lists by period under one
 * navigator node. The node makes the lists; each list turns its period into a date range around
 * the book's business date, builds the select and count SQL from it, and makes one element per
 * fetched row. A row flagged as on line asks the server's session table for its state and end time
 * when its cells are read, so reading a cell can change the row.
 */
#include "product/LoginLog.h"

#include "core/Format.h"
#include "core/TextUtils.h"

namespace {

// Text that StringToGUID rejects with a standard exception gives the null GUID, so one malformed
// ID does not stop the rest of the row from being read.
TGUID loginGuidOf(const Variant& v)
{
    try {
        return StringToGUID(v.toString());
    } catch (const std::exception&) {
        return TGUID();
    }
}

// Milliseconds from a to b, as the calendar counts them.
qint64 millisecondsBetween(TDateTime a, TDateTime b) { return qint64(std::llround((b.value - a.value) * 86400000.0)); }

struct TPeriodList {
    const char* id;
    const char* caption;
    int period;
};
// The node shows the lists in this order. The period number selects the case in CalcDateRange; a
// negative one makes the SQL builders leave out the date condition.
const TPeriodList kLists[] = {
    {"{4BDFADBE-BBDC-4BDE-91B8-6B2052A5A523}", "本日登录日志", 0},
    {"{2D395868-8F37-4319-A835-BF966861CDAB}", "本周登录日志", 1},
    {"{C78FB280-8410-4104-889B-027E87EE47A7}", "本月登录日志", 2},
    {"{41A9F984-6C55-4D4B-9D91-750122D8A19C}", "上月登录日志", 3},
    {"{E9E827CE-A248-48C9-A3B2-C274AD895AD9}", "本年登录日志", 4},
    {"{8A05D158-C840-45C8-9ABD-9BC7CCC64CF3}", "去年登录日志", 5},
    {"{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}", "所有登录日志", -1},
};

}  // namespace

// --- a row ---------------------------------------------------------------------------------

const TRowFieldTable<TAdvzelvoLoginElement>& TAdvzelvoLoginElement::RowFields()
{
    using L = TAdvzelvoLoginElement;
    using V = const Variant&;
    // One table serves both the select list and the setters, and values are matched to fields by
    // position. A field added here is therefore fetched and stored without a change elsewhere in
    // the SQL.
    static const TRowFieldTable<L> fields{
        {QStringLiteral("IID"), [](L& l, V v) { l.SetID(loginGuidOf(v)); }},
        {QStringLiteral("EstablishTime"), [](L& l, V v) { l.m_establish = v.toDateTime(); }},
        {QStringLiteral("LastOnlineTime"), [](L& l, V v) { l.m_lastOnline = v.toDateTime(); }},
        {QStringLiteral("UserIID"), [](L& l, V v) { l.m_userIID = loginGuidOf(v); }},
        {QStringLiteral("UserName"), [](L& l, V v) { l.m_userName = v.toString(); }},
        {QStringLiteral("[Action]"), [](L& l, V v) { l.m_action = v.toString(); }},
        {QStringLiteral("Computer_IID"), [](L& l, V v) { l.m_computerIID = loginGuidOf(v); }},
        {QStringLiteral("ComputerCode"), [](L& l, V v) { l.m_computerCode = v.toString(); }},
        {QStringLiteral("Client"), [](L& l, V v) { l.m_client = v.toString(); }},
        {QStringLiteral("Online"), [](L& l, V v) { l.m_online = v.toBool(); }},
    };
    return fields;
}

const TListColumnTable<TAdvzelvoLoginElement>& TAdvzelvoLoginElement::ListColumns()
{
    using L = TAdvzelvoLoginElement;
    using namespace ListCell;
    static const TListColumnTable<L> table{
        {QStringLiteral("用户名"), Text, 0, [](L& l) { return Variant(l.m_userName); }},
        {QStringLiteral("登录帐套"), Text, 1,
         [](L& l) {
             // A row without a book shows an empty cell here.
             ComPtr<IElement> e = query<IElement>(l.m_book);
             return Variant(e ? e->GetCaption() : QString());
         }},
        {QStringLiteral("登录时间"), Text, 0, [](L& l) { return Variant(l.m_establish); }},
        {QStringLiteral("在线时长(分)"), Number, 0, [](L& l) { return l.duration(60000); }},
        {QStringLiteral("在线时长(秒)"), Number, 1, [](L& l) { return l.duration(1000); }},
        {QStringLiteral("是否在线"), Check, 0, [](L& l) { return Variant(l.m_online && l.IsOnline()); }},
        {QStringLiteral("登录日期"), Text, 0, [](L& l) { return Variant(DateOf(l.m_establish)); }},
        {QStringLiteral("计算机"), Text, 0, [](L& l) { return Variant(l.m_computerCode); }},
        {QStringLiteral("客户端信息"), Text, 0, [](L& l) { return Variant(l.m_client); }},
        {QStringLiteral("备注"), Text, 0, [](L& l) { return Variant(l.m_action); }},
    };
    return table;
}

// Gives the time from log-in to the last known activity in whole units of unitMs, dropping the
// remainder.
Variant TAdvzelvoLoginElement::duration(qint64 unitMs)
{
    // Has to come before the test and the subtraction: for a row still on line it moves
    // m_lastOnline to the session's latest activity.
    RefreshEnd();
    // A log-out row has no end: its duration is empty, not the time since
    // the zero date.
    if (m_lastOnline.value == 0) return Variant(QString());
    // With 150000 ms between the two times, a unit of 60000 gives 2 and a unit of 1000 gives 150.
    return Variant(qint64(millisecondsBetween(m_establish, m_lastOnline) / unitMs));
}

ComPtr<ISqlDataConn> TAdvzelvoLoginElement::conn() const
{
    return m_book ? m_book->GetDataConn() : nullptr;
}

bool TAdvzelvoLoginElement::IsOnline()
{
    // A row already off line is answered without asking the server.
    if (!m_online) return false;
    return SmartBuff()->GetBooleanMaxAge(kRefreshAge, &TAdvzelvoLoginElement::queryOnline, this);
}

// Finds the session by its context_info, which is compared with the row's ID. A missing connection
// or a failed query counts as off line, but m_online is left as it is.
bool TAdvzelvoLoginElement::queryOnline()
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return false;
    Variant sessions;
    if (c->TryQueryValue(Format(QStringLiteral("SELECT Count(1)  FROM master.dbo.sysprocesses WHERE "
                                               "cast(context_info as uniqueidentifier)=%0:s"),
                                {c->GuidToSQL(GetID())}),
                         sessions) < 0)
        return false;
    // Exactly one matching session counts as on line; 0 or 2 give false.
    return sessions.isNumeric() && sessions.toInt64() == 1;
}

// The cached Boolean is ignored here; what matters is what queryLastBatch does to m_lastOnline and
// m_online when it runs.
void TAdvzelvoLoginElement::RefreshEnd()
{
    if (!m_online) return;
    SmartBuff()->GetBooleanMaxAge(kRefreshAge, &TAdvzelvoLoginElement::queryLastBatch, this);
}

// Failure and absence are kept apart: without a connection or after a failed query the row stays
// unchanged and can be asked again later.
bool TAdvzelvoLoginElement::queryLastBatch()
{
    ComPtr<ISqlDataConn> c = conn();
    if (!c) return false;
    Variant last;
    if (c->TryQueryValue(Format(QStringLiteral("SELECT last_batch  FROM master.dbo.sysprocesses WHERE "
                                               "cast(context_info as uniqueidentifier)=%0:s"),
                                {c->GuidToSQL(GetID())}),
                         last) < 0)
        return false;
    // No last activity means that the session is gone. Clearing m_online ends further queries for
    // this row, and m_lastOnline keeps its last value as the end time.
    if (last.isNull() || last.isEmpty()) {
        m_online = false;
        return false;
    }
    m_lastOnline = last.toDateTime();
    return true;
}

// --- the lists -----------------------------------------------------------------------------

TzelvoLoginCollection::TzelvoLoginCollection(const TGUID& id, const QString& caption, int period)
    : m_caption(caption), m_period(period)
{
    SetID(id);
}

QString TzelvoLoginCollection::GetDescription()
{
    if (m_period < 0) return m_caption;
    const TDateRange r = CalcDateRange();
    return Format(QStringLiteral("From %s To %s"), {DateToStr(r.Begin), DateToStr(r.End)});
}

QString TzelvoLoginCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kZelvoLoginManagerID.toString(), GetID().toString()});
}

TDateRange TzelvoLoginCollection::CalcDateRange()
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    // Without a book the ranges are built around today's date instead.
    const TDateTime d = book ? book->GetBusinessDate() : DateOf(Now());
    switch (m_period) {
    case 0: return GetDayRange(d);
    case 1: return GetWeekRange(d);
    case 2: return GetMonthRange(d);
    // The day before the first of the month lies in the month before.
    case 3: return GetMonthRange(TDateTime(GetMonthRange(d).Begin.value - 1));
    case 4: return GetYearRange(d);
    // The same step back by one day: for a date in 2023 the year begins on 1 January 2023, the day
    // before is 31 December 2022, and its year range is all of 2022.
    case 5: return GetYearRange(TDateTime(GetYearRange(d).Begin.value - 1));
    // A negative period also ends up here and gets a single day, so callers test for it before
    // they use the range.
    default: return GetDayRange(d);
    }
}

QString TzelvoLoginCollection::condition()
{
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<ISqlDataConn> c = book ? book->GetDataConn() : nullptr;
    const TDateRange r = CalcDateRange();
    // Without a connection the condition matches no row, which keeps the SQL valid and the list
    // empty.
    return c ? c->BetweenSQL(QStringLiteral("EstablishTime"), r.Begin, r.End) : QStringLiteral("1=0");
}

QString TzelvoLoginCollection::GetListSQL()
{
    const QString fields = TAdvzelvoLoginElement::RowFields().SelectList();
    if (m_period < 0) return Format(QStringLiteral("select %0:s From LLoginLog order by EstablishTime desc;"), {fields});
    return Format(QStringLiteral("select %0:s From LLoginLog where %1:s order by EstablishTime desc;"),
                  {fields, condition()});
}

// Uses the same condition as GetListSQL, so that the count agrees with the rows listed; a change
// to one filter belongs in both.
QString TzelvoLoginCollection::GetListCountSQL()
{
    if (m_period < 0) return QStringLiteral("select Count(1)  From LLoginLog;");
    return Format(QStringLiteral("select Count(1)  From LLoginLog where %0:s;"), {condition()});
}

// The row's values must be in the order of RowFields()' select list, as GetListSQL asks for them.
ComPtr<IInterface> TzelvoLoginCollection::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TAdvzelvoLoginElement> item(new TAdvzelvoLoginElement);
    item->SetAccountBook(GetAccountBook().get());
    TAdvzelvoLoginElement::RowFields().SetAll(*item, row);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(item.get()));
}

// --- the node ------------------------------------------------------------------------------

TzelvoLoginManager::TzelvoLoginManager() { SetID(kZelvoLoginManagerID); }

int TzelvoLoginManager::LoadData()
{
    ComPtr<IInterfaceList> items = GetItems();
    // Emptying the list first keeps a second load from adding every period again.
    items->Clear();
    for (const TPeriodList& l : kLists) {
        ComPtr<TzelvoLoginCollection> list(
            new TzelvoLoginCollection(StringToGUID(QLatin1String(l.id)), QString::fromUtf8(l.caption), l.period));
        items->Add(static_cast<ISqlReadAbleCollection*>(list.get()));
    }
    return 0;
}

// On unbinding, the lists are released before the node itself; items without IAccountBookSyntax
// are skipped. Binding to a book goes straight to the base class.
void TzelvoLoginManager::SetAccountBook(ISqlAccountBookElement* book)
{
    if (!book) {
        ComPtr<IInterfaceList> items = GetItems();
        for (int i = 0; i < items->Count(); ++i)
            if (ComPtr<IAccountBookSyntax> list = query<IAccountBookSyntax>(items->Get(i))) list->SetAccountBook(nullptr);
    }
    TDBSimpleFolder::SetAccountBook(book);
}
