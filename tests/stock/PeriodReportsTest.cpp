// The reports of closed months on both engines: March closed, April closed,
// undone, posted to and closed again. Every figure of the period stock
// lists, the cost correction list, the period receivables and payables and
// the business report is checked against the figures the test works out
// from its own movements, and every line of the business report against the
// list it opens.

#include <map>

#include "core/Format.h"
#include "data/DBCollection.h"
#include "periods/Closing.h"
#include "stock/PeriodReports.h"
#include "stock/Receivables.h"
#include "stock/StockFigures.h"

namespace PeriodReportsTestFile {

using namespace stockfixture;

namespace {

const TGUID kDeviant = TGUID::literal("{C2000000-0000-4000-8000-000000000003}");
const TGUID kCust = TGUID::literal("{C5000000-0000-4000-8000-000000000001}");

Currency money(double v) { return Currency::fromDouble(v); }

// The list a link cell opens; null for none.
ComPtr<IInterface> listOf(const Variant& title)
{
    return title.type() == VarType::Unknown ? title.toInterface() : nullptr;
}

struct Move {
    int month;
    TGUID ware, room;
    double amount, price;  // a negative inbound amount returns goods
    bool in;
};

// What a month's closing must write, worked out from the movements: the
// moving average over the month of the carried stock and the inbound rows.
struct Month {
    std::map<std::pair<QString, QString>, Currency> stock;  // (room, ware) -> quantity
    std::map<QString, Currency> price, inNum, inSum, priorNum, priorSum;
};

Month closeModel(const Month* prior, const QList<Move>& moves, int month)
{
    Month m;
    if (prior) m.stock = prior->stock;
    std::map<QString, bool> wares;
    if (prior) {
        for (const auto& [k, q] : prior->stock) {
            m.priorNum[k.second] += q;
            m.priorSum[k.second] += q * prior->price.at(k.second);
        }
        for (const auto& [w, p] : prior->price) wares[w] = true;
    }
    for (const Move& mv : moves) {
        if (mv.month != month) continue;
        const QString ware = mv.ware.toString(), room = mv.room.toString();
        wares[ware] = true;
        m.stock[{room, ware}] += mv.in ? money(mv.amount) : -money(mv.amount);
        if (mv.in) {
            m.inNum[ware] += money(mv.amount);
            m.inSum[ware] += money(mv.amount) * money(mv.price);
        }
    }
    for (const auto& [w, _] : wares) {
        const Currency n = m.priorNum[w] + m.inNum[w];
        m.price[w] = n != Currency() ? (m.priorSum[w] + m.inSum[w]) / n : prior && prior->price.count(w) ? prior->price.at(w) : Currency();
    }
    for (auto it = m.stock.begin(); it != m.stock.end();) it = it->second == Currency() ? m.stock.erase(it) : std::next(it);
    return m;
}

// The period-end stock value of a month: per ware over every room, or of one room.
Currency stockValue(const Month& m, const QString& room = QString())
{
    std::map<QString, Currency> byWare;
    for (const auto& [k, q] : m.stock)
        if (room.isEmpty() || k.first == room) byWare[k.second] += q;
    Currency total;
    for (const auto& [w, q] : byWare) total += q * m.price.at(w);
    return total;
}

class PeriodReports : public StockBook {
protected:
    void SetUp() override
    {
        // The book with its two rooms and two wares; none of its November
        // movements (every row here is written by the test).
        StockBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        exec(QStringLiteral("delete from RWareIn"));
        exec(QStringLiteral("delete from RWareOut"));
        exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName) "
                                   "values (%s,%s,3,'PD-03','垫片','片');"),
                    {g(kDeviant), g(TGUID())}));
        exec(Format(QStringLiteral("insert into ECust(IID,PathIID,SerialCode,CustName,Phone) values (%s,%s,'K1','王五','5550');"),
                    {g(kCust), g(TGUID())}));
        exec(Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'G1','配件厂');"),
                    {g(kProvider), g(TGUID())}));
    }

    void move(const Move& m)
    {
        moves << m;
        exec(Format(QStringLiteral("insert into %s(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                   "CatalogIID,VrDate,VIID,VTypeIID,VDiscount) values (%s,%s,%s,%s,%s,%s,0,%s,%s,%s,%s,0)"),
                    {m.in ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut"), g(TGUID::create()), g(m.ware),
                     QString::number(m.amount), QString::number(m.price), g(m.room), g(kProvider),
                     g(m.in ? movement::kCreditPurchase : movement::kCreditSale),
                     conn->DateTimeToSQL(EncodeDate(2011, m.month, 10)), g(TGUID::create()), g(TGUID::create())}));
    }
    // A sale or purchase on account, or a receipt.
    void voucher(const char* table, const char* counterpart, const TGUID& who, double amount, int month,
                 const TGUID& kind)
    {
        exec(Format(QStringLiteral("insert into %s(IID,Status,VrDate,%s,WareAmount,CatalogIID) values (%s,0,%s,%s,%s,%s)"),
                    {QString::fromLatin1(table), QString::fromLatin1(counterpart), g(TGUID::create()),
                     conn->DateTimeToSQL(EncodeDate(2011, month, 12)), g(who), QString::number(amount), g(kind)}));
    }
    void receipt(double amount, int month)
    {
        exec(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,Cust_IID,Amount) "
                                   "values (%s,0,'R',%s,%s,%s)"),
                    {g(TGUID::create()), conn->DateTimeToSQL(EncodeDate(2011, month, 20)), g(kCust),
                     QString::number(amount)}));
    }
    ComPtr<IPeriodElement> close(int month)
    {
        return closePeriod(EncodeDate(2011, month, 1), EncodeDateTime(2011, month + 1, 11, 0, 0, ++closings, 0));
    }

    // A list made by the book's look-up or the report, read.
    template <class List>
    ComPtr<IInterface> bound(List* list)
    {
        ComPtr<List> keep(list);
        keep->SetAccountBook(book.get());
        return ComPtr<IInterface>(keep->Identity());
    }
    static Currency sumOf(const QList<ComPtr<IPriorityListItem>>& rows, int column)
    {
        Currency total;
        for (const auto& r : rows) total += r->GetColumnValue(column).toCurrency();
        return total;
    }

    // The period stock over every store room and per room, as the model has it.
    void checkStock(IPeriodElement* period, const Month& m)
    {
        const auto all = rowsOf(zelvo->GetPeriodStock(period).get());
        std::map<QString, Currency> byWare;
        for (const auto& [k, q] : m.stock) byWare[k.second] += q;
        QStringList expected, got;
        for (const auto& [w, q] : byWare) {
            const Currency p = m.price.at(w);
            expected << Format(QStringLiteral("%s %s %s %s"), {zelvo->GetWare(StringToGUID(w))->GetSerialCode(),
                                                               q.toString(), p.toString(), (q * p).toString()});
        }
        for (const auto& r : all)
            got << QStringList{cell(r.get(), 0), cell(r.get(), 9), cell(r.get(), 11), cell(r.get(), 12)}.join(' ');
        expected.sort();
        got.sort();
        EXPECT_EQ(got, expected);
        for (const TGUID& room : {kDefaultRoom, kNorthRoom}) {
            SCOPED_TRACE(room.toString().toStdString());
            const auto rows = rowsOf(zelvo->GetStoreRoomPeriodStock(period, zelvo->GetStoreRoomElement(room).get()).get());
            QStringList want, have;
            for (const auto& [k, q] : m.stock) {
                if (k.first != room.toString()) continue;
                const Currency p = m.price.at(k.second);
                want << Format(QStringLiteral("%s %s %s %s"), {zelvo->GetWare(StringToGUID(k.second))->GetSerialCode(),
                                                               q.toString(), p.toString(), (q * p).toString()});
            }
            for (const auto& r : rows)
                have << QStringList{cell(r.get(), 0), cell(r.get(), 9), cell(r.get(), 10), cell(r.get(), 11)}.join(' ');
            want.sort();
            have.sort();
            EXPECT_EQ(have, want);
        }
    }

    // The business report's lines (name and amount) and what each opens.
    QStringList reportLines(IPeriodElement* period)
    {
        QStringList out;
        for (const auto& r : rowsOf(bound(new TPeriodRpt(period)).get())) out << cell(r.get(), 0) + " " + cell(r.get(), 1);
        return out;
    }

    // Every line that opens a list: the list is of this period (or the
    // prior one for the opening stock) and its total is the line's amount.
    void checkDrillDown(IPeriodElement* period, const QString& priorCaption)
    {
        const auto lines = rowsOf(bound(new TPeriodRpt(period)).get());
        ASSERT_FALSE(lines.isEmpty());
        const QString month = period->GetMonthCaption();
        for (const auto& line : lines) {
            const QString name = cell(line.get(), 0);
            SCOPED_TRACE(name.toStdString());
            ComPtr<IRichListItem> rich = query<IRichListItem>(line);
            ASSERT_TRUE(rich);
            EXPECT_EQ(line->GetColumnFlags(1), ListCell::Money | ListCell::Link);
            // The store rooms' lines stand under the period-end stock.
            const bool room = cell(line.get(), 2) == QStringLiteral("库房期末成本");
            EXPECT_EQ(line->GetColumnFlags(0), room ? 0x10080000u : 0x10080001u);
            ComPtr<IInterface> list = listOf(rich->GetColumnTitle(1));
            const Currency amount = line->GetColumnValue(1).toCurrency();
            if (name == QStringLiteral("期初库存") && priorCaption.isEmpty()) {
                EXPECT_FALSE(list) << "the first period has no opening stock list";
                EXPECT_EQ(amount, Currency());
                continue;
            }
            ASSERT_TRUE(list);
            const QString caption = stock::Caption(list.get());
            const auto rows = rowsOf(list.get());
            Currency total;
            for (const auto& r : rows)
                if (ComPtr<ISumAble> s = query<ISumAble>(r)) total += s->GetSum();
            if (name == QStringLiteral("期初库存")) {
                EXPECT_EQ(caption, priorCaption + QStringLiteral(" 配件库存分布"));
            } else if (name == QStringLiteral("期末库存")) {
                EXPECT_EQ(caption, month + QStringLiteral(" 配件库存分布"));
            } else if (name == QStringLiteral("成本纠偏")) {
                EXPECT_EQ(caption, month + QStringLiteral(" 配件成本纠偏表"));
            } else if (name == QStringLiteral("应收账款")) {
                EXPECT_EQ(caption, QStringLiteral("客户应收账款分析 (%1)").arg(month));
                total = sumOf(rows, 8);
            } else if (name == QStringLiteral("应付账款")) {
                EXPECT_EQ(caption, QStringLiteral("供货商应付账款分析 (%1)").arg(month));
                total = sumOf(rows, 6);
            } else {
                EXPECT_EQ(caption, Format(QStringLiteral("%s %s配件库存"), {month, name}));
            }
            EXPECT_EQ(total, amount);
        }
    }

    QList<Move> moves;
    int closings = 0;
};

TEST_P(PeriodReports, TwoClosedMonthsWithAnUndoneClosingBetweenAgreeWithTheMovements)
{
    const QString d = kDefaultRoom.toString(), n = kNorthRoom.toString();
    // March: plugs into both rooms, filters into the north, three plugs
    // sold; the spacers bought and returned at another price (no quantity
    // left to carry their 10.00). Sold on account 300, 100 received; bought
    // on account 200.
    move({3, kPlug, kDefaultRoom, 10, 5, true});
    move({3, kPlug, kNorthRoom, 4, 6, true});
    move({3, kFilter, kNorthRoom, 7, 20, true});
    move({3, kPlug, kDefaultRoom, 3, 9, false});
    move({3, kDeviant, kDefaultRoom, 2, 10, true});
    move({3, kDeviant, kDefaultRoom, -2, 15, true});
    voucher("V_OutStoreRoom", "Cust_IID", kCust, 300, 3, movement::kCreditSale);
    voucher("V_InStoreRoom", "Provider_IID", kProvider, 200, 3, movement::kCreditPurchase);
    receipt(100, 3);
    const ComPtr<IPeriodElement> march = close(3);
    ASSERT_TRUE(march);
    const Month m3 = closeModel(nullptr, moves, 3);
    // Worked by hand too: 74 / 14 plugs = 5.2857; 11 plugs and 7 filters.
    EXPECT_EQ(stockValue(m3), money(11 * 5.2857 + 140));

    // April closed once, then undone: its report is gone with it.
    move({4, kPlug, kDefaultRoom, 6, 7, true});
    move({4, kFilter, kNorthRoom, 2, 30, false});
    voucher("V_OutStoreRoom", "Cust_IID", kCust, 50, 4, movement::kCreditSale);
    const ComPtr<IPeriodElement> undone = close(4);
    ASSERT_TRUE(undone);
    EXPECT_FALSE(reportLines(undone.get()).isEmpty());
    ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("Exec Pro_Cancel_Period")), S_OK);
    EXPECT_EQ(reportLines(undone.get()), QStringList());
    EXPECT_TRUE(rowsOf(zelvo->GetPeriodStock(undone.get()).get()).isEmpty());

    // More of April, closed again.
    move({4, kFilter, kDefaultRoom, 3, 22, true});
    receipt(80, 4);
    const ComPtr<IPeriodElement> april = close(4);
    ASSERT_TRUE(april);
    const Month m4 = closeModel(&m3, moves, 4);

    for (const auto& [period, m, prior] : {std::tuple{march.get(), &m3, (const Month*)nullptr},
                                          std::tuple{april.get(), &m4, &m3}}) {
        SCOPED_TRACE(period->GetMonthCaption().toStdString());
        checkStock(period, *m);

        // The business report: opening stock, period-end stock, the rooms
        // (north first: the store rooms' order), the deviation, what is
        // owed and what the book owes.
        Currency deviation;
        for (const auto& [w, sum] : m->inSum)
            if (m->inNum.at(w) + (m->priorNum.count(w) ? m->priorNum.at(w) : Currency()) == Currency())
                deviation += sum + (m->priorSum.count(w) ? m->priorSum.at(w) : Currency());
        const bool isMarch = period == march.get();
        const Currency owed = isMarch ? money(300 - 100) : money(300 - 100 + 50 - 80);
        QStringList expected{"期初库存 " + (prior ? stockValue(*prior) : Currency()).toString(),
                             "期末库存 " + stockValue(*m).toString(), "北库 " + stockValue(*m, n).toString(),
                             "默认库房 " + stockValue(*m, d).toString(), "成本纠偏 " + deviation.toString(),
                             "应收账款 " + owed.toString(), "应付账款 200"};
        EXPECT_EQ(reportLines(period), expected);
        checkDrillDown(period, prior ? march->GetMonthCaption() : QString());
    }
    EXPECT_EQ(stockValue(m4), money(17 * 5.8907 + 8 * 20.6));

    // The spacers' 10.00 of March: bought 2 at 10, returned 2 at 15.
    const auto corrections = rowsOf(bound(new TPeriodStockInperPriceInCorrectList(march.get())).get());
    ASSERT_EQ(corrections.size(), 1);
    EXPECT_EQ((QStringList{cell(corrections[0].get(), 0), cell(corrections[0].get(), 2), cell(corrections[0].get(), 8),
                           cell(corrections[0].get(), 11), cell(corrections[0].get(), 12)}),
              (QStringList{"PD-03", "垫片", "-10", "0", "-10"}));
    // In April the spacers carry nothing and bring nothing: no deviation.
    EXPECT_TRUE(rowsOf(bound(new TPeriodStockInperPriceInCorrectList(april.get())).get()).isEmpty());

    // April's receivables and payables: opening, the month's movements, closing.
    const auto owed = rowsOf(bound(new TBalanceList(PeriodReceivableSide(), april.get())).get());
    ASSERT_EQ(owed.size(), 1);
    QStringList cells;
    for (int c = 0; c < 10; ++c) cells << cell(owed[0].get(), c);
    EXPECT_EQ(cells, (QStringList{"王五", "5550", "", "200", "50", "80", "0", "0", "170", "2011年 4月"}));
    const auto owing = rowsOf(bound(new TBalanceList(PeriodPayableSide(), april.get())).get());
    ASSERT_EQ(owing.size(), 1);
    cells.clear();
    for (int c = 0; c < 8; ++c) cells << cell(owing[0].get(), c);
    EXPECT_EQ(cells, (QStringList{"配件厂", "", "", "200", "0", "0", "200", "2011年 4月"}));
    EXPECT_EQ(owing[0]->GetColumnOption(2), -1);
    // Opening a row opens the customer.
    EXPECT_EQ(stock::IdOf(query<IShortCutElement>(owed[0])->GetTarget().get()), kCust);

    // Opening a period of the closing log opens its report.
    ComPtr<IShortCutElement> shortcut = query<IShortCutElement>(april);
    ASSERT_TRUE(shortcut);
    ComPtr<IInterface> report = shortcut->GetTarget();
    EXPECT_EQ(stock::Caption(report.get()), QStringLiteral("2011年 4月 经营报表"));
    EXPECT_EQ(rowsOf(report.get()).size(), 7);
}

// Without the cost right the period costs are masked (every store room) or
// empty (one room), and so are the business report's stock amounts, which
// then open nothing; without the report rights the receivables and payables
// amounts are masked and open nothing, without the stock right no stock
// line opens a list.
TEST_P(PeriodReports, WhatAUserMayNotSeeStaysShut)
{
    move({3, kPlug, kNorthRoom, 4, 6, true});
    voucher("V_OutStoreRoom", "Cust_IID", kCust, 300, 3, movement::kCreditSale);
    const ComPtr<IPeriodElement> march = close(3);
    ASSERT_TRUE(march);
    user->allRights = false;
    user->rights = {{stock::kStockRightsIID, 0}, {kInPriceRightsIID, 3}};
    const auto all = rowsOf(zelvo->GetPeriodStock(march.get()).get());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0]->GetColumnFlags(11), ListCell::Masked);
    EXPECT_EQ(all[0]->GetColumnFlags(12), ListCell::Masked);
    EXPECT_EQ(cell(all[0].get(), 12), QString());
    EXPECT_EQ(cell(all[0].get(), 9), QStringLiteral("4"));
    const auto room =
        rowsOf(zelvo->GetStoreRoomPeriodStock(march.get(), zelvo->GetStoreRoomElement(kNorthRoom).get()).get());
    ASSERT_EQ(room.size(), 1);
    EXPECT_EQ(cell(room[0].get(), 10), QString());
    EXPECT_EQ(room[0]->GetColumnFlags(10), ListCell::Money);

    const auto lines = rowsOf(bound(new TPeriodRpt(march.get())).get());
    auto opens = [&](const QString& name) {
        for (const auto& l : lines)
            if (cell(l.get(), 0) == name) return bool(listOf(query<IRichListItem>(l)->GetColumnTitle(1)));
        ADD_FAILURE() << name.toStdString();
        return false;
    };
    // The lines' amounts, concealed where the list behind would not show
    // them: as the grid, the export and the print read them.
    auto amounts = [&] {
        QStringList shown;
        for (const auto& l : lines)
            shown << cell(l.get(), 0) + "=" + ((l->GetColumnFlags(1) & 0x02000000u) ? QStringLiteral("***") : cell(l.get(), 1));
        return shown;
    };
    const QStringList masked{"期初库存=***", "期末库存=***", "北库=***", "成本纠偏=***", "应收账款=***", "应付账款=***"};
    EXPECT_EQ(amounts(), masked) << "no cost right, no report right";
    // A concealed amount opens nothing.
    EXPECT_FALSE(opens(QStringLiteral("期末库存")));
    EXPECT_FALSE(opens(QStringLiteral("应收账款")));
    user->rights << std::make_pair(KindID(TKind::Reports), 0);
    EXPECT_TRUE(opens(QStringLiteral("应收账款")));
    EXPECT_FALSE(opens(QStringLiteral("应付账款")));
    EXPECT_EQ(amounts().filter(QStringLiteral("***")).size(), masked.size() - 1);
    EXPECT_TRUE(amounts().contains(QStringLiteral("应收账款=300"))) << amounts().join(' ').toStdString();
    user->rights << std::make_pair(kInPriceRightsIID, 2);
    EXPECT_EQ(amounts().filter(QStringLiteral("***")), QStringList{QStringLiteral("应付账款=***")});
    EXPECT_TRUE(opens(QStringLiteral("期末库存")));
    user->rights = {{KindID(TKind::Reports), 0}, {kInPriceRightsIID, 2}};
    EXPECT_FALSE(opens(QStringLiteral("期末库存")));
    EXPECT_FALSE(opens(QStringLiteral("成本纠偏")));
    EXPECT_TRUE(amounts().contains(QStringLiteral("期末库存=***"))) << "no stock right";
}

ZELVO_ON_BOTH_ENGINES(PeriodReports);

}  // namespace

}  // namespace PeriodReportsTestFile
