// The kept stock (RWareStock, RWareOpenIn) against the journal itself, on
// both engines: after each of a table of journal writes, made the way the
// program makes them, the stock views and the moving-average cost read from
// the kept tables equal the same figures summed from every journal row.

#include <cmath>

#include <QMap>

#include "data/opclass/SQLVoucherOP.h"
#include "stock/StockFigures.h"
#include "vouchers/goods/GoodsVoucher.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"

namespace KeptStockTestFile {

using namespace stockfixture;

namespace {

// The journal summed directly, as the views did before the kept tables.
const char* const kJournalByRoom =
    "select WareIID, StoreRoomIID, round(Sum(Amount), 4) from (select WareIID, StoreRoomIID, Amount from RWareIn "
    "union all select WareIID, StoreRoomIID, -Amount from RWareOut) J group by WareIID, StoreRoomIID "
    "having round(Sum(Amount), 4) <> 0";
// "union all" matters, because a plain union would merge an inbound and an outbound row that
// happen to be equal. The having clause repeats the rounding of the select: 0.1 + 0.2 - 0.3 leaves
// about 5.6e-17 in binary floating point, rounds to 0 at four places, and so gives no row rather
// than a tiny stock.
const char* const kJournalByWare =
    "select WareIID, round(Sum(Amount), 4) from (select WareIID, Amount from RWareIn "
    "union all select WareIID, -Amount from RWareOut) J group by WareIID having round(Sum(Amount), 4) <> 0";
// Open rows are those no period has claimed yet (PeriodIID NULL). The three figures stand in the
// order in which expectKeptIsTheJournal selects Lines, Amount and AmountValue, since the
// comparison goes by position.
const char* const kJournalOpenIn =
    "select WareIID, count(*), round(Sum(Amount), 4), Sum(Amount*PerPrice) from RWareIn where PeriodIID is NULL "
    "group by WareIID";
// Three sources feed one group per ware: the latest period's closing stock at its period price,
// that period's price alone with quantity 0, and the open inbound rows. 4 closed at 5 plus 2 open
// at 8 gives (20 + 16) / 6 = 6. When the quantity rounds to 0 there is nothing to divide by, so
// the closing price is taken; without one, the result is NULL. Before any closing, the first two
// sources give no rows.
const char* const kJournalAverage =
    "select WareIID, case when round(sum(Amount), 4) <> 0 then sum(AmountValue) / sum(Amount) else max(ClosedPrice) end "
    "from (select s.WareIID, s.Amount, s.Amount * s.PeriodPrice as AmountValue, null as ClosedPrice "
    "from P_WareStorage s, P_Period p where s.PeriodIID = p.IID and p.EstablishTime = (select max(EstablishTime) from P_Period) "
    "union all select w.WareIID, 0, 0, w.PeriodPrice from P_WarePrice w, P_Period p "
    "where w.PeriodIID = p.IID and p.EstablishTime = (select max(EstablishTime) from P_Period) "
    "union all select WareIID, Amount, Amount * PerPrice, null from RWareIn where PeriodIID is NULL) t group by WareIID";

// Quantity and price stay text all the way, so the voucher gets "5.1" as written and not a
// double's rendering of it. They go into the attributes unescaped and have to be plain numbers.
QString lineXml(const QList<std::tuple<TGUID, const char*, const char*>>& lines)
{
    QString xml = QStringLiteral("<Wareset>");
    for (const auto& [ware, quantity, price] : lines)
        xml += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/>")
                   .arg(ware.toString(), QLatin1String(quantity), QLatin1String(price));
    return xml + QStringLiteral("</Wareset>");
}

// Reads kept and journal figures into maps and compares them, and builds the vouchers and counts
// that change the journal between comparisons.
class KeptStock : public StockBook {
protected:
    // Rows of a statement keyed by their text columns; the numbers after
    // the key columns as numbers.
    QMap<QString, QList<double>> figures(const QString& sql, int keys)
    {
        // The map sorts by key, so neither statement needs an "order by" and the key lists can be
        // compared directly. A later row with the same key replaces an earlier one, so a statement
        // should give one row per key.
        QMap<QString, QList<double>> out;
        std::unique_ptr<TADORecordset> rs = conn->OpenRecordset(sql);
        for (; !rs->eof(); rs->moveNext()) {
            const QList<Variant> values = rs->fields().values();
            QStringList key;
            QList<double> numbers;
            for (int i = 0; i < values.size(); ++i) {
                // Upper case makes identifiers equal that differ only in the case of their
                // letters. NULL becomes NaN so that it stays distinct from a real 0.
                if (i < keys) key << values[i].toString().toUpper();
                else numbers << (values[i].isNull() ? std::nan("") : values[i].toDouble());
            }
            out.insert(key.join(u'|'), numbers);
        }
        return out;
    }
    // Equal keys, figures equal to the last few places (sums of REAL values
    // in another order on SQLite); NULL only where NULL.
    void expectSame(const QString& kept, const QString& journal, int keys)
    {
        const auto a = figures(kept, keys);
        const auto b = figures(journal, keys);
        // A non-fatal check, so the figures of the shared keys are still compared after a key
        // mismatch.
        EXPECT_EQ(a.keys(), b.keys()) << kept.toStdString();
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const QList<double> other = b.value(it.key());
            // A key the journal lacks yields an empty list here. The sizes have to match before
            // the loop below indexes both lists, hence a fatal check.
            ASSERT_EQ(it.value().size(), other.size()) << it.key().toStdString();
            for (int i = 0; i < other.size(); ++i) {
                const double x = it.value()[i], y = other[i];
                // NaN equals nothing, itself included, so NULLs are settled before the numeric
                // comparison: both NULL passes, one NULL fails.
                if (std::isnan(x) || std::isnan(y)) {
                    EXPECT_EQ(std::isnan(x), std::isnan(y)) << kept.toStdString() << " " << it.key().toStdString();
                    continue;
                }
                // The tolerance is relative above 1 and absolute below it: 2e-6 for a figure of
                // 2000, 1e-9 for 0.5.
                EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(y))) << kept.toStdString() << " " << it.key().toStdString();
            }
        }
    }
    void expectKeptIsTheJournal()
    {
        expectSame(QStringLiteral("select WareIID, StoreRoomIID, Amount from R_WareStorageByStoreRoom"),
                   QLatin1String(kJournalByRoom), 2);
        expectSame(QStringLiteral("select WareIID, Amount from R_WareAllStorage"), QLatin1String(kJournalByWare), 1);
        // A ware can have several kept rows, so they are summed first. A ware whose Lines sum to 0
        // may keep its rows while the journal statement has no group for it, so the having clause
        // leaves it out; the last check covers those rows.
        expectSame(QStringLiteral("select WareIID, sum(Lines), sum(Amount), sum(AmountValue) from RWareOpenIn "
                                  "group by WareIID having sum(Lines) <> 0"),
                   QLatin1String(kJournalOpenIn), 1);
        expectSame(QStringLiteral("select WareIID, MoveAvgPrice from R_WareMoveAvgPrice"), QLatin1String(kJournalAverage), 1);
        // A ware's kept rows (over their slots) without journal rows hold nothing.
        EXPECT_EQ(conn->QueryValue(QStringLiteral("select count(*) from (select WareIID from RWareOpenIn group by WareIID "
                                                  "having sum(Lines) = 0 and (sum(Amount) <> 0 or sum(AmountValue) > 1e-9 "
                                                  "or sum(AmountValue) < -1e-9)) z"))
                      .toInt(),
                  0);
    }

    // Builds a posted voucher but does not save it: the caller adds rooms, catalog and any other
    // date, then calls Save. The default day, 20 November, lies inside the month that a later step
    // closes.
    template <class T>
    ComPtr<T> voucher(const char* sn, const QList<std::tuple<TGUID, const char*, const char*>>& lines)
    {
        ComPtr<T> v(new T);
        v->SetAccountBook(book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QString::fromLatin1(sn));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 11, 20));
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("WareSetXML"), lineXml(lines));
        return v;
    }
    ComPtr<TInStoreRoomElement> inbound(const char* sn, const TGUID& room,
                                        const QList<std::tuple<TGUID, const char*, const char*>>& lines)
    {
        ComPtr<TInStoreRoomElement> v = voucher<TInStoreRoomElement>(sn, lines);
        v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
        return v;
    }
    // The last argument is the quantity found, not a difference: "3" means the room holds 3
    // afterwards. It has to parse as a Currency, since the result is dereferenced unchecked.
    void count(const TGUID& ware, const TGUID& room, const char* counted)
    {
        ComPtr<IWareElement> w = zelvo->GetWare(ware);
        ASSERT_TRUE(w);
        ASSERT_EQ(conn->ExecuteTrans(AdjustStockSQL(w.get(), book.get(), room, *Currency::fromString(QLatin1String(counted)))),
                  S_OK);
    }
};

TEST_P(KeptStock, EveryJournalWriteKeepsTheStockAndTheOpenCostAsTheJournalSumsThem)
{
    // A ware of its own, so that only the cancelling rows touch its stock and the exact checks at
    // the end hold whatever the other steps do.
    const TGUID drift = TGUID::literal("{C2000000-0000-4000-8000-000000000003}");
    exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                               "values (%s,%s,3,'DR-03','垫片','个',1,2);"),
                {g(drift), g(TGUID())}));
    // Declared outside the table because later steps void what earlier ones saved. The lambdas
    // capture by reference, and each pointer is null until its step has run.
    ComPtr<TInStoreRoomElement> bought;
    ComPtr<TOutStoreRoomElement> sold;
    ComPtr<TMoveWareElement> moved;
    const struct {
        const char* what;
        std::function<void()> write;
    } steps[] = {
        {"the fixture: opening stock, purchases, sales, a count's loss", [] {}},
        {"an inbound voucher of two wares posted",
         [&] {
             bought = inbound("IN-1", kNorthRoom, {{kPlug, "6", "5.1"}, {kFilter, "2", "19.5"}});
             ASSERT_EQ(bought->SqlOp()->Save(true), S_OK);
         }},
        {"an outbound voucher posted",
         [&] {
             sold = voucher<TOutStoreRoomElement>("OUT-1", {{kPlug, "2", "9"}});
             // Of December: still open after November's closing.
             sold->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 12, 5));
             sold->SetField(QStringLiteral("Cust_IID"), TGUID::create().toString());
             sold->SetField(QStringLiteral("StoreRoomIID"), kNorthRoom.toString());
             sold->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
             ASSERT_EQ(sold->SqlOp()->Save(true), S_OK);
         }},
        {"a transfer from the default room to the north room",
         [&] {
             moved = voucher<TMoveWareElement>("MV-1", {{kPlug, "1", "5"}});
             moved->SetField(QStringLiteral("FromStoreRoomIID"), kDefaultRoom.toString());
             moved->SetField(QStringLiteral("ToStoreRoomIID"), kNorthRoom.toString());
             ASSERT_EQ(moved->SqlOp()->Save(true), S_OK);
         }},
        {"the inbound voucher voided", [&] { ASSERT_EQ(bought->SqlOp()->Invalidate(true), S_OK); }},
        {"a count's gain", [&] { count(kFilter, kDefaultRoom, "3"); }},
        {"REAL values that cancel: 0.1 and 0.2 in, a count of 0",
         [&] {
             // Both inbound rows have to precede the count, which must then take out a sum that
             // doubles hold as 0.30000000000000004.
             in(drift, kDefaultRoom, 0.1, 3, movement::kCashPurchase, EncodeDate(2026, 11, 7));
             in(drift, kDefaultRoom, 0.2, 3, movement::kCashPurchase, EncodeDate(2026, 11, 8));
             count(drift, kDefaultRoom, "0");
         }},
        {"a journal row's ware, room, quantity and price changed",
         [&] {
             // Direct SQL with no voucher involved: one update changes room, quantity and price
             // together, so the kept figures must leave the old room and appear in the new one.
             exec(Format(QStringLiteral("update RWareIn set StoreRoomIID=%s, Amount=Amount+1.5, PerPrice=7 where WareIID=%s "
                                        "and CatalogIID=%s;"),
                         {g(kDefaultRoom), g(kFilter), g(movement::kOpeningStock)}));
             // Changing the ware has to correct two wares at once, the one the rows leave and
             // kFilter, which they join.
             exec(Format(QStringLiteral("update RWareOut set WareIID=%s where VIID=%s;"), {g(kFilter), g(kOutVoucher)}));
         }},
        {"a column the kept tables do not read changed", [&] { exec(QStringLiteral("update RWareIn set Comments='x';")); }},
        {"November closed", [&] { closePeriod(EncodeDate(2026, 11, 1), EncodeDate(2026, 12, 1)); }},
        {"a purchase after the closing",
         [&] { in(kPlug, kNorthRoom, 2, 8, movement::kCreditPurchase, EncodeDate(2026, 12, 2)); }},
        {"the outbound voucher voided", [&] { ASSERT_EQ(sold->SqlOp()->Invalidate(true), S_OK); }},
        {"journal rows deleted", [&] { exec(Format(QStringLiteral("delete from RWareOut where VIID=%s;"), {g(kOutVoucher)})); }},
    };
    // The steps build on one another in one book, so their order is part of the test. The first
    // writes nothing and checks the fixture's own rows.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.write();
        // A failed ASSERT inside a lambda leaves only that lambda, so the loop has to stop here
        // itself. This also catches a fatal failure from the previous step's comparison.
        if (HasFatalFailure()) return;
        expectKeptIsTheJournal();
    }
    // Cancelled out exactly: no row of the ware's stock, and the cost of a
    // ware without stock or open inbound quantity is not divided by a rest.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select count(*) from R_WareStorageByStoreRoom where WareIID=%s"),
                                      {g(drift)}))
                  .toInt(),
              0);
    // Compared exactly, without the tolerance used above: a remainder of 5.6e-17 would fail.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select sum(Amount) from RWareStock where WareIID=%s"), {g(drift)})).toDouble(),
              0.0);
    // The vouchers hold the fixture's book, so they are detached before they go out of scope. The
    // casts give the braced list a single element type.
    for (TGoodsVoucher* v : {static_cast<TGoodsVoucher*>(bought.get()), static_cast<TGoodsVoucher*>(sold.get()),
                             static_cast<TGoodsVoucher*>(moved.get())})
        v->SetAccountBook(nullptr);
}

ZELVO_ON_BOTH_ENGINES(KeptStock);

}  // namespace

}  // namespace KeptStockTestFile
