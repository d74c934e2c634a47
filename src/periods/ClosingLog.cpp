/*
 * Shows the closed periods of P_Period as navigator folders and list rows. The manager reads the
 * years, newest first, and adds one folder for each, then a last one without a year. Each folder
 * turns its year into one date condition that its list and its count share, and makes a period
 * element of each row. A year of 0 stands for no restriction throughout.
 */
#include "periods/ClosingLog.h"

#include "core/DateRanges.h"
#include "core/Format.h"
#include "framework/opclass/ListColumns.h"

namespace {

// The closing log's node, the periods' right group.
constexpr TGUID kAllPeriodsID = TGUID::literal("{6F251A4C-3AE9-4B83-B7F1-997FFEB19E28}");
const QString kRecords = QStringLiteral("结帐记录");

}  // namespace

const TListColumnTable<TAdvPeriodElement>& TAdvPeriodElement::ListColumns()
{
    using P = TAdvPeriodElement;
    using namespace ListCell;
    static const TListColumnTable<P> table{
        {QStringLiteral("结帐月度"), Text, 0, [](P& p) { return Variant(p.GetMonthCaption()); }},
        {QStringLiteral("标题"), Text, 0, [](P& p) { return Variant(p.GetTitle()); }},
        {QStringLiteral("结帐日期"), DateTime, 0, [](P& p) { return Variant(p.GetEstablishTime()); }},
        {QStringLiteral("结帐人"), Text, 0, [](P& p) { return Variant(p.GetUserName()); }},
    };
    return table;
}

// The folder of every closing has a fixed ID; a year folder gets a new one each time it is made,
// so its GetHref() text differs after each LoadData().
TPeriodCollection::TPeriodCollection(int year) : m_year(year) { SetID(year ? TGUID::create() : kAllPeriodsID); }

QString TPeriodCollection::GetCaption()
{
    if (m_year) return Format(QStringLiteral("%d 年 %s "), {m_year, kRecords});
    return Format(QStringLiteral("%s   %s "), {QStringLiteral("所有"), kRecords});
}

QString TPeriodCollection::GetDescription()
{
    if (!m_year) return QStringLiteral("所有期末结帐日志");
    const TDateRange r = CalcDateRange();
    return Format(QStringLiteral("From %s To %s"), {FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.Begin),
                                                    FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.End)});
}

QString TPeriodCollection::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kPeriodRightsIID.toString(), GetID().toString()});
}

// Needs a year other than 0: GetDescription() and where() return before they get here for the
// folder of every closing.
TDateRange TPeriodCollection::CalcDateRange() { return GetYearRange(EncodeDate(m_year, 1, 1)); }

// Starts with a blank because both selects append it straight to the table name. Empty for year 0
// and also without a connection, which is what writes the range condition.
QString TPeriodCollection::where()
{
    if (!m_year) return {};
    const TDateRange r = CalcDateRange();
    ComPtr<ISqlDataConn> c = GetConnection();
    return c ? QStringLiteral(" where ") + c->BetweenSQL(QStringLiteral("YM"), r.Begin, r.End) : QString();
}

QString TPeriodCollection::GetListSQL()
{
    return QStringLiteral("select ") + PeriodColumns() + QStringLiteral(" From P_Period") + where() +
           QStringLiteral(" order by EstablishTime desc;");
}

QString TPeriodCollection::GetListCountSQL()
{
    return QStringLiteral("select Count(1)  From P_Period") + where() + QStringLiteral(";");
}

// The row is a plain list of values without names, so RowFields() has to match the order of
// PeriodColumns() in GetListSQL().
ComPtr<IInterface> TPeriodCollection::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TAdvPeriodElement> p(new TAdvPeriodElement);
    p->SetAccountBook(GetAccountBook().get());
    TPeriodElement::RowFields().SetAll(*p, row);
    return ComPtr<IInterface>(static_cast<IPeriodElement*>(p.get()));
}

TPeriodManager::TPeriodManager() { SetID(kPeriodRightsIID); }

int TPeriodManager::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<ISqlDataConn> c = book ? book->GetDataConn() : nullptr;
    QStringList years;
    if (c) c->QueryStrings(QStringLiteral("select Y From R_YearList_Period order by Y desc;"), years);
    for (const QString& y : years) {
        bool ok = false;
        const int year = y.toInt(&ok);
        // A failed toInt() gives 0, which would make a second folder of every closing.
        if (!ok) continue;
        ComPtr<TPeriodCollection> list(new TPeriodCollection(year));
        children->Add(list->Identity());
    }
    ComPtr<TPeriodCollection> all(new TPeriodCollection);
    children->Add(all->Identity());
    return 0;
}
