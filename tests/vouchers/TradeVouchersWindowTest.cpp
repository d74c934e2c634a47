// Quotations and purchase orders in the real main window, typed and clicked
// as a clerk does: a quotation of three lines for a customer at 90 % is
// entered from the make-voucher bar; its page's "生成配件出库单(&A)..."
// opens the outbound form in import mode on its customer and lines; numbered
// and posted there, the stock goes down, the window shows the new voucher
// and the quotation's page links to it. A purchase order becomes a posted
// inbound voucher the same way, and the stock goes up.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/cust/CustFolder.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/TypeKeys.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/FmInStoreRoom.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/order/FmOrder.h"
#include "vouchers/goods/order/Order.h"
#include "core/Option.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"
#include "vouchers/goods/quotation/FmQuotation.h"

namespace TradeVouchersWindowTestFile {

using namespace uitest;

namespace {

// Drives the real main window over a fresh book: openBook() seeds wares, stock, a customer and a
// provider, and the tests then type vouchers into the forms and check the result in the tables and
// on the page. openBook() has to come first, because stock(), stored() and count() read the book,
// conn and wares it fills. A form's script is set up before the click that opens the form, since
// the click returns only when the form is done. Vouchers that a test keeps go into shown, so that
// TearDown can detach them from the book.
class TradeVouchersWindow : public MainWindowFixture {
protected:
    // Registered in the constructor, so the kinds are known before a test body opens the window.
    TradeVouchersWindow() { RegisterZelvoKinds(); }

    // The window on a book with three wares, ten of each in the built-in
    // store room, a customer and a provider.
    TFmMain& openBook()
    {
        TFmMain& w = open();
        book = w.GetAccountBook();
        EXPECT_TRUE(book);
        conn = book->GetDataConn();
        // The goods XML grows in the same loop that inserts the wares, so the opening voucher
        // below has one row for each of them.
        QString lines = QStringLiteral("<Wareset>");
        const char* serials[] = {"A-1", "A-2", "A-3"};
        for (int i = 0; i < 3; ++i) {
            wares[i] = TGUID::create();
            // Sale prices are 10, 20 and 30 and purchase prices 5, 10 and 15. The quotation test's
            // totals rest on the sale prices: 2 x 10 + 3 x 20 + 1 x 30 = 110.
            EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,OutPrice,InPrice) "
                                                          "values (%s,%s,%s,'',%s,%d,%d);"),
                                           {conn->GuidToSQL(wares[i]), conn->GuidToSQL(TGUID()),
                                            conn->StrToSQL(QLatin1String(serials[i])),
                                            conn->StrToSQL(QStringLiteral("滤芯%1").arg(i + 1)), (i + 1) * 10, (i + 1) * 5})),
                      S_OK);
            lines += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"10\" PerPrice=\"%2\"/>").arg(wares[i].toString()).arg((i + 1) * 5);
        }
        // The opening stock comes from a posted inbound voucher instead of rows written straight
        // into the stock tables, so stock() starts from what posting itself records: 10 of each
        // ware.
        ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
        in->SetAccountBook(book.get());
        // Reset fills in a new voucher's own values, so it runs once the book is attached and
        // before the fields below are set.
        in->Reset();
        in->SetField(QStringLiteral("SN"), QStringLiteral("IN-0"));
        in->SetField(QStringLiteral("Status"), kVoucherPosted);
        in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        in->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
        in->SetField(QStringLiteral("WareSetXML"), lines + QStringLiteral("</Wareset>"));
        EXPECT_EQ(in->SqlOp()->Save(true), 0);
        // This voucher is not in shown, so it is detached here and not in TearDown.
        in->SetAccountBook(nullptr);

        ComPtr<TCustManager> custs(new TCustManager);
        custs->SetAccountBook(book.get());
        cust = query<ICustElement>(custs->NewElement());
        if (auto* c = dynamic_cast<TCustElement*>(cust.get())) {
            // The markup characters in the name are deliberate test data: the voucher's page must
            // show them as typed, which the quotation test checks in the page's plain text.
            c->SetField(QStringLiteral("CustName"), QStringLiteral("宏达 <工程> & Co"));
            // The ID is given before the save, and the tests later compare it with the one the
            // form's customer field holds.
            c->SetID(TGUID::create());
            EXPECT_EQ(c->Save(), 0);
        }
        ComPtr<TProviderManager> providers(new TProviderManager);
        providers->SetAccountBook(book.get());
        provider = query<IProviderElement>(providers->NewElement());
        if (auto* p = dynamic_cast<TProviderElement*>(provider.get())) {
            p->SetField(QStringLiteral("ProviderName"), QStringLiteral("东风配件"));
            p->SetID(TGUID::create());
            EXPECT_EQ(p->Save(), 0);
        }
        return w;
    }
    void TearDown() override
    {
        // The vouchers still point at the book, so they let go of it before the base fixture takes
        // the window down.
        for (auto& v : shown) v->SetAccountBook(nullptr);
        shown.clear();
        MainWindowFixture::TearDown();
    }
    // The make-voucher bar's button of the action.
    QPushButton* barButton(TFmMain& w, const char* action)
    {
        // Brings up the four bars in turn and takes the button only where it is visible, since a
        // button of that name on a bar not shown cannot be clicked. The bar that had it stays up
        // for the caller's click; null means that none of the four had it.
        for (int bar = 0; bar < 4; ++bar) {
            w.ShowTaskBar(bar);
            for (QPushButton* b : w.findChildren<QPushButton*>(QLatin1String(action)))
                if (b->isVisible()) return b;
        }
        return nullptr;
    }
    // Keys go where the focus is, as they do for a person.
    static QWidget* focused()
    {
        // Pending events run first, so a focus change caused by the previous key has taken effect
        // before the next key is sent.
        QApplication::processEvents();
        QWidget* w = QApplication::focusWidget();
        EXPECT_TRUE(w) << "no control has the focus";
        // With no focus the failure is already recorded; the active modal form then stands in as
        // the target for the key.
        return w ? w : QApplication::activeModalWidget();
    }
    // The target is looked up again for each key, because Enter in the grid can move the focus to
    // another cell's editor.
    static void key(Qt::Key k) { QTest::keyClick(focused(), k); }
    static void typeHere(const QString& text) { TypeKeys(focused(), text); }
    // A line typed from the current line's number cell: number, Enter,
    // quantity, Enter, the price offered kept with Enter.
    static void typeLine(const char* number, const char* quantity)
    {
        // Starts in the number cell and, after the third Enter, leaves the cursor in the next
        // line's number cell. That is why several calls can follow a single clickCell.
        typeHere(QLatin1String(number));
        key(Qt::Key_Return);
        typeHere(QLatin1String(quantity));
        key(Qt::Key_Return);
        key(Qt::Key_Return);
    }
    static void clickCell(TAdvDrawGrid* grid, int col, int row)
    {
        // The click goes to the viewport, the widget that draws the cells, at the centre of the
        // cell's rectangle.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, row).center());
    }
    // The voucher of the table, read from the book (the only one).
    template <class V>
    ComPtr<V> stored(const char* table)
    {
        // The query has no condition, so the table must hold just the one voucher; the callers
        // assert a count of 1 first.
        const TGUID id = ColumnGuid(conn->QueryValue(QStringLiteral("select IID From %1").arg(QLatin1String(table))));
        EXPECT_FALSE(id.isNull()) << table;
        ComPtr<V> v(new V);
        // ID and book are both set before Synchronize, which loads the voucher's row by them.
        v->SetID(id);
        v->SetAccountBook(book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        // Keeps the voucher alive for the rest of the test and hands it to TearDown for detaching.
        shown << ComPtr<TGoodsVoucher>(v.get());
        return v;
    }
    // The voucher's page in the window, and its menu's item clicked.
    TFrmViewPage_Html* showPage(TFmMain& w, TGoodsVoucher* v)
    {
        // The window shows its vouchers in one page widget, so a page pointer from an earlier call
        // shows whatever was opened last. Call this again before reading a voucher's page after
        // another one was shown. The result is null when the current page is not an HTML page.
        w.ShowElement(static_cast<IVoucherElement*>(v));
        return dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    }
    bool clickMenu(TFrmViewPage_Html* page, const QString& caption)
    {
        // The caption must match the item's text exactly, with its mnemonic and dots, as in
        // "生成配件出库单(&A)...". A command that opens a form runs it before this returns, so the form's
        // script and any box answers must be in place beforehand. False means there is no such
        // item, and the menu is closed again.
        QMenu* menu = page->MakeContextMenu(QPoint(5, 5));
        menu->popup(page->mapToGlobal(QPoint(5, 5)));
        (void)QTest::qWaitForWindowExposed(menu);
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                // The command runs once the menu is done with the click.
                QApplication::processEvents();
                return true;
            }
        menu->close();
        return false;
    }
    Currency stock(int i)
    {
        // The one condition fills both %1 places, so receipts and issues are summed for the same
        // ware. The coalesce turns the sum of no rows into 0; without it a ware never issued would
        // give null instead of its stock. Ten received and two issued give 8.
        const QString where = "WareIID=" + conn->GuidToSQL(wares[i]);
        return Currency::fromDouble(conn->QueryValue(QStringLiteral("select (select coalesce(Sum(Amount),0) From RWareIn where %1) "
                                                                    "- (select coalesce(Sum(Amount),0) From RWareOut where %1)")
                                                         .arg(where))
                                        .toDouble());
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }

    // Set by openBook() and empty until then.
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<ISqlDataConn> conn;
    // wares[i] is the ware with serial A-(i+1), the same index that stock() takes.
    TGUID wares[3];
    ComPtr<ICustElement> cust;
    ComPtr<IProviderElement> provider;
    // Vouchers read or made by a test that are still attached to the book.
    QList<ComPtr<TGoodsVoucher>> shown;
};

// OK clicked on a form that must save: a form still open names the balloon
// that held it, and is closed so the script ends.
template <class Form>
void PressOKToSave(Form* f)
{
    // A form that has gone after the click accepted the input; one still visible refused it, and
    // its last balloon says why.
    QTest::mouseClick(f->BtOK, Qt::LeftButton);
    if (!f->isVisible()) return;
    ADD_FAILURE() << f->LastBalloonTitle.toStdString() << ' ' << f->LastBalloonText.toStdString();
    // Closing is put off to the event loop, so the script's own code finishes on a form that is
    // still open. With the form as context, the call is dropped if the form is destroyed first.
    QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
}

}  // namespace

TEST_F(TradeVouchersWindow, AQuotationBecomesAPostedOutboundVoucher)
{
    TFmMain& w = openBook();
    QPushButton* button = barButton(w, "AcQuotation");
    ASSERT_TRUE(button) << "the make-voucher bar's quotation button";

    QString quoted;
    // Answers the picker that a typed name may open, and must live as long as names are being
    // typed.
    SelectLastRow select;
    DialogScriptOf<TFmQuotation> entry({[&](TFmQuotation* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_FALSE(f->ESN->text().isEmpty()) << "a new quotation draws its number";
        EXPECT_FALSE(f->EisDraft->isVisible()) << "a quotation is saved, never drafted";
        EXPECT_EQ(f->EEmployee_Name->currentText(), QStringLiteral("Administrator")) << "the user in charge";
        // The customer is refused first, then chosen.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        // OK with no customer must leave the form open and point its balloon at the customer
        // field; the rest of the script relies on the same form still being there.
        EXPECT_EQ(f->LastBalloonControl, f->ECustElement);
        EXPECT_EQ(f->LastBalloonText, QStringLiteral("[客户]不能为空。\r\n点击 客户... 标签按钮可进行选择输入。"));
        PickByName(f->ECustElement, QStringLiteral("宏达"));
        EXPECT_EQ(f->ECustElement->GetElementID(), query<IUniqueObject>(cust)->GetID());
        // The customer was saved with a name and no contact, so the form offers the customer's own
        // name, which is then overtyped.
        EXPECT_EQ(f->ELinkMan_Name->text(), QStringLiteral("宏达 <工程> & Co")) << "the customer's own contact";
        TypeInto(f->ELinkMan_Name, QStringLiteral("王经理"));
        clickCell(f->DrawGrid1, 1, 1);
        typeLine("A-1", "2");
        typeLine("A-2", "3");
        typeLine("A-3", "1");
        TypeInto(f->EPercent, QStringLiteral("90"));
        // Recomputes the totals before the amount is read, so that it includes the percentage just
        // typed: 110 x 90 % = 99.00.
        f->UpdateTotals();
        quoted = f->EPayAbleAmount->text();
        PressOKToSave(f);
    }});
    // Returns once the form has closed, so quoted is filled and the script has run by the next
    // line.
    button->click();
    ASSERT_EQ(entry.shown, 1);
    EXPECT_EQ(quoted, QStringLiteral("99.00"));

    // The book: one saved quotation of three lines at 90 % of 110.
    ASSERT_EQ(count(QStringLiteral("select Count(1) From V_Quotation")), 1);
    EXPECT_EQ(count(QStringLiteral("select Status From V_Quotation")), 0);
    EXPECT_EQ(count(QStringLiteral("select WaresetLineCnt From V_Quotation")), 3);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select WareAmount From V_Quotation")).toDouble(), 99.0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Cust_Linkman_Name From V_Quotation")).toString(), QStringLiteral("王经理"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Progress From V_Quotation")).toString(), QStringLiteral("报价"));
    ComPtr<TQuotationElement> quotation = stored<TQuotationElement>("V_Quotation");

    // The page's command opens the outbound form on the quotation's
    // customer and lines; numbered there and posted.
    TFrmViewPage_Html* page = showPage(w, quotation.get());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("宏达 <工程> & Co"))) << "escaped, shown as typed";
    // Queued before the form opens, because the question comes up inside the script's OK click.
    // Just one answer is given, for the OK that posts; the earlier OK without a number is to be
    // refused before any question.
    boxes.answer(IDOK);  // the posting question
    QString number;
    QString refusal;
    DialogScriptOf<TFmOutStoreRoom> generated({[&](TFmOutStoreRoom* f) {
        // No number yet: OK asks for one, 单据编号>> gives the kind's next.
        EXPECT_TRUE(f->ESN->text().isEmpty()) << "opens without a number";
        EXPECT_EQ(f->ECustElement->GetElementID(), query<IUniqueObject>(cust)->GetID());
        EXPECT_FALSE(f->EIsDraft->isChecked()) << "to be posted";
        EXPECT_EQ(f->DrawGrid1->RowSet()->GetItems()->Count(), 4) << "three lines and one to type the next";
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        // Kept only when the balloon points at the number field; a refusal about anything else
        // leaves the text empty and fails the comparison after the script.
        if (f->LastBalloonControl == f->ESN) refusal = f->LastBalloonText;
        // Clicking the label draws the number and puts it in the field, which the second OK needs.
        QTest::mouseClick(f->Lsn, Qt::LeftButton);
        number = f->ESN->text();
        PressOKToSave(f);
    }});
    ASSERT_TRUE(clickMenu(page, QStringLiteral("生成配件出库单(&A)...")));
    ASSERT_EQ(generated.shown, 1);
    EXPECT_EQ(refusal, QStringLiteral("[单据编号]不能为空。\r\n点击 单据编号>> 标签按钮可自动生成编号。"));
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    // The month is padded to three digits and followed by a running number, so the first voucher
    // of March 2026 would be 2026003-001.
    EXPECT_EQ(number, Format(QStringLiteral("%d%.3d-001"), {y, m})) << "the kind's next number";

    // One posted outbound voucher at the lines' full total; the stock went
    // down; one reply row and one flow row.
    ASSERT_EQ(count(QStringLiteral("select Count(1) From V_OutStoreRoom")), 1);
    EXPECT_EQ(count(QStringLiteral("select Status From V_OutStoreRoom")), kVoucherPosted);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select SN From V_OutStoreRoom")).toString(), number);
    // The lines pass on at their own prices, 20 + 60 + 30, and not at the 99 the customer was
    // quoted.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select WareAmount From V_OutStoreRoom")).toDouble(), 110.0)
        << "the quotation's discount does not pass on";
    // Ten of each ware less the quoted 2, 3 and 1.
    EXPECT_EQ(stock(0), Currency::fromInt(8));
    EXPECT_EQ(stock(1), Currency::fromInt(7));
    EXPECT_EQ(stock(2), Currency::fromInt(9));
    // Both logs are keyed by the source voucher, so the quotation's ID finds them and not the
    // outbound voucher's.
    const QString source = conn->GuidToSQL(quotation->GetID());
    EXPECT_EQ(count("select Count(1) From LVReplyLog where VIID=" + source), 1);
    EXPECT_EQ(count("select Count(1) From RWorkFlowLog where VSourceIID=" + source), 1);
    // The window shows the new voucher.
    auto* now = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->EmbedWB->toPlainText().contains(number));

    // The quotation's page links to it; the link opens it.
    page = showPage(w, quotation.get());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("生成配件出库单 ") + number));
    ClickLink(page->EmbedWB, number);
    QApplication::processEvents();
    now = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(now);
    // The one page widget now shows the outbound voucher.
    EXPECT_TRUE(now->EmbedWB->toPlainText().contains(number));
    EXPECT_TRUE(now->EmbedWB->toPlainText().contains(QStringLiteral("配件出库单")));
    // The quotation's page also contains the number and the words 配件出库单, inside its link line.
    // Only the absence of the 生成 wording proves that the link really left that page.
    EXPECT_FALSE(now->EmbedWB->toPlainText().contains(QStringLiteral("生成配件出库单")));
    (void)w.grab();
}

TEST_F(TradeVouchersWindow, APurchaseOrderBecomesAPostedInboundVoucher)
{
    TFmMain& w = openBook();
    QPushButton* button = barButton(w, "AcOrder");
    ASSERT_TRUE(button) << "the make-voucher bar's order button";

    SelectLastRow select;
    DialogScriptOf<TFmOrder> entry({[&](TFmOrder* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_FALSE(f->ESN->text().isEmpty());
        EXPECT_FALSE(f->EEmployee_Name->isVisible()) << "an order names no employee";
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_EQ(f->LastBalloonControl, f->EProviderElement);
        // An order's form reports a missing provider in the balloon's title, where the quotation's
        // form is checked by the balloon's text.
        EXPECT_EQ(f->LastBalloonTitle, QStringLiteral("供货商... 不能为空。"));
        PickByName(f->EProviderElement, QStringLiteral("东风"));
        EXPECT_EQ(f->EProviderElement->GetElementID(), query<IUniqueObject>(provider)->GetID());
        TypeInto(f->ELinkMan_Name, QStringLiteral("仓库 老李"));
        TypeInto(f->EAddress, QStringLiteral("江北路 1 号"));
        clickCell(f->DrawGrid1, 1, 1);
        typeLine("A-2", "5");
        PressOKToSave(f);
    }});
    button->click();
    ASSERT_EQ(entry.shown, 1);
    ASSERT_EQ(count(QStringLiteral("select Count(1) From V_Order")), 1);
    EXPECT_EQ(count(QStringLiteral("select Status From V_Order")), 0);
    // The script never touches this field, so the value is the one a new order starts with.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select TranportStyle From V_Order")).toString(), QStringLiteral("自提"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Linkman_Name From V_Order")).toString(), QStringLiteral("仓库 老李"));
    ComPtr<TOrderElement> order = stored<TOrderElement>("V_Order");

    TFrmViewPage_Html* page = showPage(w, order.get());
    ASSERT_TRUE(page);
    boxes.answer(IDOK);  // the posting question
    QString number;
    DialogScriptOf<TFmInStoreRoom> generated({[&](TFmInStoreRoom* f) {
        EXPECT_TRUE(f->ESN->text().isEmpty()) << "opens without a number";
        EXPECT_EQ(f->EProviderElement->GetElementID(), query<IUniqueObject>(provider)->GetID());
        // The number is drawn before OK is pressed, so this form is saved at the first try.
        QTest::mouseClick(f->Lsn, Qt::LeftButton);
        number = f->ESN->text();
        EXPECT_FALSE(number.isEmpty());
        PressOKToSave(f);
    }});
    ASSERT_TRUE(clickMenu(page, QStringLiteral("生成配件入库单")));
    ASSERT_EQ(generated.shown, 1);

    // IN-0 is the opening stock voucher from openBook(), kept in the same table, and has to be
    // left out of the count.
    ASSERT_EQ(count(QStringLiteral("select Count(1) From V_InStoreRoom where SN<>'IN-0'")), 1);
    EXPECT_EQ(count(QStringLiteral("select Status From V_InStoreRoom where SN<>'IN-0'")), kVoucherPosted);
    // The ten in stock and the five ordered.
    EXPECT_EQ(stock(1), Currency::fromInt(15));
    const QString source = conn->GuidToSQL(order->GetID());
    EXPECT_EQ(count("select Count(1) From LVReplyLog where VIID=" + source), 1);
    EXPECT_EQ(count("select Count(1) From RWorkFlowLog where VSourceIID=" + source), 1);
    page = showPage(w, order.get());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("生成配件入库单 ") + number));
    (void)w.grab();
}

// A voucher made from an order opens in the store room the inbound form holds
// (the room the clerk last saved an inbound voucher in, 保持库房 on), not in
// the first room; with the option off it opens in the first room.
TEST_F(TradeVouchersWindow, AGeneratedVoucherOpensInTheRoomTheFormHolds)
{
    TFmMain& w = openBook();
    const TGUID second = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'二号库房');"),
                                   {conn->GuidToSQL(second), conn->GuidToSQL(TGUID())})),
              S_OK);
    ComPtr<TOrderElement> order(new TOrderElement);
    order->SetAccountBook(book.get());
    order->Reset();
    order->SetField(QStringLiteral("SN"), QStringLiteral("OR-1"));
    order->SetField(QStringLiteral("Status"), kVoucherPosted);
    order->SetField(QStringLiteral("Provider_IID"), query<IUniqueObject>(provider)->GetID().toString());
    order->SetField(QStringLiteral("WareSetXML"),
                    QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"5\"/></Wareset>").arg(wares[0].toString()));
    ASSERT_EQ(order->SqlOp()->Save(true), 0);
    shown << ComPtr<TGoodsVoucher>(order.get());

    // An inbound voucher typed into the second room and kept as a draft; the
    // provider's name has one match, which is taken without the picker.
    SelectLastRow select;
    QPushButton* button = barButton(w, "acInStoreRoom");
    ASSERT_TRUE(button);
    DialogScriptOf<TFmInStoreRoom> entry({[&](TFmInStoreRoom* f) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->EStoreRoomElement->setFocus();
        // Steps down one room at a time until the wanted one shows. The count bounds the loop, so
        // a list without that room ends in the failed check below and not in an endless loop.
        for (int i = 0; i < f->EStoreRoomElement->count() && f->EStoreRoomElement->currentText() != QStringLiteral("二号库房"); ++i)
            key(Qt::Key_Down);
        EXPECT_EQ(f->EStoreRoomElement->currentText(), QStringLiteral("二号库房"));
        PickByName(f->EProviderElement, QStringLiteral("东风"));
        EXPECT_EQ(f->EProviderElement->GetElementID(), query<IUniqueObject>(provider)->GetID());
        // offered would hold an entry had the picker come up for the provider's name.
        EXPECT_EQ(select.offered, QList<int>()) << "no picker for a single match";
        clickCell(f->DrawGrid1, 1, 1);
        typeLine("A-2", "1");
        // Clicks near the left edge, on the box itself, since the middle of a wide check box can
        // lie outside the part that reacts. As the voucher is kept as a draft, no answer to a
        // posting question is queued.
        QTest::mouseClick(f->EisDraft, Qt::LeftButton, {}, QPoint(4, f->EisDraft->height() / 2));
        PressOKToSave(f);
    }});
    button->click();
    ASSERT_EQ(entry.shown, 1);
    // The draft status singles out the voucher just typed, as the opening one is posted. Both IDs
    // come from the same database as text, so they compare without conversion.
    ASSERT_EQ(conn->QueryValue(QStringLiteral("select StoreRoomIID From V_InStoreRoom where Status=%1").arg(kVoucherDraft)).toString(),
              conn->QueryValue(QStringLiteral("select IID From EStoreRoom where StoreRoomName='二号库房'")).toString());

    // The generated voucher's room, with 保持库房 on and then off.
    QStringList rooms;
    auto seen = [&](TFmInStoreRoom* f) {
        // Records position and name, such as "1:二号库房", because the checks below need the position
        // for one room and the name for the other.
        rooms << QStringLiteral("%1:%2").arg(f->EStoreRoomElement->currentIndex()).arg(f->EStoreRoomElement->currentText());
        QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
    };
    // The same step twice, one for each pass of the loop below.
    DialogScriptOf<TFmInStoreRoom> generated({seen, seen});
    const QString holdKey = QStringLiteral("TAdVInStoreRoomElement");
    int stored = 0;
    // Remembers the mask held before the test, and whether there was one, for putting it back
    // after the loop.
    const bool hadMask = Option()->ReadHoldParam(holdKey, stored);
    // The two masks differ only in bit 0x10 (0x1B - 0x0B = 16), which is the one for 保持库房, so the
    // other held fields stay the same in both passes. The mask is written before the menu click,
    // as the form opens during that click.
    for (int mask : {0x1B, 0x0B}) {
        Option()->WriteHoldParam(holdKey, mask);
        TFrmViewPage_Html* page = showPage(w, order.get());
        ASSERT_TRUE(page);
        ASSERT_TRUE(clickMenu(page, QStringLiteral("生成配件入库单")));
    }
    Option()->WriteHoldParam(holdKey, hadMask ? stored : 0x1B);
    ASSERT_EQ(generated.shown, 2);
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_TRUE(rooms[0].endsWith(QStringLiteral(":二号库房"))) << rooms.join(u'|').toStdString();
    // The first room is recognised by its position, so the test does not depend on its name.
    EXPECT_TRUE(rooms[1].startsWith(QStringLiteral("0:"))) << rooms.join(u'|').toStdString();
    // Guards the two checks above: if 二号库房 were itself first in the list, "0:二号库房" would satisfy
    // both of them without the option having had any effect.
    EXPECT_NE(rooms[1], rooms[0]);
}

// Escape on a voucher generated from a quotation: unchanged, the form closes
// unasked (the quotation is still there); once the clerk changed its room or
// a line it asks as a new voucher's form does, and No keeps the form.
TEST_F(TradeVouchersWindow, EscapeOnAGeneratedVoucherAsksOnceTheClerkChangedIt)
{
    TFmMain& w = openBook();
    // A second room gives the room cases something to change to.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'二号库房');"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID())})),
              S_OK);
    ComPtr<TQuotationElement> quotation(new TQuotationElement);
    quotation->SetAccountBook(book.get());
    quotation->Reset();
    quotation->SetField(QStringLiteral("SN"), QStringLiteral("BJ-1"));
    quotation->SetField(QStringLiteral("Cust_IID"), query<IUniqueObject>(cust)->GetID().toString());
    quotation->SetField(QStringLiteral("WareSetXML"),
                        QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"10\"/></Wareset>").arg(wares[0].toString()));
    ASSERT_EQ(quotation->SqlOp()->Save(true), 0);
    shown << ComPtr<TGoodsVoucher>(quotation.get());

    enum class Change { None, Room, Line };
    struct Case {
        const char* name;
        Change change;
        QList<int> answers;  // to "discard?"
        // How many boxes must have come up, and below it whether Escape must have closed the form.
        int asked;
        bool closed;
    };
    const Case cases[] = {
        {"unchanged: closes unasked", Change::None, {}, 0, true},
        {"room changed: asks, kept", Change::Room, {IDNO}, 1, false},
        {"room changed: asks, given up", Change::Room, {IDYES}, 1, true},
        {"line changed: asks, kept", Change::Line, {IDNO}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the boxes and answers of the previous case, so the count below belongs to this
        // case alone.
        boxes.clear();
        for (int a : c.answers) boxes.answer(a);
        bool stillOpen = false;
        QString room;
        DialogScriptOf<TFmOutStoreRoom> generated({[&](TFmOutStoreRoom* f) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            const QString before = f->EStoreRoomElement->currentText();
            switch (c.change) {
            case Change::None: break;
            case Change::Room:
                ClickInto(f->EStoreRoomElement);
                // Moves to the neighbouring room that exists: up from any position but the first,
                // down from the first. A key towards the end of the list would change nothing, and
                // the case would then test an unchanged form.
                QTest::keyClick(f->EStoreRoomElement, f->EStoreRoomElement->currentIndex() ? Qt::Key_Up : Qt::Key_Down);
                EXPECT_NE(f->EStoreRoomElement->currentText(), before);
                break;
            case Change::Line:
                clickCell(f->DrawGrid1, 5, 1);
                typeHere(QStringLiteral("3"));
                // Enter commits the typed 3 to the line before Escape is pressed elsewhere.
                key(Qt::Key_Return);
                break;
            }
            room = f->EStoreRoomElement->currentText();
            // Escape is sent from the number field, so that it reaches the form and is not spent
            // on the room list or a cell's editor.
            ClickInto(f->ESN);
            QTest::keyClick(f->ESN, Qt::Key_Escape);
            // The key is handled, and the question answered, before keyClick returns, so the
            // visibility read here is the outcome.
            stillOpen = f->isVisible();
            if (stillOpen) {
                EXPECT_EQ(f->EStoreRoomElement->currentText(), room) << "the room as the clerk chose it";
                // After No the form is still running, and the menu click waits for it; it has to
                // be closed for the case to end. The expected count of one box also means that
                // this way of closing asks nothing further.
                QTimer::singleShot(0, f, [f] { f->done(QDialog::Rejected); });
            }
        }});
        TFrmViewPage_Html* page = showPage(w, quotation.get());
        ASSERT_TRUE(page);
        ASSERT_TRUE(clickMenu(page, QStringLiteral("生成配件出库单(&A)...")));
        ASSERT_EQ(generated.shown, 1);
        // An assertion, because the last box is read below and exists only if one came up.
        ASSERT_EQ(boxes.count(), c.asked);
        if (c.asked) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("录入的配件清单尚未保存,确定放弃吗?"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("配件出库单"));
        }
        EXPECT_EQ(stillOpen, !c.closed);
    }
    // Checked once after the four cases: neither giving up nor keeping the form may have written
    // an outbound voucher.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From V_OutStoreRoom")), 0);
}

}  // namespace TradeVouchersWindowTestFile
