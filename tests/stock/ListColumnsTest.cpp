// One table over the lists that are not kinds: every list class the program
// registers and the lists the book makes itself (stock, logs, accounts,
// closings), on a fresh book on both engines. Each opens; the fields its
// rows read by name are in its statement's result; a column behind a right
// shows "***" to a user without it, and the figure to a user with it. A list
// class registered later is opened here without a line of this file
// changing.

#include <functional>

#include "core/CellValues.h"
#include "core/Format.h"
#include "interfaces/KindCatalogue.h"
#include "periods/ClosingLog.h"
#include "product/LoginLog.h"
#include "product/Periods.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoAccountList.h"
#include "product/ZelvoLookups.h"
#include "stock/PeriodReports.h"
#include "stock/StockReport.h"
#include "StockFigures.h"

namespace ListColumnsTestFile {

namespace {

using namespace stockfixture;

const TGUID kCust = TGUID::literal("{C5000000-0000-4000-8000-000000000001}");

class ListColumns;

struct TListCase {
    // The registered class (made with the fixture's ware, counterpart, store
    // room and closed month), or the list the book makes (Make).
    QString Name;
    std::function<ComPtr<IInterface>(ListColumns& t)> Make{};
    // The fields the rows read by name from the list's statement; null: the
    // rows are read otherwise.
    std::function<QStringList()> Fields{};
    // The columns a user without the price rights sees masked.
    QStringList Masked{};
    // The columns masked on some rows only: the business report conceals a
    // line's amount by the line (a stock line's cost to a user without the
    // cost right; the receivables stay with their report right).
    QStringList MaskedByRow{};
};

QStringList split(const QString& selectList) { return selectList.split(QLatin1Char(',')); }

class ListColumns : public StockBook {
public:
    template <class List>
    ComPtr<IInterface> bound(List* list)
    {
        ComPtr<List> keep(list);
        keep->SetAccountBook(book.get());
        return ComPtr<IInterface>(keep->Identity());
    }
    ComPtr<IPeriodElement> month;

protected:
    void SetUp() override
    {
        StockBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        exec(Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName,Phone) values (%s,%s,'K1','王五','5550');"),
                    {g(kCust), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'G1','配件厂');"),
                    {g(kProvider), g(TGUID())}));
        month = closePeriod(EncodeDate(2026, 11, 1), EncodeDateTime(2026, 12, 1, 9, 0, 0, 0));
        ASSERT_TRUE(month);
    }

    ComPtr<IInterface> make(const TListCase& c)
    {
        if (c.Make) return c.Make(*this);
        return registered(c.Name);
    }
    ComPtr<IInterface> registered(const QString& name)
    {
        TZelvoListArgs args;
        args.Ware = zelvo->GetWare(kPlug);
        args.Organ = name.contains(QLatin1String("Provider")) ? ComPtr<IInterface>(zelvo->GetProvider(kProvider))
                                                             : ComPtr<IInterface>(zelvo->GetCust(kCust));
        args.StoreRoom = zelvo->GetStoreRoomElement(kNorthRoom);
        args.Period = month;
        args.StoreRoomFilter = QStringLiteral("1=1");
        ComPtr<IInterface> list = MakeZelvoList(name, args);
        if (ComPtr<IAccountBookSyntax> b = query<IAccountBookSyntax>(list)) b->SetAccountBook(book.get());
        return list;
    }

    // The names of the first row's fields of the statement (brackets and
    // case aside); none when it gives no row.
    QStringList resultNames(const QString& sql)
    {
        QStringList names;
        // 1: the statement ran and gave no row.
        const HRESULT r = conn->ReadFirstRowResult(sql, [&names](const TFields& f) {
            for (int i = 0; i < f.count(); ++i) names << f.name(i).toLower();
            return true;
        });
        EXPECT_TRUE(r == S_OK || r == 1) << sql.toStdString();
        return names;
    }

    static int columnOf(IPriorityListItem* row, const QString& caption)
    {
        for (int c = 0; c < row->GetColumnCount(); ++c)
            if (row->GetColumnCaption(c) == caption) return c;
        return -1;
    }

    // The user of the test holds the stock and report rights but no price right.
    void withoutPriceRights()
    {
        user->allRights = false;
        user->rights = {{stock::kStockRightsIID, 0}, {stock::kStockRightsIID, 1}, {KindID(TKind::Reports), 0},
                        {KindID(TKind::Reports), 1}, {kPeriodRightsIID, 0}};
    }
};
ZELVO_ON_BOTH_ENGINES(ListColumns);

const QStringList kWareOwnPrices{QStringLiteral("参考进价"), QStringLiteral("合计(参考进价)"), QStringLiteral("参考销价"),
                                 QStringLiteral("合计(参考销价)")};

const QList<TListCase>& cases()
{
    static const QList<TListCase> all{
        {QStringLiteral("TStoreRoomStoreWare"), {}, [] { return TStoreWareRow::RowFields().Names(); },
         QStringList{QStringLiteral("成本价"), QStringLiteral("成本合计")} + kWareOwnPrices},
        {QStringLiteral("TAllPeriodStoreWare"), {}, [] { return TPeriodStoreWareRow::RowFields().Names(); },
         {QStringLiteral("成本价"), QStringLiteral("成本合计")}},
        // A store room's period costs stay empty rather than masked.
        {QStringLiteral("TStoreRoomPeriodStoreWare"), {}, [] { return TPeriodStoreWareRow::RowFields().Names(); }},
        {QStringLiteral("TC_AWareCollection"), {}, [] { return TC_AWareElement::RowFields().Names(); },
         {QStringLiteral("当期成本"), QStringLiteral("单价"), QStringLiteral("金额")}},
        {QStringLiteral("TC_AWare_ByStoreRoomCollection"), {}, [] { return TC_AWareElement::RowFields().Names(); },
         {QStringLiteral("当期成本"), QStringLiteral("单价"), QStringLiteral("金额")}},
        {QStringLiteral("TC_AOutWareCollection"), {}, [] { return TC_AWareElement::RowFields().Names(); },
         {QStringLiteral("当期成本"), QStringLiteral("单价"), QStringLiteral("金额")}},
        {QStringLiteral("TWareDistributionCollection"), {}, {}, {QStringLiteral("库存成本"), QStringLiteral("成本合计")}},
        {QStringLiteral("TPriceguideCollection"), {}, {}, {QStringLiteral("金额")}},
        {QStringLiteral("TPeriodRpt"), {}, [] { return TPeriodRptElement::RowFields().Names(); }, {},
         {QStringLiteral("     金额      ")}},
        {QStringLiteral("TCustCACollection")},
        {QStringLiteral("TProviderCACollection")},
        {QStringLiteral("TAllStoreWare"), [](ListColumns& t) { return t.bound(new TAllStoreWare); },
         [] { return TStoreWareRow::RowFields().Names(); },
         QStringList{QStringLiteral("成本价"), QStringLiteral("成本合计"), QStringLiteral("最近进价"),
                     QStringLiteral("合计(最近进价)")} +
             kWareOwnPrices},
        {QStringLiteral("TPLWareCollection"), [](ListColumns& t) { return t.bound(new TPLWareCollection); },
         [] { return TInitWareElement::RowFields().Names(); }},
        // The opening stock has no month.
        {QStringLiteral("TInitStockCollection"), [](ListColumns& t) { return t.bound(new TInitStockCollection); },
         [] { return TInitWareElement::RowFields().Names().mid(0, 8); }},
        {QStringLiteral("TPeriodStockInperPriceInCorrectList"),
         [](ListColumns& t) { return t.bound(new TPeriodStockInperPriceInCorrectList(t.month.get())); },
         [] { return TStockInperPriceInCorrectPeriodWareRow::RowFields().Names(); }},
        {QStringLiteral("TPeriodCollection"), [](ListColumns& t) { return t.bound(new TPeriodCollection); },
         [] { return split(PeriodColumns()); }},
        {QStringLiteral("TzelvoLoginCollection"),
         [](ListColumns& t) { return t.bound(new TzelvoLoginCollection(TGUID::create(), QStringLiteral("所有登录日志"), -1)); },
         [] { return TAdvzelvoLoginElement::RowFields().Names(); }},
        {QStringLiteral("TAllZelvoAccount"), [](ListColumns& t) { return t.bound(new TAllZelvoAccount); },
         [] { return split(ZelvoAccountColumns()); }},
    };
    return all;
}

}  // namespace

// Every list class the program registers opens on the book with a caption
// for each of its columns; the table above names registered classes only.
TEST_P(ListColumns, EveryRegisteredListOpensWithACaptionForEachColumn)
{
    const QStringList names = ZelvoListClasses();
    ASSERT_FALSE(names.isEmpty());
    for (const TListCase& c : cases())
        if (!c.Make) {
            EXPECT_TRUE(names.contains(c.Name)) << c.Name.toStdString();
        }
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const ComPtr<IInterface> list = registered(name);
        ASSERT_TRUE(list);
        for (const ComPtr<IPriorityListItem>& row : rowsOf(list.get())) {
            ASSERT_TRUE(row);
            ASSERT_GT(row->GetColumnCount(), 0);
            for (int column = 0; column < row->GetColumnCount(); ++column)
                EXPECT_FALSE(row->GetColumnCaption(column).trimmed().isEmpty()) << column;
        }
    }
}

// The fields a list's rows read by name are in its statement's result, on
// both engines, and the lists of this book's figures have rows to show.
TEST_P(ListColumns, TheStatementOfEachListGivesTheFieldsItsRowsRead)
{
    for (const TListCase& c : cases()) {
        SCOPED_TRACE(c.Name.toStdString());
        const ComPtr<IInterface> list = make(c);
        ASSERT_TRUE(list);
        const auto rows = rowsOf(list.get());
        if (!c.Fields) continue;
        QString sql;
        if (ComPtr<ISqlReadAbleCollection> r = query<ISqlReadAbleCollection>(list)) sql = r->GetListSQL();
        else if (ComPtr<ISqlCollection> s = query<ISqlCollection>(list)) sql = s->GetListSQL();
        ASSERT_FALSE(sql.isEmpty());
        const QStringList result = resultNames(sql);
        if (result.isEmpty()) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        for (QString field : c.Fields()) {
            field.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            EXPECT_TRUE(result.contains(field.toLower())) << field.toStdString() << " not in " << sql.toStdString();
        }
    }
}

// A column behind a right shows "***" on every row to a user without the
// right, in every output that formats cells, and its figure to a user with
// it; no other column of these lists is masked.
TEST_P(ListColumns, AColumnBehindARightShowsStarsToAUserWithoutIt)
{
    withoutPriceRights();
    for (const TListCase& c : cases()) {
        SCOPED_TRACE(c.Name.toStdString());
        const auto rows = rowsOf(make(c).get());
        if (!c.Masked.isEmpty()) {
            ASSERT_FALSE(rows.isEmpty());
        }
        for (const ComPtr<IPriorityListItem>& row : rows) {
            for (const QString& caption : c.Masked) {
                const int column = columnOf(row.get(), caption);
                ASSERT_GE(column, 0) << caption.toStdString();
                const quint32 flags = row->GetColumnFlags(column);
                EXPECT_TRUE(flags & CellFlags::Concealed) << caption.toStdString();
                EXPECT_EQ(FormatCellValue(flags, row->GetColumnValue(column)), QStringLiteral("***"))
                    << caption.toStdString();
            }
            for (int column = 0; column < row->GetColumnCount(); ++column) {
                if (!(row->GetColumnFlags(column) & CellFlags::Concealed)) continue;
                EXPECT_TRUE(c.Masked.contains(row->GetColumnCaption(column)) ||
                            c.MaskedByRow.contains(row->GetColumnCaption(column)))
                    << row->GetColumnCaption(column).toStdString() << " is masked";
            }
        }
    }
    user->allRights = true;
    for (const TListCase& c : cases()) {
        SCOPED_TRACE(c.Name.toStdString());
        for (const ComPtr<IPriorityListItem>& row : rowsOf(make(c).get()))
            for (const QString& caption : c.Masked) {
                const int column = columnOf(row.get(), caption);
                EXPECT_FALSE(row->GetColumnFlags(column) & CellFlags::Concealed) << caption.toStdString();
                EXPECT_NE(FormatCellValue(row->GetColumnFlags(column), row->GetColumnValue(column)), QStringLiteral("***"));
            }
    }
}

}  // namespace ListColumnsTestFile
