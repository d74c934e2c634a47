// Wares and providers on both engines: a ware's life with its cuts and the
// bar code the form never writes, the book's look-ups through the registered
// class, the numbering rule, the price column by right, folders with moves
// and the saved order, the ware form's checks and held values, and providers
// with their default mark.

#include <functional>
#include <tuple>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/CtrBalloon.h"
#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "basic/ware/FmWare.h"
#include "basic/ware/WareFigures.h"
#include "basic/ware/WareFolder.h"
#include "core/Option.h"
#include "data/opclass/PathFolderOP.h"
#include "platform/MsgBox.h"
#include "product/ProductBookFixture.h"
#include "product/StockJournal.h"

namespace WareTestFile {

namespace {

// Gives an empty string when there is no balloon or it is hidden, so a form check that refused
// shows up as its title and one that raised nothing as an empty string.
QString balloonTitle()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? b->Title() : QString();
}

// Wares on a real book, run once per engine. The manager is the root folder every ware here is
// made from. Tests work with raw TWareElement pointers, which stay good because add() puts a
// reference into kept for the life of the fixture.
class Wares : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        // A private option store: the numbering rule and hold options of
        // this run only.
        SetOption(std::make_unique<TOption>(QStringLiteral("ZelvoTest/wares-") + TGUID::create().toString()));
        ProductBook::SetUp();
        // gtest still calls TearDown after a skipped or failed SetUp, so manager can be null
        // there; without a usable book there is nothing to attach it to.
        if (IsSkipped() || HasFatalFailure()) return;
        manager = new TWareManager;
        manager->SetAccountBook(book.get());
    }
    // Takes down in the reverse order of SetUp: the manager lets go of the book before the base
    // class disposes of it, and the private option store goes last.
    void TearDown() override
    {
        if (manager) manager->SetAccountBook(nullptr);
        manager = nullptr;
        ProductBook::TearDown();
        SetOption(nullptr);
    }

    // A new ware filed under folder (the manager by default), saved.
    TWareElement* add(const QString& code, const QString& name = QStringLiteral("刹车片"),
                      TWareFolder* folder = nullptr)
    {
        ComPtr<IWareElement> w = query<IWareElement>((folder ? folder : manager.get())->NewElement());
        auto* e = dynamic_cast<TWareElement*>(w.get());
        if (!e) return nullptr;
        // The caller gets a bare pointer while w dies at the end of this function, so the
        // reference in kept is what keeps the element alive. Without it the returned pointer would
        // dangle.
        kept << w;
        e->SetField(QStringLiteral("WareName"), name);
        e->SetField(QStringLiteral("SerialCode"), code);
        e->SetID(TGUID::create());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do
        // not compile in a function that returns one. The code in the message tells which ware
        // failed.
        EXPECT_EQ(e->Save(), 0) << qPrintable(code);
        return e;
    }
    // Puts rows into the table by plain SQL in one transaction, past the element's own Save, so a
    // test can set up any stock of numbers, even ones the numbering rule would not produce. The
    // name is a filler.
    void addRows(const QStringList& codes)
    {
        QStringList batch;
        for (const QString& c : codes)
            batch << Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,%s,'w');"),
                            {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(c)});
        ASSERT_EQ(conn->ExecuteTrans(batch.join(QLatin1Char('\n'))), S_OK);
    }
    // Reads the stored value from the table and not from the element's fields, so a test sees what
    // Save really wrote. The column name goes into the statement unquoted, which is why it must be
    // a literal from the test; the IID is formatted by the connection.
    Variant column(const TGUID& id, const char* name)
    {
        return conn->QueryValue(Format(QStringLiteral("select %s from EWare where IID=%s"),
                                       {QString::fromLatin1(name), conn->GuidToSQL(id)}));
    }
    // A ware that exists in memory alone: it has no row, so nothing in the table counts as its
    // own. It is not put into kept; the returned pointer is its owner.
    ComPtr<TWareElement> fresh()
    {
        // The temporary interface pointer lives until the end of the return statement, so the
        // result has taken its own hold before the first one lets go.
        return ComPtr<TWareElement>(dynamic_cast<TWareElement*>(query<IWareElement>(manager->NewElement()).get()));
    }

    // A customer row with its price policy; its IID.
    TGUID newCust(const TGUID& id, int style, int rate)
    {
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,PriceStyle,PriceRate) "
                                                      "values (%s,%s,%s,%d,%d)"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(id.toString()), style, rate})),
                  S_OK);
        return id;
    }

    ComPtr<TWareManager> manager;
    QList<ComPtr<IWareElement>> kept;
};

TEST_P(Wares, SavedWithCutsFoundByTheBookAndBarCodeNeverUpdated)
{
    const QString sixty = QString(60, QLatin1Char('x'));
    // The name carries an apostrophe, double quotes and the SQL comment mark, so a value put into
    // the statement without quoting would break it. It has 15 characters before the 60 x's, 75 in
    // all, and must come back as 50.
    TWareElement* w = add(QStringLiteral("W-1"), QStringLiteral("O'Neil \"油封\" -- ") + sixty);
    ASSERT_TRUE(w);
    w->SetField(QStringLiteral("UnitName"), QStringLiteral("123456789012"));
    // The same 60 characters that overflow the name fit here whole, so the cut is set per field:
    // 50 for the name, 10 for the unit, none at this length for the factory number.
    w->SetField(QStringLiteral("FactorySN"), sixty);
    w->SetField(QStringLiteral("OutPrice"), *Currency::fromString(QStringLiteral("12.5")));
    ASSERT_EQ(w->Save(), 0);
    EXPECT_EQ(column(w->GetID(), "WareName").toString().size(), 50);
    EXPECT_EQ(column(w->GetID(), "UnitName").toString(), QStringLiteral("1234567890"));
    EXPECT_EQ(column(w->GetID(), "FactorySN").toString(), sixty);

    // An import set the bar code; an edit writes everything else, not it.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update EWare set BarCode='6901234567892' where IID=%s"),
                                   {conn->GuidToSQL(w->GetID())})),
              S_OK);
    w->SetField(QStringLiteral("BarCode"), QString());
    w->SetField(QStringLiteral("OtherDeploy"), QStringLiteral("φ40"));
    ASSERT_EQ(w->Save(), 0);
    EXPECT_EQ(column(w->GetID(), "BarCode").toString(), QStringLiteral("6901234567892"));
    EXPECT_EQ(column(w->GetID(), "OtherDeploy").toString(), QStringLiteral("φ40"));

    // The goods lines' look-ups make the registered class.
    ComPtr<IWareElement> byId = book->GetWare(w->GetID());
    // ASSERT, since the next lines go through the pointer; a look-up that finds nothing must end
    // the test and not crash it.
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->GetOutPrice(), *Currency::fromString(QStringLiteral("12.5")));
    EXPECT_EQ(byId->GetUnitName(), QStringLiteral("1234567890"));
    ComPtr<IWareElement> byCode = book->FindWareBySerialCode(QStringLiteral("W-1"));
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->GetID(), w->GetID());
    ComPtr<IWareElement> byBar = book->FindWareByBarCode(QStringLiteral("6901234567892"));
    ASSERT_TRUE(byBar);
    EXPECT_EQ(byBar->GetBarCode(), QStringLiteral("6901234567892"));
    // A ware never moved: no stock, the reference price as cost.
    EXPECT_EQ(byId->GetStockAmount(), Currency());
    EXPECT_EQ(byId->GetCostPrice(), byId->GetInPrice());
    EXPECT_EQ(byId->GetPeriodCostPrice(TGUID()), byId->GetInPrice());
    // A store room no row names. Its figures must come back as plain zeros and an empty date, not
    // as an error.
    const TGUID room = TGUID::create();
    EXPECT_EQ(w->GetStockAmountByStoreRoom(room), Currency());
    EXPECT_EQ(w->GetLastInDate(), TDateTime());
    EXPECT_EQ(w->GetBestStock(room), Currency());
    EXPECT_EQ(w->GetStockState(room), 0);
    EXPECT_TRUE(
        byId->GetLinkHtml().contains(QStringLiteral("zizorur:") + kWaresIID.toString() + QStringLiteral(".items[")));

    // Disabled: grey in every column, kept in the table.
    ASSERT_EQ(query<IHideAble>(static_cast<IViewElement*>(w))->Hide(), 0);
    // The disabled flag must sit on each column, so the index goes into the message to tell which
    // one lacks it.
    for (int i = 0; i < w->GetColumnCount(); ++i) EXPECT_TRUE(w->GetColumnFlags(i) & kDisabledCellFlag) << i;
    EXPECT_EQ(column(w->GetID(), "Status").toInt(), -1);
}

// Five journal rows drive every figure, so each expected number can be worked out from the table
// below. Sums for the whole ware and for a single room differ on purpose, which shows a figure
// that ignores its room.
TEST_P(Wares, FiguresFromTheStockJournalInTwoStoreRooms)
{
    TWareElement* w = add(QStringLiteral("J-1"));
    TWareElement* unmoved = add(QStringLiteral("J-2"));
    ASSERT_TRUE(w && unmoved);
    const TDateTime today = book->GetBusinessDate();
    const TGUID roomA = TGUID::create(), roomB = TGUID::create();
    struct Row {
        const char* table;
        TGUID room;
        int amount;
        int daysAgo;
    };
    // Room A takes in 10 + 4 and gives out 2, leaving 12; room B takes in 3 and gives out 1,
    // leaving 2; together 14.
    const Row rows[] = {{kWareInTable, roomA, 10, 100}, {kWareInTable, roomA, 4, 30}, {kWareInTable, roomB, 3, 10},
                        {kWareOutTable, roomA, 2, 20},  {kWareOutTable, roomB, 1, 5}};
    QStringList batch;
    for (const Row& r : rows) {
        TWareIORec rec;
        rec.WareIID = w->GetID();
        rec.Amount = Currency::fromInt(r.amount);
        rec.PerPrice = Currency::fromInt(5);
        rec.StoreRoomIID = r.room;
        // TDateTime counts in days, so subtracting a whole number moves the voucher date back by
        // that many days.
        rec.VrDate = TDateTime(today.value - r.daysAgo);
        rec.VIID = TGUID::create();
        // The rows are built by the product's own WareIORowSQL and sent together below, so the
        // kept stock is read as the program's own writing leaves it.
        batch << WareIORowSQL(conn.get(), QString::fromLatin1(r.table), rec);
    }
    ASSERT_EQ(conn->ExecuteTrans(batch.join(QLatin1Char('\n'))), S_OK);

    EXPECT_EQ(w->GetStockAmount(), Currency::fromInt(14));
    EXPECT_EQ(w->GetStockAmountByStoreRoom(roomA), Currency::fromInt(12));
    EXPECT_EQ(w->GetStockAmountByStoreRoom(roomB), Currency::fromInt(2));
    EXPECT_EQ(w->GetStockAmountByStoreRoom(TGUID::create()), Currency());
    // The latest purchase over all rooms is the one in room B, 10 days back; room A's last was 30
    // days back.
    EXPECT_EQ(DaysBetween(w->GetLastInDate(), today), 10);
    EXPECT_EQ(DaysBetween(w->GetFirstInDateByStoreRoom(roomA), today), 100);
    // The sale in room A is 20 days old: inside the window from 30 days ago to today, outside the
    // one that ends 25 days ago.
    EXPECT_EQ(w->GetOutAmountByStoreRoom(TDateTime(today.value - 30), today, roomA), Currency::fromInt(2));
    EXPECT_EQ(w->GetOutAmountByStoreRoom(TDateTime(today.value - 30), TDateTime(today.value - 25), roomA), Currency());
    // Sold here for under a month: 2 units scaled to the four-month cycle.
    EXPECT_EQ(w->GetBestStock(roomA), Currency::fromInt(8));
    // 12 in room A against a best stock of 8 is exactly 1.5 times, the same share as 15 against 10
    // in StockRating below, which is still a 1. The whole ware's 14 would be 1.75 times and fall
    // into the next band.
    EXPECT_EQ(w->GetStockState(roomA), 1);

    // Named by the journal: kept; a ware never moved goes.
    QString reason;
    // CanDelete fills reason when it refuses. The journal rows naming this ware are what stands in
    // the way, and the text advises disabling it instead.
    EXPECT_FALSE(w->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("被系统引用，建议使用禁用"));
    EXPECT_TRUE(unmoved->CanDelete(reason));
    EXPECT_EQ(unmoved->Delete(true), 0);
    // The deleted element is still held by kept, and asking it for a figure must give zero
    // quietly.
    EXPECT_EQ(unmoved->GetStockAmount(), Currency());
}

TEST_P(Wares, SumsPricesAndCustomerPricesFromTheJournal)
{
    TWareElement* w = add(QStringLiteral("K-1"));
    TWareElement* unmoved = add(QStringLiteral("K-2"));
    ASSERT_TRUE(w && unmoved);
    // The prices are set on the elements but not saved, so the fallbacks expected below come from
    // the fields in memory and not from the table.
    for (TWareElement* e : {w, unmoved}) {
        e->SetField(QStringLiteral("InPrice"), *Currency::fromString(QStringLiteral("8")));
        e->SetField(QStringLiteral("OutPrice"), *Currency::fromString(QStringLiteral("20")));
        e->SetField(QStringLiteral("AgentPrice"), *Currency::fromString(QStringLiteral("15")));
    }
    const TDateTime today = book->GetBusinessDate();
    const TGUID roomA = TGUID::create(), roomB = TGUID::create(), buyer = TGUID::create(), other = TGUID::create();
    struct Row {
        const char* table;
        TGUID room, organ;
        int amount, price, daysAgo;
    };
    // Written in this order; "last" is the row written last.
    const Row rows[] = {{kWareInTable, roomA, {}, 10, 5, 100}, {kWareInTable, roomB, {}, 3, 6, 10},
                        {kWareInTable, roomA, {}, 4, 7, 30},   {kWareOutTable, roomA, buyer, 2, 9, 20},
                        {kWareOutTable, roomB, other, 1, 12, 5}};
    QStringList batch;
    // Gives the rows distinct EstablishTime values, 1 to 5 January 2026 in the order of the table.
    // A batch runs too fast for the clock to tell its rows apart, and the last price depends on
    // that order.
    int written = 0;
    for (const Row& r : rows) {
        TWareIORec rec;
        rec.WareIID = w->GetID();
        rec.Amount = Currency::fromInt(r.amount);
        rec.PerPrice = Currency::fromInt(r.price);
        rec.StoreRoomIID = r.room;
        rec.OrganIID = r.organ;
        rec.VrDate = TDateTime(today.value - r.daysAgo);
        rec.VIID = TGUID::create();
        batch << WareIORowSQL(conn.get(), QString::fromLatin1(r.table), rec);
        batch << Format(QStringLiteral("update %s set EstablishTime=%s where VIID=%s;"),
                        {QString::fromLatin1(r.table), conn->DateTimeToSQL(EncodeDate(2026, 1, 1 + written++)),
                         conn->GuidToSQL(rec.VIID)});
    }
    ASSERT_EQ(conn->ExecuteTrans(batch.join(QLatin1Char('\n'))), S_OK);
    // Older than the oldest row of 100 days ago, so a window from here to today takes in the whole
    // journal.
    const TDateTime longAgo(today.value - 1000);
    auto days = [&](int n) { return TDateTime(today.value - n); };

    EXPECT_EQ(w->GetInAmount(longAgo, today), Currency::fromInt(17));
    // The last 40 days leave out the first purchase of 10 and keep 3 + 4 = 7.
    EXPECT_EQ(w->GetInAmount(days(40), today), Currency::fromInt(7));
    EXPECT_EQ(w->GetInAmountByStoreRoom(longAgo, today, roomA), Currency::fromInt(14));
    // Room B's only purchase is 10 days old and lies after the end of this window, so the room and
    // both dates must all take part in the filter.
    EXPECT_EQ(w->GetInAmountByStoreRoom(days(40), days(20), roomB), Currency());
    EXPECT_EQ(w->GetOutAmount(longAgo, today), Currency::fromInt(3));
    EXPECT_EQ(w->GetOutAmount(days(10), today), Currency::fromInt(1));
    EXPECT_EQ(DaysBetween(w->GetLastInDateByStoreRoom(roomA), today), 30);
    EXPECT_EQ(w->GetLastInDateByStoreRoom(TGUID::create()), TDateTime());

    // Prices of the journal; a ware without rows falls back to its own.
    struct Price {
        const char* name;
        // A pointer to the member function lets one loop call all seven getters on both wares.
        Currency (TWareElement::*get)();
        int moved, unmovedPrice;
    };
    // The last price in is 7 and not 6: the row at 7 was written later although its voucher date
    // is older. The average out is weighted by amount, (2 x 9 + 1 x 12) / 3 = 10, where a plain
    // mean would give 10.5. Without rows, purchase prices fall back to InPrice 8 and sales prices
    // to OutPrice 20.
    const Price prices[] = {{"last in", &TWareElement::GetLastInPrice, 7, 8},
                            {"max in", &TWareElement::GetMaxInPrice, 7, 8},
                            {"min in", &TWareElement::GetMinInPrice, 5, 8},
                            {"avg out", &TWareElement::GetAvgOutPrice, 10, 20},
                            {"max out", &TWareElement::GetMaxOutPrice, 12, 20},
                            {"min out", &TWareElement::GetMinOutPrice, 9, 20},
                            {"last out", &TWareElement::GetLastOutPrice, 12, 20}};
    for (const Price& p : prices) {
        EXPECT_EQ((w->*p.get)(), Currency::fromInt(p.moved)) << p.name;
        EXPECT_EQ((unmoved->*p.get)(), Currency::fromInt(p.unmovedPrice)) << p.name;
    }
    // The buyer paid 9 although the ware's latest sale, to someone else, was at 12. An organ that
    // never bought gets the reference price 20 and not that 12.
    EXPECT_EQ(w->GetLastOutPriceToOrgan(buyer), Currency::fromInt(9));
    EXPECT_EQ(w->GetLastOutPriceToOrgan(TGUID::create()), Currency::fromInt(20));

    // The customer's price policy: style with rate; style 2 prices from the
    // moving-average cost, (10x5 + 3x6 + 4x7) / 17 = 5.647 -> 5.65.
    struct Policy {
        int style, rate;
        const char* price;
    };
    // Style 1 works from OutPrice, 20 x 110% = 22; style 2 from the cost, 5.65 x 125% = 7.0625,
    // kept as 7.06; style 3 from AgentPrice, 15 x 90% = 13.5; style 0 ignores the rate. The small
    // rates check the rounding: 5.65 x 1% = 0.0565 becomes 0.06.
    const Policy policies[] = {{1, 110, "22"},     {2, 125, "7.06"},  {3, 90, "13.5"}, {0, 100, "9"},
                               {1, 33, "6.6"},     {3, 1, "0.15"},    {2, 1, "0.06"}};
    for (const Policy& p : policies) {
        // Style 0: the last price this customer paid.
        const TGUID cust = p.style == 0 ? buyer : TGUID::create();
        EXPECT_EQ(w->GetCustPrice(newCust(cust, p.style, p.rate)), *Currency::fromString(QString::fromLatin1(p.price)))
            << p.style << " " << p.rate;
    }
    // No customer row and no sale to it: the retail price stands.
    EXPECT_EQ(w->GetCustPrice(TGUID::create()), Currency::fromInt(20));
    // Several expected values equal a fallback, so a failed read could pass for a right answer. No
    // message box having come up rules that out.
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");
}

// A running story and not separate cases: the steps act on one ware in turn, and each expected
// cost builds on the purchases, sales and closing before it.
TEST_P(Wares, CostIsTheMovingAverageOfThePurchasesSinceTheLastClosedMonth)
{
    TWareElement* w = add(QStringLiteral("M-1"));
    TWareElement* other = add(QStringLiteral("M-2"));
    ASSERT_TRUE(w && other);
    for (TWareElement* e : {w, other}) {
        e->SetField(QStringLiteral("InPrice"), *Currency::fromString(QStringLiteral("18")));
        ASSERT_EQ(e->Save(), 0);
    }
    const TGUID room = TGUID::create();
    // Writes one journal row for today in its own transaction, so the next cost reading already
    // sees it. Amount and price come as text to keep fractions such as 22.5 exact.
    auto move = [&](TWareElement* ware, const char* table, const char* amount, const char* price) {
        TWareIORec rec;
        rec.WareIID = ware->GetID();
        rec.Amount = *Currency::fromString(QString::fromLatin1(amount));
        rec.PerPrice = *Currency::fromString(QString::fromLatin1(price));
        rec.StoreRoomIID = room;
        rec.VrDate = book->GetBusinessDate();
        rec.VIID = TGUID::create();
        ASSERT_EQ(conn->ExecuteTrans(WareIORowSQL(conn.get(), QString::fromLatin1(table), rec)), S_OK);
    };
    // A closed month: its rows are stamped, each ware's stock and price
    // written as the closing writes them.
    auto close = [&](QList<std::tuple<TWareElement*, const char*, const char*>> wares) {
        // The closing is imitated by hand: a closed period is made, the open rows are stamped with
        // it and the closing figures are written. What comes later has no PeriodIID and so belongs
        // to the open month.
        const TGUID period = closedMonth(2026, 11, EncodeDate(2026, 12, 1));
        // Stamps rows without a period alone, so rows of an already closed month would keep
        // theirs.
        for (const char* t : {kWareInTable, kWareOutTable})
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set PeriodIID=%s where PeriodIID is NULL"),
                                           {QString::fromLatin1(t), conn->GuidToSQL(period)})),
                      S_OK);
        for (const auto& [ware, amount, price] : wares) {
            // One argument list serves both statements through numbered places: 0 period, 1 room,
            // 2 ware, 3 amount, 4 price, 5 a new IID. Reordering the list means renumbering both
            // texts.
            const QList<Variant> args = {conn->GuidToSQL(period), conn->GuidToSQL(room), conn->GuidToSQL(ware->GetID()),
                                         QString::fromLatin1(amount), QString::fromLatin1(price),
                                         conn->GuidToSQL(TGUID::create())};
            // No stock, no stock row: the closing writes the price alone.
            if (QByteArray(amount) != "0") {
                ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into P_WareStorage(PeriodIID,StoreRoomIID,WareIID,"
                                                              "Amount,PeriodPrice) values (%0:s,%1:s,%2:s,%3:s,%4:s);"),
                                               args)),
                          S_OK);
            }
            // The price row is written even for a ware with no stock left; the check on the second
            // ware after the loop rests on it.
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into P_WarePrice(IID,PeriodIID,WareIID,PeriodPrice) "
                                                          "values (%5:s,%0:s,%2:s,%4:s);"),
                                           args)),
                      S_OK);
        }
    };
    // Each step and the cost price after it, worked by hand.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* cost;
    };
    // The average counts what was bought and not what is left: 2 + 2 bought gives 74 / 4 = 18.5,
    // and selling one leaves it. Those 3 remaining at 18.50, worth 55.50, then open the new month,
    // and the purchases add to them: 78 / 4 = 19.5, then 138 / 7 = 19.714, kept as 19.71.
    const Step steps[] = {
        {"never bought: the reference price", [] {}, "18"},
        {"2 at 18.00", [&] { move(w, kWareInTable, "2", "18"); }, "18"},
        {"2 at 19.00: (36 + 38) / 4", [&] { move(w, kWareInTable, "2", "19"); }, "18.5"},
        {"a sale leaves the average", [&] { move(w, kWareOutTable, "1", "30"); }, "18.5"},
        {"another ware bought and sold out leaves it",
         [&] {
             // The second ware costs far more than the first and nets to zero stock, so any mixing
             // of the two in the average would show at once.
             move(other, kWareInTable, "5", "40");
             move(other, kWareOutTable, "5", "45");
         },
         "18.5"},
        {"the month closed with 3 at 18.50", [&] { close({{w, "3", "18.5"}, {other, "0", "40"}}); }, "18.5"},
        {"1 at 22.50: (3 x 18.50 + 22.50) / 4", [&] { move(w, kWareInTable, "1", "22.5"); }, "19.5"},
        {"3 at 20.00: (55.50 + 22.50 + 60) / 7 = 19.714", [&] { move(w, kWareInTable, "3", "20"); }, "19.71"},
    };
    for (const Step& step : steps) {
        step.act();
        // An ASSERT inside a lambda leaves the lambda only. Without this check the later steps
        // would run on a half-written journal and report misleading costs.
        if (HasFatalFailure()) return;
        EXPECT_EQ(w->GetCostPrice(), *Currency::fromString(QString::fromLatin1(step.cost))) << step.what;
        // A line of this month costs the current average; of no period too.
        EXPECT_EQ(w->GetPeriodCostPrice(TGUID()), w->GetCostPrice()) << step.what;
    }
    // Sold out at the closing: the closed month's price stands.
    EXPECT_EQ(other->GetCostPrice(), Currency::fromInt(40));
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? qPrintable(boxes.last().text) : "");
}

// A book without the cost function is an error the user is told of, not
// the reference price passed off as the cost.
TEST_P(Wares, ACostThatCannotBeReadIsTold)
{
    TWareElement* w = add(QStringLiteral("N-1"));
    ASSERT_TRUE(w);
    // The price to fall back on, so the test can tell a returned reference price from a zero.
    w->SetField(QStringLiteral("InPrice"), *Currency::fromString(QStringLiteral("18")));
    // The stock views read it too: the server drops them with it.
    ASSERT_EQ(conn->Execute(GetParam() == DbEngine::PostgreSQL ? QStringLiteral("drop view R_WareMoveAvgPrice cascade")
                                                               : QStringLiteral("drop view R_WareMoveAvgPrice")),
              S_OK);
    // The call still answers with the reference price; the message box checked next is what sets
    // this apart from a ware that was never bought.
    EXPECT_EQ(w->GetCostPrice(), Currency::fromInt(18));
    // ASSERT, because last() on an empty list must not be reached.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("N-1")) || boxes.last().text.contains(QStringLiteral("刹车片")))
        << qPrintable(boxes.last().text);
}

// Rounding half to even in the customer's price, tried with amounts that lie exactly on half a
// cent.
TEST_P(Wares, HalvesOfACentGoToTheEvenCentInTheCustomersPrice)
{
    TWareElement* w = add(QStringLiteral("E-1"));
    ASSERT_TRUE(w);
    // Retail price times the rate, then to the cent: .125 -> .12, .135 -> .14.
    struct Case {
        const char* outPrice;
        int rate;
        const char* price;
    };
    // Rounding halves up would give 0.13, 0.14, 1.01 and 0.13, and cutting off would give 0.13's
    // neighbour 0.12 but also 0.13 for 0.135; half to even alone gives all four. In the last case
    // the half arises from the rate: 2.5 x 5% = 0.125.
    for (const Case& c : {Case{"0.125", 100, "0.12"}, Case{"0.135", 100, "0.14"}, Case{"1.0050", 100, "1"},
                          Case{"2.5", 5, "0.12"}}) {
        // The same ware takes each price in memory, with no save, and a new customer of style 1
        // carries the rate.
        w->SetField(QStringLiteral("OutPrice"), *Currency::fromString(QString::fromLatin1(c.outPrice)));
        EXPECT_EQ(w->GetCustPrice(newCust(TGUID::create(), 1, c.rate)),
                  *Currency::fromString(QString::fromLatin1(c.price)))
            << c.outPrice;
    }
}

TEST_P(Wares, AFigureThatCannotBeReadIsToldOnceAndNotTakenAsZero)
{
    TWareElement* w = add(QStringLiteral("F-1"));
    ASSERT_TRUE(w);
    w->SetField(QStringLiteral("OutPrice"), *Currency::fromString(QStringLiteral("20")));
    // The kept stock is gone: every read of it fails (the stock views over
    // it go with it on PostgreSQL, which keeps them bound).
    ASSERT_EQ(conn->Execute(postgres() ? QStringLiteral("drop table RWareStock cascade") : QStringLiteral("drop table RWareStock")),
              S_OK);
    // The return type has no room for "unknown", so the caller gets zero and the user gets the
    // message.
    EXPECT_EQ(w->GetStockAmount(), Currency());
    // One box for the first failed read; the count is checked again below to show that later
    // failures add none.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("F-1")) || boxes.last().text.contains(QStringLiteral("刹车片")))
        << qPrintable(boxes.last().text);
    EXPECT_EQ(boxes.last().flags & 0xF0, 0x10);
    // Told once for the connection, not for every figure or row.
    EXPECT_EQ(w->GetMaxOutPrice(), Currency::fromInt(20));
    // Another element on the same connection stays silent too, so the memory of having told lies
    // with the connection and not with the ware.
    EXPECT_EQ(add(QStringLiteral("F-2"))->GetStockAmount(), Currency());
    EXPECT_EQ(boxes.count(), 1);
    // The list's distribution text shows nothing rather than a stock of 0.
    EXPECT_EQ(w->GetStockDistributionText(), QString());
    EXPECT_EQ(w->GetStockDistributionHint(), QString());
}

// Each case fills EWare with existing numbers, sets a rule and asks a new ware for its number. The
// results fit a start at the count of matching numbers, one higher under a prefix, moving on past
// any number that is taken.
TEST_P(Wares, NumberingRule)
{
    struct Case {
        const char* prefix;  // nullptr: no rule
        int style;
        QStringList existing;
        QString expected;
    };
    QStringList twelve, gap;
    // Numbers without a prefix are zero-padded to four digits, here 0001 to 0012.
    for (int i = 1; i <= 12; ++i) twelve << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    // Also twelve numbers, but with 0004 left out and 0013 added. The count of 12 leads to 0012
    // and 0013, both taken, so 0014 is expected; the hole at 0004 is not filled.
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13}) gap << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    // The style picks what stands between prefix and number: 0 a dot, 1 nothing, 2 a dash. AB-1
    // with AB-7 gives AB-3, two matches plus one and not the highest plus one. For prefix A the
    // number AB-1 counts as a match as well, hence A3.
    const Case cases[] = {
        {nullptr, 0, {}, QStringLiteral("0000")},
        {nullptr, 0, twelve, QStringLiteral("0013")},
        {nullptr, 0, gap, QStringLiteral("0014")},
        {"AB", 2, {QStringLiteral("AB-1"), QStringLiteral("AB-2")}, QStringLiteral("AB-3")},
        {"AB", 2, {QStringLiteral("AB-1"), QStringLiteral("AB-7")}, QStringLiteral("AB-3")},
        {"A", 1, {QStringLiteral("A1"), QStringLiteral("AB-1")}, QStringLiteral("A3")},
        {"AB", 0, {QStringLiteral("AB.1")}, QStringLiteral("AB.2")},
        // The prefix's own % and _ are no patterns: X%1 and X_1 are not
        // numbers of prefix "X%".
        {"X%", 2, {QStringLiteral("X1"), QStringLiteral("XY-1")}, QStringLiteral("X%-1")},
        {"A_", 1, {QStringLiteral("AB1"), QStringLiteral("A_1")}, QStringLiteral("A_2")},
        // A style outside the three is no rule.
        {"AB", 3, {QStringLiteral("0000")}, QStringLiteral("0001")},
    };
    for (const Case& c : cases) {
        // Cases share one table, and a leftover row would raise the count for the next.
        ASSERT_EQ(conn->Execute(QStringLiteral("delete from EWare")), S_OK);
        if (!c.existing.isEmpty()) addRows(c.existing);
        // Written in every round, the empty prefix included, because the option store outlives the
        // case and would otherwise still hold the previous rule.
        Option()->WriteAutoSNRule(QStringLiteral("TWareElement"), c.prefix ? QString::fromLatin1(c.prefix) : QString(),
                                  c.style);
        EXPECT_EQ(fresh()->GenerateSerialCode(), c.expected) << (c.prefix ? c.prefix : "-") << " " << c.style;
    }
    // A saved ware's own number does not count as taken by another ware.
    ASSERT_EQ(conn->Execute(QStringLiteral("delete from EWare")), S_OK);
    TWareElement* w = add(QStringLiteral("K-9"));
    // The ware leaves out its own row when it looks for duplicates; an unsaved ware asking for the
    // same number finds that row. Without the exception no ware could be saved a second time under
    // its number.
    EXPECT_FALSE(w->SerialCodeExists(QStringLiteral("K-9")));
    EXPECT_TRUE(fresh()->SerialCodeExists(QStringLiteral("K-9")));
}

TEST_P(Wares, RetailPriceColumnByRight)
{
    TWareElement* w = add(QStringLiteral("P-1"));
    w->SetField(QStringLiteral("OutPrice"), *Currency::fromString(QStringLiteral("88")));
    struct Case {
        bool holds;
        bool shown;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        // The blanket right has to be off, or the list of single rights would not decide anything.
        user->allRights = false;
        user->rights.clear();
        if (c.holds) user->rights << std::make_pair(kOutPriceRightsIID, 1);
        const Variant v = w->GetColumnValue(kPriceListColumn);
        // The caption is the same with and without the right: the column stays in the list, and
        // the price alone is withheld.
        EXPECT_EQ(w->GetColumnCaption(kPriceListColumn), QStringLiteral("参考销价"));
        if (c.shown) {
            EXPECT_EQ(v.toCurrency(), *Currency::fromString(QStringLiteral("88")));
            EXPECT_EQ(w->GetColumnFlags(kPriceListColumn), 0x20000000u);
        } else {
            EXPECT_TRUE(v.toString().isEmpty());
            EXPECT_EQ(w->GetColumnFlags(kPriceListColumn), kMaskedPriceFlag);
        }
    }
    EXPECT_EQ(w->GetColumnCount(), 17);
    // Index 17 is one past the last of the 17 columns; it must answer with no flags and not reach
    // outside.
    EXPECT_EQ(w->GetColumnFlags(17), 0u);
}

// One folder receives wares, then an order is saved in it, then the same calls are tried without
// rights. Ware D is left out of both the move and the order as a yardstick for untouched rows.
TEST_P(Wares, FoldersMoveWaresOnlyAndSaveTheShownOrder)
{
    const TGUID fid = TGUID::create();
    // The folder is made by the manager's own SQL and then looked up again, so the object under
    // test is one built from the database.
    ASSERT_EQ(conn->Execute(manager->GetNewSubFolderSQL(fid, QStringLiteral("发动机"))), S_OK);
    ComPtr<TWareFolder> folder(dynamic_cast<TWareFolder*>(query<IWareFolder>(manager->FindFolder(fid)).get()));
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetHref(),
              kWaresIID.toString() + QStringLiteral(".folders[") + fid.toString() + QStringLiteral("]"));

    TWareElement* a = add(QStringLiteral("A"));
    TWareElement* b = add(QStringLiteral("B"));
    TWareElement* c = add(QStringLiteral("C"));
    TWareElement* other = add(QStringLiteral("D"));
    ComPtr<IInterface> customer(MakeZelvoElement(QStringLiteral("TCustElement"), TGUID::create()));
    // A list of mixed kinds is no failure: the two wares move, the customer is passed over and the
    // result is 0.
    ASSERT_EQ(folder->MoveHere({ComPtr<IInterface>(static_cast<IWareElement*>(a)),
                                ComPtr<IInterface>(static_cast<IWareElement*>(b)), customer}),
              0);
    EXPECT_EQ(
        conn->QueryValue(Format(QStringLiteral("select Count(1) from EWare where PathIID=%s"), {conn->GuidToSQL(fid)}))
            .toInt(),
        2);
    // With nothing in the list that can be moved, the result is 1.
    EXPECT_EQ(folder->MoveHere({customer}), 1);

    ASSERT_EQ(folder->SaveOrder({ComPtr<IInterface>(static_cast<IWareElement*>(b)),
                                 ComPtr<IInterface>(static_cast<IWareElement*>(a))}),
              0);
    // The place in the list is stored as Frequency, counted from 0. B was given first and gets 0
    // although A was created first.
    EXPECT_EQ(column(b->GetID(), "Frequency").toInt(), 0);
    EXPECT_EQ(column(a->GetID(), "Frequency").toInt(), 1);
    EXPECT_EQ(column(other->GetID(), "Frequency").toInt(), 0);
    QStringList listed;
    // The folder's own query must return the saved order, since that is where the list takes its
    // rows from.
    ASSERT_EQ(conn->QueryStrings(folder->GetElementsSQL(), listed), S_OK);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(StringToGUID(listed[0]), b->GetID());
    (void)c;

    // Without the edit right nothing moves and the order stays.
    plat::ScriptedMessageBoxes boxes;
    // From here on the user holds nothing; each refused call must bring one box, and the rows are
    // read again to show that neither call wrote.
    user->allRights = false;
    EXPECT_EQ(folder->MoveHere({ComPtr<IInterface>(static_cast<IWareElement*>(c))}), 1);
    EXPECT_EQ(folder->SaveOrder({ComPtr<IInterface>(static_cast<IWareElement*>(a))}), 1);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(column(a->GetID(), "Frequency").toInt(), 1);
    // C still shares its folder with D, which was never moved.
    EXPECT_EQ(column(c->GetID(), "PathIID").toString(), column(other->GetID(), "PathIID").toString());
}

// A progress window that records what it is told and stops when asked to.
class TRecordedProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TRecordedProgress)
    HRESULT BeginTask(const QString& caption) override
    {
        said << caption;
        return S_OK;
    }
    // Position, maximum and text go into one string, so the test can compare the whole course of
    // the task with a list.
    HRESULT SetProgress(int position, int maximum, const QString& text) override
    {
        said << QStringLiteral("%1/%2 %3").arg(position).arg(maximum).arg(text);
        return S_OK;
    }
    // Both kinds of step are accepted without being noted, so said holds the start, the explicit
    // positions and the end, whatever the number of rows.
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return stop; }
    bool IsEnabled() override { return true; }
    void EndTask() override { said << QStringLiteral("end"); }
    QStringList said;
    bool stop = false;
};

TEST_P(Wares, SavingTheOrderShowsItsProgressAndAStopWritesNoMore)
{
    TWareElement* a = add(QStringLiteral("A"));
    TWareElement* b = add(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    // The stopped round has to come first: A still has its initial 0 then, which proves that
    // nothing was written. After the full round it is 1.
    for (bool stop : {true, false}) {
        ComPtr<TRecordedProgress> progress(new TRecordedProgress);
        progress->stop = stop;
        // A stop by the user is no error, so both rounds expect 0.
        ASSERT_EQ(SaveRecordOrder(static_cast<ISqlPathFolder*>(manager.get()), book.get(), WareKind(), {b, a},
                                  progress.get()),
                  0);
        // The maximum is the number of elements handed over. The end is reported after a stop too;
        // otherwise a progress window would stay open.
        EXPECT_EQ(progress->said, (QStringList{QStringLiteral("开始保存配件目录顺序"),
                                               QStringLiteral("0/2 正在设置配件顺序..."), QStringLiteral("end")}));
        // Wares are listed by Frequency ascending: the first shown gets 0.
        EXPECT_EQ(column(a->GetID(), "Frequency").toInt(), stop ? 0 : 1) << stop;
        // The element in memory must agree with its row, both when the order was written and when
        // it was not.
        EXPECT_EQ(a->Field(QStringLiteral("Frequency")).toInt(), stop ? 0 : 1) << stop;
    }
}

// Saving the shown order rewrites every row's place: it asks for the
// wares' delete and read rights, whatever the edit right.
TEST_P(Wares, SavingTheOrderNeedsTheDeleteAndReadRights)
{
    TWareElement* a = add(QStringLiteral("A"));
    TWareElement* b = add(QStringLiteral("B"));
    ASSERT_TRUE(a && b);
    struct Case {
        QList<int> rights;
        bool saved;
    };
    // Saving goes through just when rights 0 and 3 are both held. Right 2 neither helps where 3 is
    // missing nor harms where both are present.
    const Case cases[] = {{{0, 3}, true}, {{0, 1, 2}, false}, {{3}, false}, {{0}, false}, {{0, 2, 3}, true}};
    user->allRights = false;
    int round = 0;
    for (const Case& c : cases) {
        user->rights.clear();
        for (int r : c.rights) user->rights << std::make_pair(kWaresIID, r);
        // Boxes are counted per round, so those of the round before have to go.
        boxes.clear();
        // Each round the other one first: a saved order shows in the rows.
        const bool aFirst = ++round % 2 == 0;
        ComPtr<TRecordedProgress> progress(new TRecordedProgress);
        const int result = SaveRecordOrder(static_cast<ISqlPathFolder*>(manager.get()), book.get(), WareKind(),
                                           aFirst ? QList<TBasicElement*>{a, b} : QList<TBasicElement*>{b, a},
                                           progress.get());
        // A refusal gives 1 and exactly one box; a saved order gives 0 and none.
        EXPECT_EQ(result, c.saved ? 0 : 1) << round;
        EXPECT_EQ(boxes.count(), c.saved ? 0 : 1) << round;
        if (!c.saved && boxes.count()) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("用户 zhang 没有权限进行 设置数据默认顺序 操作,操作取消!\r\n\r\n"
                                                        "请联系管理员调整权限或以其他用户登陆。"));
        }
        if (c.saved) {
            EXPECT_EQ(column(a->GetID(), "Frequency").toInt(), aFirst ? 0 : 1) << round;
        }
    }
}

// The way of a new ware through its form: three refused attempts, a saved entry with "continue", a
// second form with part of the values held, and at the end an edit of the second ware.
TEST_P(Wares, TheFormChecksAndHoldsValuesAcrossEntries)
{
    // Takes the number 0001, which serves both as the duplicate to be refused and as the row the
    // number button has to count past.
    add(QStringLiteral("0001"), QStringLiteral("旧件"));
    ComPtr<IFolderChildCollection> documents =
        query<IFolderChildCollection>(manager->SqlPathFolderOp()->GetDocuments());
    ASSERT_TRUE(documents);
    QStringList refusals;
    // Each function is played on the next form shown. The script must exist before NewItem is
    // called, as that call does not return until the forms are done.
    DialogScriptOf<TFmWare> script({
        [&](TFmWare* f) {
            EXPECT_TRUE(f->cbContinue->isVisible());
            EXPECT_EQ(f->EUnitName->currentText(), QStringLiteral("件"));
            // The checks run in a fixed order, name, number, duplicate, and each refused click
            // leaves the form open for the next try. The balloon's title is noted at once because
            // the next refusal replaces it.
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << balloonTitle();
            // Chinese text goes in by insert(), since QTest's keyClicks maps its characters to
            // ASCII keys.
            f->EWareName->insert(QStringLiteral("机油滤芯"));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << balloonTitle();
            QTest::keyClicks(f->ESerialCode, QStringLiteral("0001"));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << balloonTitle();
            // The button replaces the typed 0001. One ware exists, 0001 is taken, so 0002 is next;
            // the button beside the factory number then fills in the same value.
            QTest::mouseClick(f->BSerialCode, Qt::LeftButton);
            EXPECT_EQ(f->ESerialCode->text(), QStringLiteral("0002"));
            QTest::mouseClick(f->BFactorySN, Qt::LeftButton);
            EXPECT_EQ(f->EFactorySN->text(), QStringLiteral("0002"));
            f->EManufacturer_Name->insert(QStringLiteral("潍柴"));
            QTest::keyClicks(f->EApplyFor, QStringLiteral("WD615"));
            // Twice what is stored: the saved ware below has 50 characters.
            QTest::keyClicks(f->EOtherDeploy, QString(100, QLatin1Char('s')));
            f->EUnitName->setEditText(QStringLiteral("套"));
            f->EUnitisDecimal->button(1)->click();
            // With this box ticked, OK saves the ware and a new form follows.
            f->cbContinue->setChecked(true);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
        [&](TFmWare* f) {
            // Maker, models and unit held (bits 1-3 on by default); the rest emptied.
            EXPECT_TRUE(f->EWareName->text().isEmpty());
            EXPECT_TRUE(f->ESerialCode->text().isEmpty());
            EXPECT_EQ(f->EManufacturer_Name->text(), QStringLiteral("潍柴"));
            EXPECT_EQ(f->EApplyFor->text(), QStringLiteral("WD615"));
            EXPECT_EQ(f->EUnitName->currentText(), QStringLiteral("套"));
            EXPECT_EQ(f->EUnitisDecimal->checkedId(), 1);
            f->EWareName->insert(QStringLiteral("空滤"));
            QTest::keyClicks(f->ESerialCode, QStringLiteral("0009"));
            // Unticked, so OK ends the series and NewItem returns.
            f->cbContinue->setChecked(false);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        },
    });
    ComPtr<IInterface> made;
    ASSERT_EQ(documents->NewItem(made), 0);
    // Two forms and no more: a third would mean that clearing the box did not end the series.
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("配件名称 不能为空。"), QStringLiteral("配件编号>> 不能为空。"),
                                     QStringLiteral("配件编号>> 不能重复。")}));
    ComPtr<IWareElement> first = book->FindWareBySerialCode(QStringLiteral("0002"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWareName(), QStringLiteral("机油滤芯"));
    EXPECT_EQ(first->GetOtherDeploy().size(), 50);
    EXPECT_EQ(column(first->GetID(), "UnitisDecimal").toInt(), 1);
    ComPtr<IWareElement> second = book->FindWareBySerialCode(QStringLiteral("0009"));
    ASSERT_TRUE(second);
    // The maker was not typed in the second form, so a held value is saved like an entered one.
    EXPECT_EQ(second->GetManufacturerName(), QStringLiteral("潍柴"));

    // Editing keeps its own number (not a duplicate of itself).
    auto* edited = dynamic_cast<TWareElement*>(second.get());
    ASSERT_TRUE(edited);
    DialogScriptOf<TFmWare> edit({[&](TFmWare* f) {
        // An edit has no next entry, so the box to go on is not offered.
        EXPECT_FALSE(f->cbContinue->isVisible());
        f->EComments->insertPlainText(QStringLiteral("常备"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    bool again = true;
    ComPtr<IInterface> form = edited->CreateEditForm();
    EXPECT_EQ(edited->EditAndSave(form.get(), again), 0);
    EXPECT_EQ(column(edited->GetID(), "Comments").toString(), QStringLiteral("常备"));
    // OK went through with the number unchanged, which the duplicate check would have refused had
    // it counted the ware's own row.
    EXPECT_EQ(column(edited->GetID(), "SerialCode").toString(), QStringLiteral("0009"));
}

// Runs the dialog twice over the same old rule, once to replace the prefix and once to do without
// one.
TEST_P(Wares, TheRuleDialogWritesOrClearsThePrefix)
{
    struct Case {
        bool noPrefix;
        const char* typed;
        int style;
        QString stored;
    };
    for (const Case& c : {Case{false, "AB", 2, QStringLiteral("AB")}, Case{true, "", 0, QString()}}) {
        // Both rounds start from a rule that neither of them writes, so what is read back
        // afterwards must come from the dialog.
        Option()->WriteAutoSNRule(QStringLiteral("TWareElement"), QStringLiteral("OLD"), 1);
        DialogScriptOf<TFmWareAutoSNRule> script({[&](TFmWareAutoSNRule* f) {
            EXPECT_EQ(f->ESNPre->text(), QStringLiteral("OLD"));
            // An empty prefix while the no-prefix box is off is refused: the form stays open and
            // the balloon asks for one. Doing without has to be chosen expressly.
            f->ESNPre->clear();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(balloonTitle(), QStringLiteral("请输入编号前缀"));
            // Ticking the box locks the edit, so in the second round the empty typed text adds
            // nothing.
            f->cbNoPre->setChecked(c.noPrefix);
            EXPECT_EQ(f->ESNPre->isEnabled(), !c.noPrefix);
            QTest::keyClicks(f->ESNPre, QString::fromLatin1(c.typed));
            f->ERuleStyle->button(c.style)->click();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        }});
        EXPECT_TRUE(TFmWareAutoSNRule::Edit());
        QString prefix;
        int style = -1;
        // Reading succeeds even for an empty prefix; ASSERT keeps the comparison from running on a
        // prefix that was not filled.
        ASSERT_TRUE(Option()->ReadAutoSNRule(QStringLiteral("TWareElement"), prefix, style));
        EXPECT_EQ(prefix, c.stored);
    }
    // No prefix: the running number.
    EXPECT_EQ(fresh()->GenerateSerialCode(), QStringLiteral("0000"));
}

TEST_P(Wares, ProvidersSavedWholeAndMadeDefault)
{
    ComPtr<TProviderManager> providers(new TProviderManager);
    providers->SetAccountBook(book.get());
    EXPECT_EQ(providers->GetCaption(), QStringLiteral("供货商"));
    // Like add() for wares, but it returns the owning pointer: the test keeps p1 to p3 itself, and
    // the bare e2 and e3 taken from them below rely on that.
    auto addProvider = [&](const QString& name) {
        ComPtr<IProviderElement> p = query<IProviderElement>(providers->NewElement());
        auto* e = dynamic_cast<TProviderElement*>(p.get());
        e->SetField(QStringLiteral("ProviderName"), name);
        e->SetID(TGUID::create());
        EXPECT_EQ(e->Save(), 0);
        return p;
    };
    // Sixty Chinese characters. A provider's name is kept whole at this length, where a ware's is
    // cut at 50.
    const QString sixty = QString(60, QChar(0x5382));
    ComPtr<IProviderElement> p1 = addProvider(sixty);
    ComPtr<IProviderElement> p2 = addProvider(QStringLiteral("O'Brien -- 配件"));
    ComPtr<IProviderElement> p3 = addProvider(QStringLiteral("三号"));
    auto value = [&](const ComPtr<IProviderElement>& p, const char* col) {
        return conn->QueryValue(Format(QStringLiteral("select %s from EProvider where IID=%s"),
                                       {QString::fromLatin1(col), conn->GuidToSQL(p->GetID())}));
    };
    EXPECT_EQ(value(p1, "ProviderName").toString(), sixty);
    EXPECT_EQ(value(p2, "ProviderName").toString(), QStringLiteral("O'Brien -- 配件"));
    auto* e2 = dynamic_cast<TProviderElement*>(p2.get());
    auto* e3 = dynamic_cast<TProviderElement*>(p3.get());
    // As with ware numbers, the element's own row does not count: p1's name is in use for p3, p3's
    // own is not.
    EXPECT_TRUE(e3->IsNameUsed(sixty));
    EXPECT_FALSE(e3->IsNameUsed(QStringLiteral("三号")));

    {
        // Cancel changes nothing; OK marks it; a second one is marked too.
        plat::ScriptedMessageBoxes boxes({IDCANCEL, IDOK, IDOK});
        EXPECT_EQ(e2->SetAsDefault(), 1);
        EXPECT_EQ(value(p2, "Frequency").toInt(), 0);
        EXPECT_EQ(e2->SetAsDefault(), 0);
        EXPECT_EQ(e3->SetAsDefault(), 0);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("确认调整"));
    }
    // The mark is Frequency 1000. Setting the second default does not clear the first, hence two
    // rows.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from EProvider where Frequency=1000")).toInt(), 2);
    ComPtr<IProviderElement> byBook = book->GetProvider(p2->GetID());
    ASSERT_TRUE(byBook);
    EXPECT_EQ(byBook->GetOrganType(), 2);
    ComPtr<IProviderElement> byDefault = book->GetDefaultProvider();
    ASSERT_TRUE(byDefault);
    // With two providers marked, the test does not settle which one the book returns, just that it
    // carries the mark.
    EXPECT_EQ(value(byDefault, "Frequency").toInt(), 1000);

    // The menu offers it; a disabled provider is not painted grey.
    TMenuItemDynArray items;
    e2->GetMenuItems(items, IPriorityListItem::IID, nullptr);
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.last().Caption, QStringLiteral("设置为默认供货商(&D)"));
    // Unlike a ware, a hidden provider must lack the disabled flag in every one of its 16 columns.
    ASSERT_EQ(query<IHideAble>(static_cast<IViewElement*>(e2))->Hide(), 0);
    EXPECT_EQ(e2->GetColumnCount(), 16);
    for (int i = 0; i < e2->GetColumnCount(); ++i) EXPECT_FALSE(e2->GetColumnFlags(i) & kDisabledCellFlag) << i;
    EXPECT_EQ(e2->GetInStoreAmount(), Currency());
    // The manager is local to this test and outlives the line, so it is detached while the book
    // still exists, as TearDown does for the ware manager.
    providers->SetAccountBook(nullptr);
}

}  // namespace

// Gives the TEST_P cases above their engines; GetParam() returns the one in use. The plain TESTs
// below are pure arithmetic, need no database and run once.
ZELVO_ON_BOTH_ENGINES(Wares);

namespace {

TDateTime daysBefore(TDateTime d, double days) { return TDateTime(d.value - days); }

// Sales of the cycle scaled to four months by the time since the first sale here: sold x 4 /
// months, with the months held between one and four.
TEST(WareFigures, BestStock)
{
    const TDateTime end = EncodeDateTime(2026, 6, 30, 10, 0, 0, 0);
    const TDateTime start = IncMonthKeepTime(end, -kWareStockCycle);
    struct Case {
        // Zero stands for no first sale and is turned into an empty date in the loop.
        double firstOutDaysAgo;  // 0: never sold here
        const char* sold;
        int expected;
    };
    // Counted back from 30 June, 61 days is 30 April and 92 days is 30 March, so two and three
    // full months: 10 x 4 / 2 = 20 and 3 x 4 / 3 = 4. The 7.5 sold over a full cycle is cut to 7.
    const Case cases[] = {
        {0, "10", 0},     // never sold here
        {61, "10", 20},   // two months: scaled up to four
        {10, "3", 12},    // under a month counts as one
        {365, "7.5", 7},  // sold longer than a cycle: the cycle's sales, rounded down
        {92, "3", 4},     // three months: 3 x 4/3 is 4, not 3.9999
    };
    for (const Case& c : cases) {
        const TDateTime first = c.firstOutDaysAgo ? daysBefore(end, c.firstOutDaysAgo) : TDateTime();
        EXPECT_EQ(BestStockOf(first, start, end, *Currency::fromString(QString::fromLatin1(c.sold))),
                  Currency::fromInt(c.expected))
            << c.firstOutDaysAgo << " " << c.sold;
    }
    // The start is four calendar months back, the day clamped.
    int y, m, d;
    DecodeDate(IncMonthKeepTime(EncodeDate(2026, 6, 30), -4), y, m, d);
    EXPECT_EQ((QList<int>{y, m, d}), (QList<int>{2026, 2, 28}));
}

// The rating works in two ways: against the best stock where there is one, and by how long ago the
// ware came in where the best stock is 0.
TEST(WareFigures, StockRating)
{
    const TDateTime now = EncodeDateTime(2026, 6, 30, 10, 0, 0, 0);
    // The average month, 365.25 / 12 days, used to turn the ages in the table into dates.
    const double month = 30.4375;
    struct Case {
        const char* best;
        const char* stock;
        double lastInMonthsAgo;       // < 0: never came in
        double firstInHereMonthsAgo;  // < 0: never came in here
        int expected;
    };
    // With a best stock of 10, 15 is still a 1 and 26 still a 2, so the upper edges belong to the
    // lower rating. With a best stock of 0 age decides: 2.1 months since the last purchase gives 7
    // if the ware first came here 5.1 months ago and 6 if 1.1. A smaller stock is judged more
    // mildly: at 20 months, 5 pieces rate 8 and 1 piece 7.
    const Case cases[] = {
        {"10", "2", 1, 1, 5},    {"10", "7", 1, 1, 4},    {"10", "15", 1, 1, 1}, {"10", "16", 1, 1, 2},
        {"10", "26", 1, 1, 2},   {"10", "26.5", 1, 1, 3}, {"0", "5", 20, 20, 8}, {"0", "5", 10, 10, 7},
        {"0", "5", 2.1, 5.1, 7}, {"0", "5", 2.1, 1.1, 6}, {"0", "1", 20, 20, 7}, {"0", "1", 33, 33, 8},
        {"0", "-2", 1, 1, 4},    {"0", "0.5", 40, 40, 0}, {"0", "5", -1, -1, 8},
    };
    // A negative age gives an empty date, the same value a ware without purchases reports.
    auto ago = [&](double months) { return months < 0 ? TDateTime() : TDateTime(now.value - months * month); };
    for (const Case& c : cases)
        EXPECT_EQ(StockStateOf(*Currency::fromString(QString::fromLatin1(c.best)),
                               *Currency::fromString(QString::fromLatin1(c.stock)), ago(c.lastInMonthsAgo),
                               ago(c.firstInHereMonthsAgo), now),
                  c.expected)
            << c.best << " " << c.stock << " " << c.lastInMonthsAgo;
    EXPECT_EQ(StockStateText(7), QStringLiteral("滞销"));
    // The ratings tested go up to 8; a number beyond them gets the text for unknown.
    EXPECT_EQ(StockStateText(9), QStringLiteral("未知"));
}

}  // namespace

}  // namespace WareTestFile
