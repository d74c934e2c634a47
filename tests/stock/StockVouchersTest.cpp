// Vouchers posted through their own kinds reach the stock report and the
// ledger: on the book of StockFigures.h an inbound voucher brings 6 spark
// plugs into the north room and an outbound voucher takes 2 out, then the
// north room holds 4 + 6 - 2 = 8 and the ledger there reads 4, 10, 8.

#include "data/opclass/SQLVoucherOP.h"
#include "stock/StockFigures.h"
#include "stock/StockReport.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace StockVouchersTestFile {

using namespace stockfixture;

namespace {

// Posts an inbound and then an outbound voucher through their elements' own save, and reads the
// same book back through two collections, the store room's stock list and the ware's ledger in
// that room. Each voucher carries its goods as the one-row WareSetXML built by the helper here,
// which inserts its values unescaped, so callers pass plain numbers. The collections are
// synchronized only after both saves, because their expected figures include both movements.
QString lineXml(const TGUID& ware, const char* quantity, const char* price)
{
    return QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/></Wareset>")
        .arg(ware.toString(), QLatin1String(quantity), QLatin1String(price));
}

class StockVouchers : public StockBook {};

TEST_P(StockVouchers, PostedInboundAndOutboundVouchersShowInTheReportAndTheLedger)
{
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
    in->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 11, 20));
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), kNorthRoom.toString());
    in->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
    in->SetField(QStringLiteral("WareSetXML"), lineXml(kPlug, "6", "5"));
    // A result of 0 means the voucher was saved. The test stops on anything else, since every
    // figure below counts this 6.
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    in->SetAccountBook(nullptr);

    ComPtr<TOutStoreRoomElement> out(new TOutStoreRoomElement);
    out->SetAccountBook(book.get());
    out->Reset();
    out->SetField(QStringLiteral("SN"), QStringLiteral("OUT-1"));
    out->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 11, 21));
    out->SetField(QStringLiteral("Status"), kVoucherPosted);
    // A fresh id that belongs to no customer inserted here; the save is expected to accept it.
    out->SetField(QStringLiteral("Cust_IID"), TGUID::create().toString());
    out->SetField(QStringLiteral("StoreRoomIID"), kNorthRoom.toString());
    out->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
    out->SetField(QStringLiteral("WareSetXML"), lineXml(kPlug, "2", "9"));
    // The totals agree with the single line: 2 at 9 make 18, the same before discount because none
    // is given, with a number of 2 and a line count of 1.
    out->SetField(QStringLiteral("WareAmount"), Currency::fromInt(18));
    out->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(18));
    out->SetField(QStringLiteral("WareNumber"), Currency::fromInt(2));
    out->SetField(QStringLiteral("WaresetLineCnt"), 1);
    ASSERT_EQ(out->SqlOp()->Save(true), 0);
    out->SetAccountBook(nullptr);

    ComPtr<TStoreRoomStoreWare> north(new TStoreRoomStoreWare(zelvo->GetStoreRoomElement(kNorthRoom).get()));
    north->SetAccountBook(book.get());
    // The collection has no rows to check until Synchronize has returned 0, so the result is
    // asserted before GetItems is read.
    ASSERT_EQ(query<ISynchronizationAble>(static_cast<ISqlReadAbleCollection*>(north.get()))->Synchronize(0, nullptr), 0);
    ComPtr<IInterfaceList> rows = north->GetItems();
    // Two wares are listed for the room, and the spark plug is expected in row 0, so the next
    // check depends on the list's order as well as on the balance in column 9.
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(cell(query<IPriorityListItem>(rows->Get(0)).get(), 9), QStringLiteral("8"));

    ComPtr<TC_AWare_ByStoreRoomCollection> ledger(
        new TC_AWare_ByStoreRoomCollection(zelvo->GetWare(kPlug).get(), zelvo->GetStoreRoomElement(kNorthRoom).get()));
    ledger->SetAccountBook(book.get());
    ASSERT_EQ(query<ISynchronizationAble>(static_cast<ISqlReadAbleCollection*>(ledger.get()))->Synchronize(0, nullptr), 0);
    QStringList balance, kinds;
    ComPtr<IInterfaceList> moves = ledger->GetItems();
    // Column 11 is the running balance and column 0 the movement's kind. Comparing whole lists
    // afterwards checks the number of rows and their order too.
    for (int i = 0; i < moves->Count(); ++i) {
        ComPtr<IPriorityListItem> m = query<IPriorityListItem>(moves->Get(i));
        balance << cell(m.get(), 11);
        kinds << cell(m.get(), 0);
    }
    EXPECT_EQ(balance, (QStringList{"4", "10", "8"}));
    // The first row is the 4 already in the book. The other two names come from the vouchers'
    // CatalogIID: the cash purchase raises 4 to 10 and the credit sale lowers 10 to 8.
    EXPECT_EQ(kinds, (QStringList{"现款订购", "现款订购", "挂账销售"}));
}

// A TEST_P body runs only for an instantiated suite, so the test above depends on this line.
ZELVO_ON_BOTH_ENGINES(StockVouchers);

}  // namespace

}  // namespace StockVouchersTestFile
