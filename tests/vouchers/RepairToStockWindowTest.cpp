// From a repair to the store in the real main window: a posted dispatch's
// command opens the settlement form, the settlement is entered with two
// parts and posted, its "生成出库单(&B)..." opens the outbound form on the
// prefilled draft, which is saved; posting that voucher lowers both parts'
// stock.

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/storeroom/StoreRoom.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/RepairCustomerMachine.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "vouchers/service/settlement/FmSRVAgreement.h"

namespace RepairToStockWindowTestFile {

using namespace uitest;

namespace {

// Follows one repair through three vouchers, each made from the one before by its own menu
// command: dispatch, settlement, outbound voucher. The book is first filled with two parts, a
// customer with a machine, a posted dispatch and opening stock. Each form is driven by a script
// set up before the command's OnClick, and the saved voucher is then found in the book and loaded
// into a new element for the next step. Loading takes SetID, SetAccountBook and Synchronize in
// that order, before menus or fields are used. Stock is read before and after the final posting.
class RepairToStockWindow : public MainWindowFixture {
protected:
    RepairToStockWindow()
    {
        RegisterZelvoKinds();
    }
};

TMenuItem* itemNamed(TMenuItemDynArray& items, const QString& name)
{
    // Iterates by reference because the result points into the caller's array: it is valid only
    // while that array lives unchanged. Null means no such command, so callers assert before using
    // it.
    for (TMenuItem& i : items)
        if (i.Name == name) return &i;
    return nullptr;
}

TEST_F(RepairToStockWindow, DispatchSettlementWithTwoPartsOutboundVoucherPostedLowersTheStock)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    const TGUID a = TGUID::create(), b = TGUID::create(), cust = TGUID::create(), model = TGUID::create(),
                host = TGUID::create(), dispatch = TGUID::create();
    // The serial code doubles as the part's name.
    for (const auto& [id, serial] : {std::pair{a, "A-1"}, std::pair{b, "B-2"}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                      "values (%s,%s,'',%s,10);"),
                                       {g(id), QStringLiteral("'%1'").arg(QLatin1String(serial)),
                                        QStringLiteral("'%1'").arg(QLatin1String(serial))})),
                  S_OK);
    ASSERT_NO_FATAL_FAILURE(InsertRepairCustomerMachine(conn.get(), cust, model, host));
    // Written directly as a row with Status 0, the same value by which the posted settlement is
    // looked up further on, so the dispatch offers its command without being posted through a
    // form.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,SN,VrDate,Host_IID,Cust_IID,"
                                                  "Cust_Linkman_Name,EmployeeName,CatalogIID) values "
                                                  "(%s,0,'PG-1',%s,%s,%s,'王经理','小李',%s);"),
                                   {g(dispatch), conn->DateTimeToSQL(book->GetBusinessDate()), g(host), g(cust),
                                    g(repair::kGeneral)})),
              S_OK);
    // In stock: five of A, three of B.
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
    // Set before Save, so saving the voucher also books its goods; the check on part A below
    // relies on 5 being in stock by then.
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
    // %1 and %2 become the ids of A and B, giving 5 of the first and 3 of the second.
    in->SetField(QStringLiteral("WareSetXML"), QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"5\" PerPrice=\"2\"/>"
                                                              "<WareRow WareIID=\"%2\" Number=\"3\" PerPrice=\"2\"/></Wareset>")
                                                   .arg(a.toString(), b.toString()));
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    in->SetAccountBook(nullptr);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    // Fetches the part anew on each call to read the current amount. A part that is not found
    // gives -1, which equals none of the expected amounts.
    auto stock = [&](const TGUID& ware) {
        ComPtr<IWareElement> e = zelvo->GetWare(ware);
        return e ? e->GetStockAmountByStoreRoom(kBuiltInStoreRoomIID) : Currency::fromInt(-1);
    };
    ASSERT_EQ(stock(a), Currency::fromInt(5));

    // The dispatch's command: the settlement form, two parts, posted.
    ComPtr<TAssignmentElement> d(new TAssignmentElement);
    d->SetID(dispatch);
    d->SetAccountBook(book.get());
    // Loads the dispatch's row by its id; the menu is asked for only after this succeeds.
    ASSERT_EQ(d->GetSynchronization()->Synchronize(0, nullptr), 0);
    TMenuItemDynArray dispatchItems;
    d->GetMenuItems(dispatchItems, TGUID(), {});
    TMenuItem* toSettlement = itemNamed(dispatchItems, QStringLiteral("AcGenerateSettlement"));
    ASSERT_TRUE(toSettlement);
    DialogScriptOf<TFmSRVAgreement> settlementScript({[&](TFmSRVAgreement* f) {
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        // Selecting the old content first makes the typed 80 replace it instead of being added to
        // it.
        f->EHoursFee->selectAll();
        QTest::keyClicks(f->EHoursFee, QStringLiteral("80"));
        ComPtr<IRowSet> rows = f->WarGrid->RowSet();
        ASSERT_TRUE(rows);
        // The loop below needs rows 0 and 1; one row is added here and the assertion on each line
        // catches a missing one.
        rows->AddNewRow();
        for (const auto& [row, ware, quantity] : {std::tuple{0, a, "2"}, std::tuple{1, b, "1"}}) {
            ComPtr<IWareRow> line = query<IWareRow>(rows->GetRow(row));
            ASSERT_TRUE(line);
            // The part is set on the line before its quantity is typed.
            line->SetWare(zelvo->GetWare(ware).get());
            f->WarGrid->setFocus();
            TypeIntoCell(f->WarGrid, 5, row + 1, QString::fromLatin1(quantity));
        }
        f->SaveAsPosted();
        // A refused save leaves the form open. The balloon's words are reported as the failure and
        // the form is rejected, so the script does not leave it waiting for input.
        if (f->isVisible()) {
            ADD_FAILURE() << f->LastBalloonTitle.toStdString() << " " << f->LastBalloonText.toStdString();
            f->reject();
        }
    }});
    toSettlement->OnClick(*toSettlement);
    ASSERT_EQ(settlementScript.shown, 1);
    // The form hands nothing back, so the new settlement is found by its machine; Status=0 in the
    // query also proves that it was posted.
    const Variant settlementID = conn->QueryValue("select IID From V_SRVAgreement where Status=0 and Host_IID=" + g(host));
    ASSERT_FALSE(settlementID.isNull());
    ComPtr<TSRVAgreementElement> s(new TSRVAgreementElement);
    s->SetID(ColumnGuid(settlementID));
    s->SetAccountBook(book.get());
    ASSERT_EQ(s->GetSynchronization()->Synchronize(0, nullptr), 0);
    // Both typed lines must have reached the saved settlement.
    EXPECT_EQ(s->Field(QStringLiteral("WaresetLineCnt")).toInt(), 2);

    // The settlement's command: the outbound form on the prefilled draft.
    TMenuItemDynArray items;
    s->GetMenuItems(items, TGUID(), {});
    TMenuItem* toOutbound = itemNamed(items, QStringLiteral("GenerateOutStoreRoom"));
    ASSERT_TRUE(toOutbound);
    DialogScriptOf<TFmOutStoreRoom> outboundScript({[&](TFmOutStoreRoom* f) {
        // The prefilled draft has no number yet: the user draws one.
        QTest::mouseClick(f->Lsn, Qt::LeftButton);
        // Saved as a draft on purpose, so the stock can be checked once before posting and once
        // after.
        f->SaveAsDraft();
        if (f->isVisible()) {
            ADD_FAILURE() << "the outbound form refused: " << f->LastBalloonTitle.toStdString() << " " << f->LastBalloonText.toStdString();
            f->reject();
        }
    }});
    toOutbound->OnClick(*toOutbound);
    ASSERT_EQ(outboundScript.shown, 1);
    // The settlement element remembers the voucher its command produced; its id leads to the saved
    // row.
    ComPtr<TGoodsVoucher> generated = s->LastGenerated();
    ASSERT_TRUE(generated);
    const QString where = " From V_OutStoreRoom where IID=" + g(generated->GetID());
    EXPECT_EQ(conn->QueryValue("select Status" + where).toInt(), kVoucherDraft);
    // The machine has to travel from the dispatch through the settlement to the outbound voucher.
    EXPECT_EQ(ColumnGuid(conn->QueryValue("select Host_IID" + where)), host);
    // Generating the voucher must leave exactly one log entry under the settlement's id.
    EXPECT_EQ(conn->QueryValue("select Count(1) From LVReplyLog where VIID=" + g(s->GetID())).toInt(), 1);
    EXPECT_EQ(stock(a), Currency::fromInt(5)) << "a draft moves nothing";

    // A new element loaded from the book is posted, so the posting works from what was saved and
    // not from what the form held in memory.
    ComPtr<TOutStoreRoomElement> out(new TOutStoreRoomElement);
    out->SetID(generated->GetID());
    out->SetAccountBook(book.get());
    ASSERT_EQ(out->GetSynchronization()->Synchronize(0, nullptr), 0);
    ASSERT_EQ(out->SqlOp()->Post(true), 0);
    // The amounts follow from the settlement's lines: 5 - 2 = 3 for A and 3 - 1 = 2 for B.
    EXPECT_EQ(stock(a), Currency::fromInt(3));
    EXPECT_EQ(stock(b), Currency::fromInt(2));
    // The three vouchers are detached from the book before the test ends, as was done for the
    // inbound voucher above.
    for (TDBVoucher* v : std::initializer_list<TDBVoucher*>{out.get(), s.get(), d.get()}) v->SetAccountBook(nullptr);
}

}  // namespace

}  // namespace RepairToStockWindowTestFile
