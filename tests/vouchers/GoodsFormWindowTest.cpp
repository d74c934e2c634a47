// A goods voucher generated from another one, in the real main window: its
// entry form opens on the generated lines to be posted, without the
// continue box; cancelling or a refused check writes nothing, OK after the
// question inserts the voucher under the IID it was generated with. The
// line editor hints the stock of the line's ware at its quantity.

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace GoodsFormWindowTestFile {

using namespace uitest;

namespace {

// Registers the kinds in its constructor, so they are in place before the test body calls open();
// the window, the book and the message boxes the test answers come from MainWindowFixture.
class GoodsImportWindow : public MainWindowFixture {
protected:
    GoodsImportWindow()
    {
        RegisterZelvoKinds();
    }
};

// The two cases share one book and run in order: the inbound pass makes the stock and finds the
// room that the outbound pass then draws on. Within a pass the same voucher object is opened
// twice, so the second opening also shows that a cancelled one leaves it fit to be saved.
TEST_F(GoodsImportWindow, AGeneratedVoucherIsSavedOnlyThroughItsFormsOK)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID ware = TGUID::create(), cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,'A-1','',%s,12);"),
                                   {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    // The doubled quote is SQL's escape for one apostrophe, so the outbound voucher's customer has
    // a name that breaks any statement it is pasted into unquoted.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,PriceStyle,PriceRate) "
                                                  "values (%s,%s,0,'O''Brien 机械',1,90);"),
                                   {conn->GuidToSQL(cust), conn->GuidToSQL(TGUID())})),
              S_OK);
    ComPtr<TProviderManager> providers(new TProviderManager);
    providers->SetAccountBook(book.get());
    auto* provider = dynamic_cast<TProviderElement*>(query<IProviderElement>(providers->NewElement()).get());
    ASSERT_TRUE(provider);
    provider->SetField(QStringLiteral("ProviderName"), QStringLiteral("东风配件"));
    const TGUID providerID = TGUID::create();
    // The ID is set before Save so that providerID can serve as the inbound voucher's counterpart
    // below.
    provider->SetID(providerID);
    ASSERT_EQ(provider->Save(), 0);

    // Five come in from the provider, then three go out to the customer:
    // each voucher as a generator leaves it (IID, draft, counterpart, lines,
    // no number), opened twice: cancelled after a refusal, then saved.
    struct Case {
        const char* name;
        ComPtr<TGoodsVoucher> voucher;
        QString table, organColumn;
        TGUID organ;
        int quantity;
    };
    // Inbound must stay first: the outbound case expects the five already in stock.
    Case cases[] = {
        {"inbound", ComPtr<TGoodsVoucher>(new TInStoreRoomElement), QStringLiteral("V_InStoreRoom"),
         QStringLiteral("Provider_IID"), providerID, 5},
        {"outbound", ComPtr<TGoodsVoucher>(new TOutStoreRoomElement), QStringLiteral("V_OutStoreRoom"),
         QStringLiteral("Cust_IID"), cust, 3},
    };
    // Null in the first pass, where the test names no room; read back from the saved inbound row,
    // it makes the second pass take goods out of the room they went into.
    TGUID room;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGoodsVoucher* v = c.voucher.get();
        v->SetAccountBook(book.get());
        v->Reset();
        const TGUID id = TGUID::create();
        v->SetID(id);
        v->SetField(QStringLiteral("Status"), kVoucherDraft);
        // Left empty so that the first OK has something to be refused for.
        v->SetField(QStringLiteral("SN"), QString());
        v->SetField(c.organColumn, c.organ.toString());
        if (!room.isNull()) v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("WareSetXML"),
                    QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"2\"/></Wareset>")
                        .arg(ware.toString())
                        .arg(c.quantity));
        ComPtr<INewOneAble> newOne = query<INewOneAble>(v->GetEditable());
        ASSERT_TRUE(newOne);
        // Counts by the IID given above, so it tells both that cancelling left no row and that
        // saving kept this IID; a row inserted under a fresh one would count 0.
        const QString rowsOfIt = Format(QStringLiteral("select Count(1) from %s where IID=%s"), {c.table, conn->GuidToSQL(id)});

        QString firstRefusal;
        // Both start at the opposite of what is expected, so the checks fail if the script never
        // reads the form.
        bool continueShown = true, draftTicked = true;
        Currency lineQuantity;
        DialogScriptOf<TFmGoodsVoucher> cancelled({[&](TFmGoodsVoucher* f) {
            continueShown = f->cbContinue->isVisible();
            draftTicked = f->EisDraft->isChecked();
            if (ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0))) lineQuantity = line->GetQuantity();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);  // no number yet
            // Only the balloon text up to its first carriage return is compared.
            firstRefusal = f->LastBalloonTitle + QLatin1Char('|') + f->LastBalloonText.section(QLatin1Char('\r'), 0, 0);
            EXPECT_TRUE(f->isVisible());
            QTest::mouseClick(f->BtCancel, Qt::LeftButton);
        }});
        EXPECT_EQ(newOne->NewOneAndSave(), E_FAIL);
        EXPECT_EQ(cancelled.shown, 1);
        EXPECT_FALSE(continueShown);
        EXPECT_FALSE(draftTicked) << "a generated draft is to be posted";
        EXPECT_EQ(lineQuantity, Currency::fromInt(c.quantity)) << "the form shows the generated lines";
        EXPECT_EQ(firstRefusal, QStringLiteral("必录项|[单据编号]不能为空。"));
        EXPECT_EQ(conn->QueryValue(rowsOfIt).toInt(), 0);

        // The answer is set before the form opens, because the question comes up inside the click
        // on OK; the count taken here lets the check below see this pass's question alone.
        const int questions = boxes.count();
        boxes.answer(IDOK);
        // A question mark is not a hint the ware's cell may give: that one is expected empty, so
        // an unread value cannot pass for it.
        QString quantityHint = QStringLiteral("?"), wareHint = QStringLiteral("?");
        DialogScriptOf<TFmGoodsVoucher> saved({[&](TFmGoodsVoucher* f) {
            f->DrawGrid1->setFocus();
            // Column 5 is the quantity and column 1 the ware; grid row 1 is the voucher's only
            // line, row 0 of the RowSet. The editor is shown again after each move, before its
            // tooltip is read for that cell.
            for (const auto& [col, hint] : {std::pair{5, &quantityHint}, std::pair{1, &wareHint}}) {
                f->DrawGrid1->SetCurrentCell(col, 1);
                f->DrawGrid1->ShowEditor();
                *hint = f->DrawGrid1->Editor()->toolTip();
            }
            // Must come before OK: the voucher still has no number, which is what the first
            // opening was refused for, and the saved row is checked for a non-empty SN.
            QTest::mouseClick(f->Lsn, Qt::LeftButton);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            // A form still open here would keep NewOneAndSave waiting, so its balloon is recorded
            // as the failure and the form is rejected.
            if (f->isVisible()) {
                ADD_FAILURE() << f->LastBalloonTitle.toStdString() << ' ' << f->LastBalloonText.toStdString();
                f->reject();
            }
        }});
        EXPECT_EQ(newOne->NewOneAndSave(), 0);
        EXPECT_EQ(saved.shown, 1);
        // The stock before this voucher: none, then the five that came in.
        if (c.quantity == 3) {
            EXPECT_TRUE(quantityHint.contains(QLatin1Char('5'))) << quantityHint.toStdString();
        } else {
            EXPECT_FALSE(quantityHint.isEmpty());
        }
        EXPECT_EQ(wareHint, QString()) << "no hint at the ware's cell";
        EXPECT_EQ(boxes.count(), questions + 1) << "asked before posting";
        EXPECT_EQ(conn->QueryValue(rowsOfIt + QStringLiteral(" and Status=0 and SN<>''")).toInt(), 1);
        room = ColumnGuid(conn->QueryValue(
            Format(QStringLiteral("select StoreRoomIID from %s where IID=%s"), {c.table, conn->GuidToSQL(id)})));
        EXPECT_FALSE(room.isNull());
        // The voucher lives on in cases until the test ends, so it is detached from the book here,
        // once its pass is done.
        v->SetAccountBook(nullptr);
    }
    ComPtr<IWareElement> theWare = query<IZelvoAccountBookElement>(book)->GetWare(ware);
    ASSERT_TRUE(theWare);
    // 5 in less 3 out leaves 2. Had the cancelled inbound opening been booked as well, it would be
    // 10 - 3 = 7.
    EXPECT_EQ(theWare->GetStockAmountByStoreRoom(room), Currency::fromInt(2));
}

}  // namespace

}  // namespace GoodsFormWindowTestFile
