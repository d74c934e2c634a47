// Cash settlement in the real main window, clicked through the voucher
// page's menu as a person does: a draft outbound voucher is posted, settled
// in part (the dialog refuses an empty and a too large amount first), the
// receipt is in today's receipts list with the voucher as its source and
// the page offers the undo; undone, the receipt is void. Then the price and
// kind adjustments through their dialogs, and a transfer's cost check.

#include <QButtonGroup>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "controls/CellView/CellView.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "vouchers/goods/FmVoucherAdjust.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/FmCashSettle.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"
#include "vouchers/GoodsBook.h"
#include "ui/WindowClicks.h"
#include "vouchers/money/Receipt.h"
#include "support/OneDay.h"

namespace CashSettlementWindowTestFile {

using namespace uitest;

namespace {

// The tests below share this fixture's book, connection, customer and voucher. Those handles are
// empty until openWithDraft has run, so a test calls it first. The menu helpers and where() work
// on the outbound voucher held here; a test on another voucher brings its own.
class CashSettlementWindow : public MainWindowFixture {
protected:
    // The constructor runs before the test body, so the kinds are registered by the time
    // openWithDraft opens the window.
    CashSettlementWindow() { RegisterZelvoKinds(); }

    // The window on a book with a customer, ten of a ware in the built-in
    // store room and a draft outbound voucher of four at 25.
    void openWithDraft()
    {
        // The ASSERTs in this function leave only this function, not the test that called it. The
        // tests therefore wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with an
        // empty book or voucher.
        open();
        book = window->GetAccountBook();
        ASSERT_TRUE(book);
        conn = book->GetDataConn();
        // The ware's ID stays local. A test that needs it later reads it back from EWare, which
        // works while the book holds this single ware.
        const TGUID ware = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%s,'A-1','','滤清器');"),
                                       {conn->GuidToSQL(ware)})),
                  S_OK);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'东风机械')"),
                                       {conn->GuidToSQL(cust), conn->GuidToSQL(kCustKindIID)})),
                  S_OK);
        // arg() fills the lowest numbered place left, so the ware goes into %1 here and %2 stays
        // open for the quantity: lines.arg(10) makes the purchase and lines.arg(4) the sale, both
        // at 25.
        const QString lines =
            QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"25\"/></Wareset>").arg(ware.toString());
        // The purchase is stored as posted before the sale exists, so the store room has ten
        // pieces to cover the four sold. It gets no VrDate here; the closed month test dates it
        // itself.
        ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
        in->SetAccountBook(book.get());
        in->Reset();
        in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
        in->SetField(QStringLiteral("Status"), kVoucherPosted);
        in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        in->SetField(QStringLiteral("WareSetXML"), lines.arg(10));
        ASSERT_EQ(in->SqlOp()->Save(true), 0);
        in->SetAccountBook(nullptr);
        // Unlike the purchase above, this element stays attached to the book after saving, because
        // the window shows it and its menu commands work on it. TearDown detaches it.
        voucher = new TOutStoreRoomElement;
        voucher->SetAccountBook(book.get());
        voucher->Reset();
        voucher->SetField(QStringLiteral("SN"), QStringLiteral("2026012-007"));
        voucher->SetField(QStringLiteral("VrDate"), book->GetBusinessDate());
        voucher->SetField(QStringLiteral("Status"), kVoucherDraft);
        voucher->SetField(QStringLiteral("Cust_IID"), cust.toString());
        voucher->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        // The kind dialog later expects its button 0 to be checked for this kind, so changing it
        // here breaks the kind adjustment test.
        voucher->SetField(QStringLiteral("CatalogIID"), movement::kCashSale.toString());
        voucher->SetField(QStringLiteral("WareSetXML"), lines.arg(4));
        // Four at 25 make 100. The amount before discount is the same, so the voucher starts
        // without a discount and a later price of 80 gives a discount of 80/100 = 0.8.
        voucher->SetField(QStringLiteral("WareAmount"), Currency::fromInt(100));
        voucher->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(100));
        // Nothing received yet: this zero is the state the undo of a settlement has to bring back.
        voucher->SetField(QStringLiteral("FirstReceived"), Currency());
        ASSERT_EQ(voucher->SqlOp()->Save(true), 0);
    }
    void TearDown() override
    {
        // TearDown also runs after openWithDraft has failed early, when there may be no voucher
        // yet.
        if (voucher) voucher->SetAccountBook(nullptr);
    }

    // The voucher's page in the window and its menu as the page pops it up.
    QMenu* pageMenu()
    {
        // The voucher is shown anew on each call, which also brings the window back from another
        // page, such as the receipts list. The menu is made anew too, so a caller fetches it again
        // after a command to see the items that fit the new state.
        window->ShowElement(static_cast<IVoucherElement*>(voucher.get()));
        auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        if (!page) return nullptr;
        QMenu* menu = page->MakeContextMenu(QPoint(5, 5));
        // popup() returns at once where exec() would block until the menu closed, so the test
        // itself can click in the open menu. The wait that follows gives the menu time to appear,
        // but its result is not checked.
        menu->popup(page->mapToGlobal(QPoint(5, 5)));
        (void)QTest::qWaitForWindowExposed(menu);
        return menu;
    }
    // The texts come back as the actions hold them, with the ampersand of the shortcut and the
    // trailing dots, so an expected caption has to be spelled the same way, as in 现结(&S)...
    QStringList captions(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) out << a->text();
        return out;
    }
    // Clicks the item of the open menu; false when it has none.
    bool click(QMenu* menu, const QString& caption)
    {
        // The whole caption is compared, shortcut mark included; a part of it finds nothing.
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                // The action's rectangle is in the menu's own coordinates, so its centre can be
                // clicked directly. A dialog or box opened by the command comes up before this
                // function returns, which is why scripts and box answers have to be set up before
                // the call.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // The command runs once the menu is done with the click.
                QApplication::processEvents();
                return true;
            }
        // An open popup would catch the mouse clicks meant for the next step, so it is closed when
        // the caption is missing.
        menu->close();
        return false;
    }
    // The item of the page's menu clicked; false when the menu lacks it.
    bool chooseFromPageMenu(const QString& caption)
    {
        QMenu* menu = pageMenu();
        // Without a page there is no menu to click in, and the null check turns that into the same
        // false as a missing item.
        return menu && click(menu, caption);
    }
    // Starts with a blank so it can follow "select X" directly. The test that needs an update cuts
    // off the From part and keeps the where clause.
    QString where() { return " From V_OutStoreRoom where IID=" + conn->GuidToSQL(voucher->GetID()); }

    ComPtr<ISqlAccountBookElement> book;
    ComPtr<ISqlDataConn> conn;
    // The ID is made with the fixture, and googletest builds a new fixture for each test, so tests
    // do not share a customer.
    TGUID cust = TGUID::create();
    ComPtr<TOutStoreRoomElement> voucher;
};

// The price dialog's reason typed, then 确定.
void giveReasonAndOK(TFmAbjustVrPrice* f)
{
    // The reason typed here turns up in the reply log: the test of the written texts looks for 因
    // VIP, so the two must change together.
    f->EPriceReason->setFocus();
    QTest::keyClicks(f->EPriceReason, QStringLiteral("VIP"));
    QTest::mouseClick(f->BtOK, Qt::LeftButton);
}

// Types an amount into a money edit as a person does.
void typeSettleAmount(TMoneyEdit* edit, const QString& text)
{
    edit->setFocus();
    // The edit may come prefilled, the new price with 100 for instance. Without clearing it first
    // the typed digits would be mixed with the old ones instead of replacing them.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TEST_F(CashSettlementWindow, PostSettleSeeTheReceiptUndo)
{
    // A fatal failure in the setup ends the test here instead of running on into empty handles.
    ASSERT_NO_FATAL_FAILURE(openWithDraft());
    TFmMain& w = *window;

    // Posted through the page's menu, after its question.
    boxes.answer(IDYES);
    QMenu* menu = pageMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(captions(menu).contains(QStringLiteral("现结(&S)...")));
    // The question comes up while the click is being handled, so its answer had to be queued
    // before this line.
    ASSERT_TRUE(click(menu, QStringLiteral("过账(&P)")));
    // Read from the database rather than from the element, so the check covers what was really
    // stored.
    ASSERT_EQ(conn->QueryValue("select Status" + where()).toInt(), kVoucherPosted);

    QStringList refusals;
    // The script has to exist before the menu item is clicked, since the dialog opens during that
    // click. The lambda then acts as the user, and the counter checked afterwards proves that it
    // ran.
    DialogScriptOf<TFmCashSettle> script({[&](TFmCashSettle* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("现结"));
        // The dialog proposes the voucher's full amount; the field for a part stays hidden until
        // the part option is chosen.
        EXPECT_EQ(f->ESettlePrice->Value(), Currency::fromInt(100));
        EXPECT_FALSE(f->ESettleAmount->isVisible());
        // A radio button reacts only on its indicator and label, and the middle of a wide one can
        // lie beyond both. Four pixels from the left edge, at half height, hits the indicator.
        QTest::mouseClick(f->RSettlesome, Qt::LeftButton, {}, QPoint(4, f->RSettlesome->height() / 2));
        EXPECT_TRUE(f->ESettleAmount->isVisible());
        auto ok = [&] {
            // Cleared before each try, so that a refusal without a balloon cannot pass with the
            // title left by the one before.
            f->LastBalloonTitle.clear();
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            // A dialog still visible after 确定 has refused. An accepted amount closes it and adds
            // nothing, so the four tries below leave three entries, each made of the balloon's
            // title and the control it points at.
            if (f->isVisible()) refusals << f->LastBalloonTitle + QLatin1Char('|') + f->LastBalloonControl->objectName();
        };
        // First try with the part option chosen and no amount typed. Then come 500, more than the
        // 100 due, and -30, which must both be refused as invalid, and at last 30, which is taken.
        ok();
        typeSettleAmount(f->ESettleAmount, QStringLiteral("500"));
        ok();
        typeSettleAmount(f->ESettleAmount, QStringLiteral("-30"));
        ok();
        typeSettleAmount(f->ESettleAmount, QStringLiteral("30"));
        ok();
    }});
    menu = pageMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(click(menu, QStringLiteral("现结(&S)...")));
    // One showing for four tries: the refusals kept the same dialog open.
    ASSERT_EQ(script.shown, 1);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("请输入结算金额|ESettleAmount"), QStringLiteral("结算金额无效|ESettleAmount"),
                                     QStringLiteral("结算金额无效|ESettleAmount")}));
    EXPECT_EQ(conn->QueryValue("select FirstReceived" + where()).toCurrency(), Currency::fromInt(30));

    // The page offers the undo now.
    menu = pageMenu();
    ASSERT_TRUE(menu);
    // The two commands replace each other: once something is received the menu offers the undo and
    // no longer the settlement.
    EXPECT_TRUE(captions(menu).contains(QStringLiteral("弃结(&L)...")));
    EXPECT_FALSE(captions(menu).contains(QStringLiteral("现结(&S)...")));
    menu->close();

    // Today's receipts: the receipt, its source the voucher.
    ComPtr<IInterface> node = book->ResolvePath(kReceiptKindIID.toString());
    // The pointer is plain and the queried interface is a temporary, but node still holds the
    // object, so manager stays valid as long as node does.
    auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(node).get());
    ASSERT_TRUE(manager);
    // The manager's folders are built first, then read; the first of them is today's list.
    ASSERT_EQ(manager->BuildCollections(), 0);
    ComPtr<IInterface> today = manager->GetItems()->Get(0);
    w.ShowElement(today.get());
    auto* list = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->LView->GetItemCount(), 1);
    ComPtr<IInterfaceList> rows = query<ICollection>(today)->GetItems();
    ASSERT_TRUE(rows && rows->Count() == 1);
    // The row opens the receipt itself.
    ComPtr<IInterface> opened = query<IShortCutElement>(rows->Get(0))->GetTarget();
    // The row holds a shortcut, and its target is reached through an interface. Identity() gives
    // the object behind it for the cast, and an empty target ends in the ASSERT instead of a
    // crash.
    auto* receipt = dynamic_cast<TMoneyVoucher*>(opened ? opened->Identity() : nullptr);
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->GetOwnColumnValue(5).toString(), QStringLiteral("2026012-007"));
    EXPECT_EQ(receipt->GetSum(), Currency::fromInt(30));
    // Kept for the database query after the undo, when the receipt is no longer to be found in the
    // list.
    const TGUID receiptID = receipt->GetID();

    // Undone after the question: the receipt is void, the voucher unsettled.
    boxes.answer(IDOK);
    menu = pageMenu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(click(menu, QStringLiteral("弃结(&L)...")));
    // At least two boxes by now: the question before posting and the one before the undo. The last
    // one must be the undo's, naming the voucher by its number.
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确实要弃结2026012-007吗!"));
    // The undo leaves the receipt's row in place and changes its status, so it can still be found
    // by its ID.
    EXPECT_EQ(conn->QueryValue("select Status From V_WareReceiveMoney where IID=" + conn->GuidToSQL(receiptID)).toInt(),
              kVoucherVoidPosted);
    EXPECT_EQ(conn->QueryValue("select FirstReceived" + where()).toCurrency(), Currency());
    // Back (Alt+Left) to the receipts the clerk saw before: read again
    // without 刷新, the void receipt is gone from them.
    // The key goes to the main window as the clerk's hand would: the boxes
    // are closed and the main window is the active one again.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
    QApplication::processEvents();
    // The page is fetched again because pageMenu had moved the window on to the voucher; going
    // back has to land on a list page.
    list = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(list);
    // Proves that this is the very list shown earlier and not another one that happens to be
    // empty. The count below then has to have gone from 1 to 0.
    EXPECT_TRUE(SameObject(list->LView->GetCellSet().get(), query<ICellSet>(today).get()));
    EXPECT_EQ(list->LView->GetItemCount(), 0) << "a void receipt is not listed";
    menu = pageMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(captions(menu).contains(QStringLiteral("现结(&S)...")));
    menu->close();
}

TEST_F(CashSettlementWindow, AdjustPriceAndKindThroughTheirDialogs)
{
    ASSERT_NO_FATAL_FAILURE(openWithDraft());
    // Posted directly through the SQL object, so no question has to be answered. The posting
    // leaves no entry in the reply log, which the count at the end of the test relies on.
    ASSERT_EQ(voucher->SqlOp()->Post(true), 0);

    QString priceRefusal;
    DialogScriptOf<TFmAbjustVrPrice> price({[&](TFmAbjustVrPrice* f) {
        // 确定 is disabled as long as no adjustment has been opened. The button clicked next opens
        // the price part and changes its own caption to show it.
        EXPECT_FALSE(f->BtOK->isEnabled());
        EXPECT_EQ(f->SbAbjustPrice->text(), QStringLiteral("调整结算价格>>"));
        QTest::mouseClick(f->SbAbjustPrice, Qt::LeftButton);
        EXPECT_EQ(f->SbAbjustPrice->text(), QStringLiteral("调整结算价格为<<"));
        EXPECT_EQ(f->ENewPrice->Value(), Currency::fromInt(100));
        typeSettleAmount(f->ENewPrice, QStringLiteral("80"));
        // Tried on purpose without a reason: the dialog must stay open with a balloon. Its title
        // is copied at once, before the second try with a reason closes the dialog.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        priceRefusal = f->LastBalloonTitle;
        giveReasonAndOK(f);
    }});
    ASSERT_TRUE(chooseFromPageMenu(QStringLiteral("调整结算价格(&A)...")));
    ASSERT_EQ(price.shown, 1);
    EXPECT_EQ(priceRefusal, QStringLiteral("请输入调价原因"));
    EXPECT_EQ(conn->QueryValue("select WareAmount" + where()).toCurrency(), Currency::fromInt(80));
    // 80 of 100 is a discount of 0.8, and it has to reach the voucher's ware line as well. The
    // voucher has one line, hence the count of 1.
    EXPECT_EQ(conn->QueryValue("select Count(1) From RWareOut where VDiscount=0.8 and VIID=" + conn->GuidToSQL(voucher->GetID()))
                  .toInt(),
              1);

    DialogScriptOf<TFmAbjustOutVrCatalog> kind({[&](TFmAbjustOutVrCatalog* f) {
        // Button 0 stands for the kind the voucher was made with; button 2, clicked next, must
        // turn it into the gift kind checked below.
        EXPECT_TRUE(f->ECatalogItems->button(0)->isChecked());
        QAbstractButton* gift = f->ECatalogItems->button(2);
        QTest::mouseClick(gift, Qt::LeftButton, {}, QPoint(4, gift->height() / 2));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    ASSERT_TRUE(chooseFromPageMenu(QStringLiteral("调整出库类型(&T)...")));
    ASSERT_EQ(kind.shown, 1);
    EXPECT_EQ(ColumnGuid(conn->QueryValue("select CatalogIID" + where())), movement::kGiftOut);
    // The kind is stored on the voucher and again on its ware lines, so the adjustment has to
    // change both places.
    EXPECT_EQ(ColumnGuid(conn->QueryValue("select CatalogIID From RWareOut where VIID=" + conn->GuidToSQL(voucher->GetID()))),
              movement::kGiftOut);
    // One reply for the price and one for the kind.
    EXPECT_EQ(conn->QueryValue("select Count(1) From LVReplyLog where VIID=" + conn->GuidToSQL(voucher->GetID())).toInt(), 2);
}

// The texts the settlement and the price adjustment write, amounts in
// ten-thousands, each typed into its dialog: a part settled ("部分结算",
// which takes no 0) and undone again, then the price changed step by step
// through 0, a fraction, 1,500, 20,000 and 120,000.
TEST_F(CashSettlementWindow, SettlementAndPriceTextsWriteAmountsInTenThousands)
{
    ASSERT_NO_FATAL_FAILURE(openWithDraft());
    ASSERT_EQ(voucher->SqlOp()->Post(true), 0);
    // The amount is raised to 200,000 so that the largest part settled below, 120,000, stays under
    // it. where() begins with its From part, which an update cannot take there, so that is cut out
    // and the where clause remains.
    ASSERT_EQ(conn->Execute("update V_OutStoreRoom set WareAmount=200000, WareAmountbeforeDiscount=200000" +
                            QString(where()).replace(QStringLiteral(" From V_OutStoreRoom"), QString())),
              S_OK);
    // The update went past the element in memory, so its fields are brought to the same amounts by
    // hand.
    voucher->SetField(QStringLiteral("WareAmount"), Currency::fromInt(200000));
    voucher->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(200000));
    const QString replies = " From LVReplyLog where VIID=" + conn->GuidToSQL(voucher->GetID());
    // Counts the replies whose text matches exactly. A result of 1 means the text was written
    // once, neither missing nor doubled.
    auto replied = [&](const QString& column, const QString& text) {
        return conn->QueryValue(Format(QStringLiteral("select Count(1)%s and %s=%s"), {replies, column, conn->StrToSQL(text)}))
            .toInt();
    };

    // Typed amount and expected text. 12345.5 is above ten thousand and yet stays written out with
    // its fraction, while 20000 and 120000 are shortened to 2万 and 12万.
    const std::pair<const char*, const char*> parts[] = {
        {"12345.5", "12,345.5"}, {"1500", "1,500"}, {"20000", "2万"}, {"120000", "12万"}};
    for (const auto& [typed, shown] : parts) {
        SCOPED_TRACE(typed);
        // A new script for each amount, so its counter starts again at 0 and the check for one
        // showing holds in each pass.
        DialogScriptOf<TFmCashSettle> settle({[&](TFmCashSettle* f) {
            QTest::mouseClick(f->RSettlesome, Qt::LeftButton, {}, QPoint(4, f->RSettlesome->height() / 2));
            typeSettleAmount(f->ESettleAmount, QString::fromLatin1(typed));
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        }});
        ASSERT_TRUE(chooseFromPageMenu(QStringLiteral("现结(&S)...")));
        ASSERT_EQ(settle.shown, 1);
        EXPECT_EQ(replied(QStringLiteral("InfoTxt"), QStringLiteral("部分结算 ") + QString::fromUtf8(shown)), 1);
        // Each part is undone before the next: while something is received the menu lacks 现结, and
        // the next pass could not start.
        boxes.answer(IDOK);
        ASSERT_TRUE(chooseFromPageMenu(QStringLiteral("弃结(&L)...")));
        ASSERT_EQ(conn->QueryValue("select FirstReceived" + where()).toCurrency(), Currency());
    }

    // The price list has a 0 in front, which a part settlement would not take.
    const std::pair<const char*, const char*> prices[] = {
        {"0", "0"}, {"12345.5", "12,345.5"}, {"1500", "1,500"}, {"20000", "2万"}, {"120000", "12万"}};
    // The first change starts from the 200,000 set above. After that each new price becomes the
    // old one of the next text: 20万->0, then 0->12,345.5, then 12,345.5->1,500.
    QString old = QStringLiteral("20万");
    for (const auto& [typed, shown] : prices) {
        SCOPED_TRACE(typed);
        DialogScriptOf<TFmAbjustVrPrice> price({[&](TFmAbjustVrPrice* f) {
            QTest::mouseClick(f->SbAbjustPrice, Qt::LeftButton);
            typeSettleAmount(f->ENewPrice, QString::fromLatin1(typed));
            giveReasonAndOK(f);
        }});
        ASSERT_TRUE(chooseFromPageMenu(QStringLiteral("调整结算价格(&A)...")));
        ASSERT_EQ(price.shown, 1);
        const QString now = QString::fromUtf8(shown);
        // The price text is looked up in InfoHtml, whereas the settlement's was in InfoTxt.
        EXPECT_EQ(replied(QStringLiteral("InfoHtml"), Format(QStringLiteral("因 VIP 调整结算价格 %s->%s"), {old, now})), 1);
        old = now;
    }
}

// The inbound voucher's page: its amount adjusted through the price dialog
// (the explanation appended to the remarks), its kind through its own
// dialog, and the cost check's box.
TEST_F(CashSettlementWindow, AnInboundVouchersAdjustmentsAndCostCheck)
{
    ASSERT_NO_FATAL_FAILURE(openWithDraft());
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-2"));
    in->SetField(QStringLiteral("VrDate"), book->GetBusinessDate());
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
    in->SetField(QStringLiteral("CatalogIID"), movement::kCreditPurchase.toString());
    // The lines are borrowed from the draft sale, four at 25, which agrees with the amount of 100
    // set below.
    in->SetField(QStringLiteral("WareSetXML"), voucher->Text("WareSetXML"));
    in->SetField(QStringLiteral("WareAmount"), Currency::fromInt(100));
    in->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(100));
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    // The fixture's pageMenu is tied to the outbound voucher, so the inbound one gets its own
    // version. It gives null when the page is of another type, and the callers check for that
    // before clicking.
    auto menuOf = [&] {
        window->ShowElement(static_cast<IVoucherElement*>(in.get()));
        auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        QMenu* menu = page ? page->MakeContextMenu(QPoint(5, 5)) : nullptr;
        if (menu) menu->popup(page->mapToGlobal(QPoint(5, 5)));
        return menu;
    };
    // Hides the fixture's where() in this test: from here on the queries read the inbound
    // voucher's view.
    const QString where = " From V_InStoreRoom where IID=" + conn->GuidToSQL(in->GetID());

    DialogScriptOf<TFmAbjustVrPrice> price({[&](TFmAbjustVrPrice* f) {
        QTest::mouseClick(f->SbAbjustPrice, Qt::LeftButton);
        typeSettleAmount(f->ENewPrice, QStringLiteral("95"));
        f->EPriceReason->setFocus();
        QTest::keyClicks(f->EPriceReason, QStringLiteral("invoice"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    QMenu* menu = menuOf();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(click(menu, QStringLiteral("调整结算价格(&A)...")));
    ASSERT_EQ(price.shown, 1);
    EXPECT_EQ(conn->QueryValue("select WareAmount" + where).toCurrency(), Currency::fromInt(95));
    // The remark begins with the user's name and the typed reason run together. Only this
    // beginning is compared, and the whole remark is printed when it differs.
    EXPECT_TRUE(conn->QueryValue("select Comments" + where).toString().startsWith(QStringLiteral("Administrator因invoice将结算价")))
        << conn->QueryValue("select Comments" + where).toString().toStdString();

    DialogScriptOf<TFmAbjustInVrCatalog> kind({[&](TFmAbjustInVrCatalog* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("调整入库类型"));
        // Button 3 in this dialog is the inbound gift kind, as the checks on the voucher and its
        // ware lines below confirm; the outbound dialog has its gift under 2.
        QAbstractButton* gift = f->ECatalogItems->button(3);
        QTest::mouseClick(gift, Qt::LeftButton, {}, QPoint(4, gift->height() / 2));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    menu = menuOf();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(click(menu, QStringLiteral("调整入库类型(&T)...")));
    ASSERT_EQ(kind.shown, 1);
    EXPECT_EQ(ColumnGuid(conn->QueryValue("select CatalogIID" + where)), movement::kGiftIn);
    EXPECT_EQ(ColumnGuid(conn->QueryValue("select CatalogIID From RWareIn where VIID=" + conn->GuidToSQL(in->GetID()))),
              movement::kGiftIn);

    // Earlier steps may have shown boxes of their own, so the check is for exactly one more and
    // not for a total.
    const int before = boxes.count();
    menu = menuOf();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(click(menu, QStringLiteral("配件成本变动(&R)...")));
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("IN-2成本核算"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("成本"))) << boxes.last().text.toStdString();
    in->SetAccountBook(nullptr);
}

// A transfer's list row offers its cost check: the transfer's amount
// against the cost of its lines, in a box named after its number.
TEST_F(CashSettlementWindow, ATransfersCostCheckFromItsListRow)
{
    ASSERT_NO_FATAL_FAILURE(openWithDraft());
    // A transfer needs two different store rooms, and the book so far uses just the built-in one.
    const TGUID other = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName) values (%s,%s,'二库')"),
                                   {conn->GuidToSQL(other), conn->GuidToSQL(kStoreRoomKindIID)})),
              S_OK);
    ComPtr<TMoveWareElement> move(new TMoveWareElement);
    move->SetAccountBook(book.get());
    move->Reset();
    move->SetField(QStringLiteral("SN"), QStringLiteral("MW-1"));
    move->SetField(QStringLiteral("VrDate"), book->GetBusinessDate());
    move->SetField(QStringLiteral("Status"), kVoucherPosted);
    move->SetField(QStringLiteral("FromStoreRoomIID"), kBuiltInStoreRoomIID.toString());
    move->SetField(QStringLiteral("ToStoreRoomIID"), other.toString());
    move->SetField(QStringLiteral("WareSetXML"), voucher->Text("WareSetXML"));
    // Set to 120 although the lines cost 100, so that the check has a difference to report.
    move->SetField(QStringLiteral("WareAmount"), Currency::fromInt(120));
    ASSERT_EQ(move->SqlOp()->Save(true), 0);
    // The cost is read while the transfer still has its book, before it is detached on the next
    // line.
    const Currency cost = move->GetLinesCost();
    move->SetAccountBook(nullptr);
    EXPECT_EQ(cost, Currency::fromInt(100));  // four at the 25 they came in at

    ComPtr<TGoodsVoucherManager> manager(new TGoodsVoucherManager(MoveWareKind()));
    // The kind's list folders; the last one is not limited to a period, so the row is found
    // whatever the date.
    QList<ComPtr<ISqlCollection>> lists = goodsbook::folders(manager.get(), book.get());
    ASSERT_FALSE(lists.isEmpty());
    window->ShowElement(lists.last().get());  // 所有配件调拨单
    TCellView* view = ShownList(*window);
    ASSERT_TRUE(view);
    const int row = RowWithText(view, QStringLiteral("MW-1"));
    ASSERT_GE(row, 0);
    const int before = boxes.count();
    // Picks the command in the row's menu and gives back the captions the menu showed, which are
    // printed if the command is not among them.
    const QStringList shown = ChooseFromRowMenu(view, row, QStringLiteral("成本核算(&R)"));
    EXPECT_TRUE(shown.contains(QStringLiteral("成本核算(&R)"))) << qPrintable(shown.join(u'|'));
    ASSERT_EQ(boxes.count(), before + 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("MW-1成本核算"));
    // 120 less the cost of 100 is 20, and 20 of 100 is 20%.
    EXPECT_EQ(boxes.last().text, QStringLiteral("成本100.00 进货价高于成本价20.00 变化率20.00%"));
}


// In a closed month the cost checks compare the month's cost with the wares'
// present cost: ten bought at 10 and five sold at 30 last month, closed at
// 10; this month's ten at 25 raise the average to 20. The inbound's and the
// outbound's boxes, chosen from their list rows, give the long form.
TEST_F(CashSettlementWindow, AClosedMonthsCostChecksTellTheCostChangeSinceTheVoucher)
{
    ASSERT_NO_FATAL_FAILURE(openWithDraft());
    const QDate today = toQDateTime(book->GetBusinessDate()).date();
    // Taken from the first of the month, so stepping back cannot run into a shorter month, and
    // January leads to December of the year before. The vouchers are then dated the fifth, well
    // inside that month.
    const QDate last = QDate(today.year(), today.month(), 1).addMonths(-1);
    const TDateTime dated = fromQDateTime(last.addDays(4).startOfDay());
    const QString lines = QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/></Wareset>");
    // The setup kept the ware's ID to itself; the book has one ware, so the query needs no
    // condition.
    const TGUID ware = ColumnGuid(conn->QueryValue(QStringLiteral("select IID From EWare")));
    // A posted voucher of last month: number, kind, quantity, price.
    auto store = [&](TGoodsVoucher* v, const QString& sn, const TGUID& kind, int number, int price) {
        // Takes over the element made in the call, so it is released when the lambda ends.
        ComPtr<TGoodsVoucher> keep(v);
        v->SetAccountBook(book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("VrDate"), dated);
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        // The field is set where the voucher has it, so the same lambda serves the purchase and
        // the sale.
        if (v->HasField(QStringLiteral("Cust_IID"))) v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        v->SetField(QStringLiteral("CatalogIID"), kind.toString());
        v->SetField(QStringLiteral("WareSetXML"), lines.arg(ware.toString()).arg(number).arg(price));
        v->SetField(QStringLiteral("WareAmount"), Currency::fromInt(number * price));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(number * price));
        EXPECT_EQ(v->SqlOp()->Save(true), 0) << qPrintable(sn);
        v->SetAccountBook(nullptr);
    };
    // The purchase goes in before the sale, so that there is stock to sell from. Five at 10 are
    // left over from last month.
    store(new TInStoreRoomElement, QStringLiteral("IN-0"), movement::kCreditPurchase, 10, 10);
    store(new TOutStoreRoomElement, QStringLiteral("OUT-0"), movement::kCreditSale, 5, 30);
    // The fixture's purchase of ten at 25 belongs to this month.
    conn->Execute(Format(QStringLiteral("update V_InStoreRoom set VrDate=%s where SN='IN-1';"),
                         {conn->DateTimeToSQL(book->GetBusinessDate())}));
    // The date is kept on the ware lines as well as on the voucher, so both must be moved into
    // this month; otherwise the two would disagree about the month the purchase belongs to.
    conn->Execute(Format(QStringLiteral("update RWareIn set VrDate=%s where VIID=(select IID From V_InStoreRoom where SN='IN-1');"),
                         {conn->DateTimeToSQL(book->GetBusinessDate())}));

    const TGUID period = TGUID::create();
    // The procedure that builds the period and the insert of its row are run together in one
    // transaction, under the same ID and for the same first day of last month.
    ASSERT_EQ(conn->ExecuteTrans(conn->JoinSQL(
                  {Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                          {conn->GuidToSQL(period), conn->StrToSQL(last.toString(QStringLiteral("yyyy-MM-dd")))}),
                   Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                          {conn->GuidToSQL(period), conn->DateTimeToSQL(fromQDateTime(last.startOfDay())),
                           conn->DateTimeToSQL(book->GetBusinessDate())})})),
              S_OK);
    // Closing must have marked last month's purchase with the new period and left this month's
    // without one. The long form of the box depends on this difference.
    ASSERT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select PeriodIID From V_InStoreRoom where SN='IN-0'"))), period);
    ASSERT_TRUE(conn->QueryValue(QStringLiteral("select PeriodIID From V_InStoreRoom where SN='IN-1'")).isNull());

    // The change runs from the voucher's date to today, read as the command
    // shows it.
    const QString from = DateToStr(dated);
    // The expected text is split in two because the date range stands between the parts, and its
    // end is known only when the command has run.
    struct Check {
        const TGoodsVoucherKind* kind;
        QString sn, command, caption, costs, change;
    };
    // Five left at 10 and ten bought at 25 make 300 for 15, an average of 20; the draft sale does
    // not count. IN-0 paid 100 for ten: 200 at today's average, so 100 less, or -50%. OUT-0 sold
    // five for 150: profit 100 on a cost of 50, but 50 on today's 100.
    const Check checks[] = {
        {InStoreRoomKind(), QStringLiteral("IN-0"), QStringLiteral("配件成本变动(&R)"), QStringLiteral("IN-0成本核算"),
         from + QStringLiteral("成本100.00 进货价高于成本价0.00 变化率0.00%\r\n"
                               "平均成本200.00 进货价高于成本价-100.00 变化率-50.00%\r\n\r\n"),
         QStringLiteral(" 成本变动 100.00 成本变动率 100.00%")},
        {OutStoreRoomKind(), QStringLiteral("OUT-0"), QStringLiteral("利润核算(&R)"), QStringLiteral("OUT-0利润核算"),
         from + QStringLiteral("成本50.00 毛利100.00 毛利率200.00%\r\n"
                               "平均成本100.00 毛利50.00 毛利率50.00%\r\n\r\n"),
         QStringLiteral(" 成本变动 50.00 成本变动率 100.00%")},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.sn.toStdString());
        // A manager for the kind being checked, since the purchase and the sale stand in different
        // lists.
        ComPtr<TGoodsVoucherManager> manager(new TGoodsVoucherManager(c.kind));
        QList<ComPtr<ISqlCollection>> lists = goodsbook::folders(manager.get(), book.get());
        ASSERT_FALSE(lists.isEmpty());
        window->ShowElement(lists.last().get());  // all of the kind's vouchers
        TCellView* view = ShownList(*window);
        ASSERT_TRUE(view);
        const int row = RowWithText(view, c.sn);
        ASSERT_GE(row, 0);
        // Again where a midnight fell between the command and today's read.
        testsupport::withinOneDay([&] {
            // Counted inside the lambda, so a repeated run starts from the boxes already shown by
            // the first.
            const int before = boxes.count();
            const QStringList shown = ChooseFromRowMenu(view, row, c.command);
            ASSERT_EQ(boxes.count(), before + 1) << qPrintable(shown.join(u'|'));
            EXPECT_EQ(boxes.last().caption, c.caption);
            // Today's date is read here, after the command, and must match the one in the box.
            EXPECT_EQ(boxes.last().text, c.costs + from + QStringLiteral(" 至 ") + DateToStr(Date()) + c.change);
        });
    }
}

}  // namespace

}  // namespace CashSettlementWindowTestFile
