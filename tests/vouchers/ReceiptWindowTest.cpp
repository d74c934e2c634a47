// A receipt entered in the real main window: the receipts' list page's new
// command opens the entry form, the required boxes are refused one by one
// with their balloons, and the saved receipt is in the list and the book.

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/CtrBalloon.h"
#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/capital/CapitalAccount.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "product/ZelvoInterfaces.h"
#include "basic/cust/CustElement.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "vouchers/money/FmWareReceiveMoney.h"
#include "vouchers/money/MoneyKinds.h"

using namespace uitest;

namespace {

std::pair<QString, QString> balloon()
{
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::pair{b->Title(), b->Text()} : std::pair<QString, QString>{};
}

class ReceiptWindow : public MainWindowFixture {
protected:
    ReceiptWindow()
    {
        RegisterBasicKinds();
        RegisterMoneyVoucherKinds();
    }
};

TEST_F(ReceiptWindow, ANewReceiptIsRefusedUntilCompleteThenListedAndInTheBook)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID custID = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,%s)"),
                                   {conn->GuidToSQL(custID), conn->GuidToSQL(kCustKindIID),
                                    conn->StrToSQL(QStringLiteral("东风机械"))})),
              S_OK);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ASSERT_TRUE(zelvo);
    ComPtr<ICustElement> cust = zelvo->GetCust(custID);
    ComPtr<ICapitalAccountElement> cash = zelvo->GetCapitalAccount(kCashCapitalAccountIID);
    ASSERT_TRUE(cust && cash);

    ComPtr<IInterface> node = book->ResolvePath(kReceiptKindIID.toString());
    auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(node).get());
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->BuildCollections(), 0);
    ASSERT_GT(manager->GetItems()->Count(), 0);
    ComPtr<IInterface> today = manager->GetItems()->Get(0);
    w.ShowElement(today.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LView->GetItemCount(), 0);

    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(today)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    auto it = std::find_if(items.begin(), items.end(), [](const TMenuItem& m) {
        return m.Caption == QStringLiteral("新建 配件收款单 (&N)");
    });
    ASSERT_NE(it, items.end());

    using Refusal = std::tuple<QString, QString, QString>;  // box, title, text
    QList<Refusal> refusals;
    QString sn;
    DialogScriptOf<TFmWareReceiveMoney> script({[&](TFmWareReceiveMoney* f) {
        auto ok = [&] {
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            const auto [title, text] = balloon();
            refusals << Refusal{f->focusWidget() ? f->focusWidget()->objectName() : QString(),
                                title, text};
        };
        EXPECT_EQ(f->windowTitle(), QStringLiteral("配件收款单"));
        f->ESN->clear();
        ok();
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        sn = f->ESN->text();
        ok();
        f->ECustElement->SetElement(query<IElement>(cust).get());
        f->EOrganName->setText(QStringLiteral("东风机械"));
        ok();
        f->ECapitalAccountElement->SetElement(query<IElement>(cash).get());
        ok();
        f->EAmount->setFocus();
        QTest::keyClicks(f->EAmount, QStringLiteral("0"));
        ok();
        f->EAmount->clear();
        QTest::keyClicks(f->EAmount, QStringLiteral("1234.5"));
        f->EPayStyle->setCurrentIndex(1);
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
    ASSERT_EQ(refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::get<0>(refusals[i]), std::get<0>(expected[i])) << i;
        EXPECT_EQ(std::get<1>(refusals[i]), std::get<1>(expected[i])) << i;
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
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select SN from V_WareReceiveMoney"), row), S_OK);
    EXPECT_EQ(row, QStringList{sn});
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

}  // namespace
