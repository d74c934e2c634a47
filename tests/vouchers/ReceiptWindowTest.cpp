// A receipt entered in the real main window: the receipts' list page's new
// command opens the entry form, the required boxes are refused one by one
// with their balloons, and the saved receipt is in the list and the book.

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "app/CtrBalloon.h"
#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/capital/CapitalAccount.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/Option.h"
#include "product/ZelvoInterfaces.h"
#include "basic/cust/CustElement.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "vouchers/money/FmWareReceiveMoney.h"

namespace ReceiptWindowTestFile {

using namespace uitest;

namespace {

// Drives the receipt entry form with simulated clicks and typing, then checks the outcome with SQL
// on the same book. Each test first calls openWithCustomer(), which fills the book, connection,
// customer and cash account that the later steps use. The scripts given to DialogScriptOf act on
// the form while the menu item's OnClick runs, so they are set up before that call. What they see
// goes into local variables captured by reference and is compared after OnClick returns. A press
// of OK that raises no visible balloon is read as two empty strings.
std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::pair{b->Title(), b->Text()} : std::pair<QString, QString>{};
}

class ReceiptWindow : public MainWindowFixture {
protected:
    ReceiptWindow()
    {
        // Done in the constructor, so the kinds are registered before either test opens a book.
        RegisterZelvoKinds();
    }
    // The window open on the book, with the customer "东风机械" and the
    // book's cash account.
    void openWithCustomer()
    {
        open();
        book = window->GetAccountBook();
        // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
        // otherwise the test would go on with null members.
        ASSERT_TRUE(book);
        conn = book->GetDataConn();
        // A fresh id per run lets the queries on Cust_IID pick out just the receipts of this
        // test's customer.
        custID = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,%s)"),
                                       {conn->GuidToSQL(custID), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(QStringLiteral("东风机械"))})),
                  S_OK);
        ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
        ASSERT_TRUE(zelvo);
        // The customer is fetched through the book only after its row has been inserted.
        cust = zelvo->GetCust(custID);
        cash = zelvo->GetCapitalAccount(kCashCapitalAccountIID);
        ASSERT_TRUE(cust && cash);
    }

    ComPtr<ISqlAccountBookElement> book;
    ComPtr<ISqlDataConn> conn;
    TGUID custID;
    ComPtr<ICustElement> cust;
    ComPtr<ICapitalAccountElement> cash;
};

TEST_F(ReceiptWindow, ANewReceiptIsRefusedUntilCompleteThenListedAndInTheBook)
{
    ASSERT_NO_FATAL_FAILURE(openWithCustomer());
    TFmMain& w = *window;

    // The node is looked up by the id of the receipt kind; the cast to TVrManager is needed to
    // call BuildCollections, which has to run before the items are read.
    ComPtr<IInterface> node = book->ResolvePath(kReceiptKindIID.toString());
    auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(node).get());
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->BuildCollections(), 0);
    ASSERT_GT(manager->GetItems()->Count(), 0);
    // The first collection is taken as today's: the receipt saved below with its date untouched is
    // expected to appear in it.
    ComPtr<IInterface> today = manager->GetItems()->Get(0);
    w.ShowElement(today.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LView->GetItemCount(), 0);

    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(today)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    // The command is found by its exact caption, including the "(&N)" mnemonic, so a changed
    // caption fails at the ASSERT_NE below and the end iterator is never dereferenced.
    auto it = std::find_if(items.begin(), items.end(), [](const TMenuItem& m) {
        return m.Caption == QStringLiteral("新建 配件收款单 (&N)");
    });
    ASSERT_NE(it, items.end());

    using Refusal = std::tuple<QString, QString, QString>;  // box, title, text
    // One entry per refused press, in order, compared with the expected list once the form has
    // closed.
    QList<Refusal> refusals;
    QString sn;
    DialogScriptOf<TFmWareReceiveMoney> script({[&](TFmWareReceiveMoney* f) {
        // Presses OK and records where the focus went along with the balloon. With no focused
        // widget the name stays empty, which matches no expected entry.
        auto ok = [&] {
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            const auto [title, text] = balloon();
            refusals << Refusal{f->focusWidget() ? f->focusWidget()->objectName() : QString(),
                                title, text};
        };
        EXPECT_EQ(f->windowTitle(), QStringLiteral("配件收款单"));
        // The boxes above the pay-style tab, in its bill page and below it
        // start in one column.
        QApplication::processEvents();
        // The boxes sit in different parent widgets, so their left edges are compared in the
        // form's own coordinates.
        const auto left = [f](QWidget* box) { return box->mapTo(f, QPoint(0, 0)).x(); };
        for (QWidget* box : std::initializer_list<QWidget*>{f->EVrDate, f->EOrganName, f->EBankdraftSN, f->EAmount,
                                                            f->EEmployeeName})
            EXPECT_EQ(left(box), left(f->ESN)) << qPrintable(box->objectName());
        // The accept date box is on the second tab page, which has to be current and laid out
        // before its position means anything; the first page is brought back afterwards.
        QTest::mouseClick(f->EPayStyle->tabBar(), Qt::LeftButton, {}, f->EPayStyle->tabBar()->tabRect(1).center());
        QApplication::processEvents();
        EXPECT_EQ(left(f->EAcceptDateFrom), left(f->ESN));
        QTest::mouseClick(f->EPayStyle->tabBar(), Qt::LeftButton, {}, f->EPayStyle->tabBar()->tabRect(0).center());
        // The number is cleared so that the first press meets an empty box, even if the form
        // opened with a number already drawn.
        f->ESN->clear();
        ok();
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        // The number produced by clicking the label is kept, to be compared with the SN stored in
        // the book.
        sn = f->ESN->text();
        ok();
        // The customer element and the payer's name are two separate boxes, and both are filled
        // before the next press.
        f->ECustElement->SetElement(query<IElement>(cust).get());
        f->EOrganName->setText(QStringLiteral("东风机械"));
        ok();
        f->ECapitalAccountElement->SetElement(query<IElement>(cash).get());
        // The amount has not been touched yet. This press and the one after typing "0" must give
        // the same refusal, which is why the expected list ends with two equal entries.
        ok();
        f->EAmount->setFocus();
        QTest::keyClicks(f->EAmount, QStringLiteral("0"));
        ok();
        f->EAmount->clear();
        QTest::keyClicks(f->EAmount, QStringLiteral("1234.5"));
        // Choosing the second tab is also data: the saved receipt must carry this index in
        // PayStyleEx and the matching words in PayStyle.
        f->EPayStyle->setCurrentIndex(1);
        // Pressed directly and not through ok(), because this press should succeed; the refusals
        // therefore stay at five.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    it->OnClick(*it);
    EXPECT_EQ(script.shown, 1);

    const QString amountTitle = QStringLiteral("金额 不是合法的数值。");
    const QList<Refusal> expected{
        {QStringLiteral("ESN"), QStringLiteral("必录项"),
         QStringLiteral("[单据编号]不能为空。\r\n点击 单据编号>> 标签按钮可自动生成编号。")},
        {QStringLiteral("ECustElement"), QStringLiteral("付款单位... 不能为空。"),
         QStringLiteral("\r\n\r\n请双击编辑框中选择录入")},
        {QStringLiteral("ECapitalAccountElement"), QStringLiteral("必录项"), QStringLiteral("[资金账户]不能为空。")},
        {QStringLiteral("EAmount"), amountTitle, QStringLiteral("\r\n\r\n提示:在本系统中,金额 需<>0")},
        {QStringLiteral("EAmount"), amountTitle, QStringLiteral("\r\n\r\n提示:在本系统中,金额 需<>0")},
    };
    // The sizes are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::get<0>(refusals[i]), std::get<0>(expected[i])) << i;
        EXPECT_EQ(std::get<1>(refusals[i]), std::get<1>(expected[i])) << i;
        // simplified() trims the ends and turns each run of whitespace into one space, so
        // "\r\n\r\n请双击" compares as "请双击". The wording is checked, the line breaks are not.
        EXPECT_EQ(std::get<2>(refusals[i]).simplified(), std::get<2>(expected[i]).simplified()) << i;
    }
    EXPECT_FALSE(sn.isEmpty());

    // The saved receipt: in today's list (read again when shown) and in the
    // book, posted.
    w.ShowElement(today.get());
    page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LView->GetItemCount(), 1);
    QStringList row;
    // There is no where clause here, so equality with a one-element list also shows that the five
    // refused presses left no receipt behind.
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select SN from V_WareReceiveMoney"), row), S_OK);
    EXPECT_EQ(row, QStringList{sn});
    // Filtering by both ids makes the count of 1 prove that the customer and the cash account were
    // stored as references, not just as text.
    const QString where = Format(QStringLiteral(" from V_WareReceiveMoney where Cust_IID=%s and CapitalAccountIID=%s"),
                                 {conn->GuidToSQL(custID), conn->GuidToSQL(kCashCapitalAccountIID)});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + where).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Amount") + where).toCurrency(), Currency::fromDouble(1234.5));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select PayStyle") + where).toString(), QStringLiteral("承兑汇票"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select PayStyleEx") + where).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select CustName") + where).toString(), QStringLiteral("东风机械"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status") + where).toInt(), 0);
    (void)w.grab();
}

// Continued entry: the hold menu is the user's choice, stored at once; the
// next receipt keeps the date ("保持收款时间") and, with "自动编号" taken off,
// comes without a number.
TEST_F(ReceiptWindow, TheHoldMenuKeepsTheDateForTheNextReceipt)
{
    ASSERT_NO_FATAL_FAILURE(openWithCustomer());
    TFmMain& w = *window;
    // As the first run on this machine: the options' defaults.
    const QString holdKey = QStringLiteral("TAdvWareReceiveMoneyElement");
    // The value is a set of bits: 3 holds both menu entries, 1 for "自动编号" and 2 for "保持收款时间".
    // Taking the first one off must leave 3 - 1 = 2, as checked below.
    Option()->WriteHoldParam(holdKey, 3);

    ComPtr<IInterface> node = book->ResolvePath(kReceiptKindIID.toString());
    auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(node).get());
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->BuildCollections(), 0);
    ComPtr<IInterface> today = manager->GetItems()->Get(0);
    w.ShowElement(today.get());
    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(today)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    auto it = std::find_if(items.begin(), items.end(), [](const TMenuItem& m) {
        return m.Caption == QStringLiteral("新建 配件收款单 (&N)");
    });
    ASSERT_NE(it, items.end());

    // A fixed day in the past, so a date kept from the first receipt cannot be mistaken for the
    // current day.
    const QDate earlier(2011, 8, 5);
    QString firstSN;
    QStringList menuSeen;
    // Holds copies of what the second form showed, to be checked after the forms have closed.
    struct Next {
        QString sn, cust, name;
        QDate date;
        bool boptionShown = false;
    } next;
    // One script per showing: the first fills and saves a receipt, the second looks at the form
    // that follows and cancels it.
    DialogScriptOf<TFmWareReceiveMoney> script(
        {[&](TFmWareReceiveMoney* f) {
             // Read before anything is typed, so it is the number the form drew by itself.
             firstSN = f->ESN->text();
             f->EVrDate->setDate(earlier);
             f->ECustElement->SetElement(query<IElement>(cust).get());
             f->EOrganName->setText(QStringLiteral("东风机械"));
             f->ECapitalAccountElement->SetElement(query<IElement>(cash).get());
             f->EAmount->setFocus();
             QTest::keyClicks(f->EAmount, QStringLiteral("100"));
             // The ">>" button shows only while continued entry is ticked, so it is checked on
             // both sides of the click.
             EXPECT_FALSE(f->BOption->isVisible());
             QTest::mouseClick(f->cbContinue, Qt::LeftButton);
             EXPECT_TRUE(f->BOption->isVisible());
             // Take "自动编号" off in the menu under ">>".
             QTimer::singleShot(0, f, [&] {
                 auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                 ASSERT_TRUE(menu);
                 for (QAction* a : menu->actions()) {
                     // The check state is noted before the entry is triggered, so "自动编号" is listed
                     // as 1 although it is switched off right after.
                     menuSeen << Format(QStringLiteral("%s:%d"), {a->text(), int(a->isChecked())});
                     if (a->text() == QStringLiteral("自动编号")) a->trigger();
                 }
                 menu->close();
             });
             QTest::mouseClick(f->BOption, Qt::LeftButton);
             QTest::mouseClick(f->BtOK, Qt::LeftButton);
         },
         [&](TFmWareReceiveMoney* f) {
             next = {f->ESN->text(), f->ECustElement->text(), f->EOrganName->text(), f->EVrDate->date(),
                     f->BOption->isVisible()};
             // Cancelling ends the continued entry, so one receipt is all that the book should
             // hold for this customer.
             QTest::mouseClick(f->BtCancel, Qt::LeftButton);
         }});
    it->OnClick(*it);
    EXPECT_EQ(script.shown, 2);

    EXPECT_EQ(menuSeen, (QStringList{QStringLiteral("自动编号:1"), QStringLiteral("保持收款时间:1")}));
    EXPECT_FALSE(firstSN.isEmpty());  // numbered by the held default
    int stored = 0;
    ASSERT_TRUE(Option()->ReadHoldParam(holdKey, stored));
    // Read straight from the options: the choice made in the menu has to be stored, not only
    // applied to the open form.
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(next.date, earlier);
    EXPECT_EQ(next.sn, QString());
    EXPECT_EQ(next.name, QStringLiteral("东风机械"));
    EXPECT_FALSE(next.cust.isEmpty());
    EXPECT_TRUE(next.boptionShown);
    // One receipt saved, on the chosen date.
    const QString where = Format(QStringLiteral(" from V_WareReceiveMoney where Cust_IID=%s"), {conn->GuidToSQL(custID)});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + where).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select SN") + where).toString(), firstSN);
    // Only the day is compared; a time of day stored with it does not matter.
    EXPECT_EQ(toQDateTime(conn->QueryValue(QStringLiteral("select VrDate") + where).toDateTime()).date(), earlier);
    // The test has left 2 in the options, so the value it started from is written back.
    Option()->WriteHoldParam(holdKey, 3);
}

}  // namespace

}  // namespace ReceiptWindowTestFile
