// A service receipt taken for a dispatch in the real main window on both
// engines, typed and clicked as a clerk does: the service receipts' list
// offers the new command, the customer and the account are picked by name,
// the dispatch number and the amount typed; the receipt is in this month's
// list, in the book, on its card, and in the customer's running service
// receivable; the next receipt of the run shows the customer's service
// balance.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/capital/CapitalAccount.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"
#include "ui/WindowClicks.h"
#include "vouchers/money/srvreceive/FmSrvReceiveMoney.h"

namespace SrvReceiveMoneyWindowTestFile {

using namespace uitest;

namespace {

class SrvReceiveMoneyWindow : public LoggedInBookWindow {};

TEST_P(SrvReceiveMoneyWindow, AServiceReceiptForADispatchIsListedKeptAndCounted)
{
    const TGUID cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'东风机械')"),
                                   {conn->GuidToSQL(cust), conn->GuidToSQL(KindID(TKind::Customers))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,SN,VrDate,Cust_IID) "
                                                  "values (%s,0,'PG-0001',%s,%s)"),
                                   {conn->GuidToSQL(TGUID::create()), conn->DateTimeToSQL(Now()), conn->GuidToSQL(cust)})),
              S_OK);
    open(Admin());
    // The kind's node in the navigator, its page's link to this month's list.
    auto openMonthList = [this] {
        if (!ClickNavigatorNode(*window, QStringLiteral("维修收款单"))) return;
        auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
        ASSERT_TRUE(page);
        ClickLink(page->EmbedWB, QStringLiteral("本月维修收款单"));
    };
    ASSERT_NO_FATAL_FAILURE(openMonthList());
    TCellView* list = ShownList(*window);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetItemCount(), 0);

    QString sn, balance;
    DialogScriptOf<TFmSrvReceiveMoney> form(
        {[&](TFmSrvReceiveMoney* f) {
             EXPECT_EQ(f->windowTitle(), QStringLiteral("维修收款单"));
             QString documentLabel;
             for (QLabel* l : f->findChildren<QLabel*>())
                 if (l->buddy() == f->EAgreement_SN) documentLabel = l->text();
             EXPECT_EQ(documentLabel, QStringLiteral("维修单号"));
             EXPECT_EQ(f->cbContinue->text(), QStringLiteral("保存后,继续新增收款单"));
             sn = f->ESN->text();
             SelectLastRow pick;
             PickByName(f->ECustElement, QStringLiteral("东风"));
             EXPECT_EQ(f->EOrganName->text(), QStringLiteral("东风机械"));
             PickByName(f->ECapitalAccountElement, QStringLiteral("现金"));
             TypeInto(f->EAgreement_SN, QStringLiteral("PG-0001"));
             TypeInto(f->EAmount, QStringLiteral("1500.5"));
             QTest::mouseClick(f->cbContinue, Qt::LeftButton);
             QTest::mouseClick(f->BtOK, Qt::LeftButton);
         },
         [&](TFmSrvReceiveMoney* f) {
             SelectLastRow pick;
             PickByName(f->ECustElement, QStringLiteral("东风"));
             balance = f->EReceiveAble->text();
             QTest::mouseClick(f->BtCancel, Qt::LeftButton);
         }});
    ASSERT_TRUE(ChooseCommand(*window, QStringLiteral("新建 维修收款单 (&N)")));
    EXPECT_EQ(form.shown, 2);
    ASSERT_FALSE(sn.isEmpty());
    const Currency paid = *Currency::fromString(QStringLiteral("1500.5"));
    EXPECT_EQ(balance, Format(QStringLiteral("维修应收%s=维修%s-已收维护费%s"),
                              {FormatMoney(Currency() - paid), FormatMoney(Currency()),
                               FormatMoney(paid)}));

    // In the book, posted, for the customer and the dispatch.
    const QString where = Format(QStringLiteral(" from V_SrvReceiveMoney where SN=%s"), {conn->StrToSQL(sn)});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + where).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status") + where).toInt(), 0);
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select Cust_IID") + where)), cust);
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select CapitalAccountIID") + where)), kCashCapitalAccountIID);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Agreement_SN") + where).toString(), QStringLiteral("PG-0001"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Amount") + where).toCurrency(), paid);

    // In this month's list and on its card.
    ASSERT_NO_FATAL_FAILURE(openMonthList());
    list = ShownList(*window);
    ASSERT_TRUE(list);
    const int row = RowWithText(list, sn);
    ASSERT_GE(row, 0);
    const QString card = CardOfRow(*window, list, row);
    EXPECT_TRUE(card.contains(QStringLiteral("PG-0001"))) << qPrintable(card);
    EXPECT_TRUE(card.contains(QStringLiteral("东风机械"))) << qPrintable(card);

    // The customer's row of the running receivables: received for service.
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("客户应收账款分析")));
    auto* grid = dynamic_cast<TFrmViewPage_GridView*>(window->GetCurrentViewPage());
    ASSERT_TRUE(grid);
    ComPtr<IInterfaceList> rows = grid->GetRows();
    ASSERT_TRUE(rows);
    ComPtr<IPriorityListItem> owed;
    for (int i = 0; i < rows->Count(); ++i)
        if (ComPtr<IPriorityListItem> r = query<IPriorityListItem>(rows->Get(i));
            r && r->GetColumnValue(0).toString() == QStringLiteral("东风机械"))
            owed = r;
    ASSERT_TRUE(owed);
    EXPECT_EQ(owed->GetColumnCaption(10), QStringLiteral("维修收款"));
    EXPECT_EQ(owed->GetColumnValue(10).toCurrency(), paid);
    (void)window->grab();
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(SrvReceiveMoneyWindow);

}  // namespace SrvReceiveMoneyWindowTestFile
