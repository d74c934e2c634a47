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
#include "vouchers/service/settlement/FmSRVAgreement.h"
#include "ui/GridKeys.h"
#include "product/ZelvoInterfaces.h"

namespace SrvReceiveMoneyWindowTestFile {

using namespace uitest;

namespace {

class SrvReceiveMoneyWindow : public LoggedInBookWindow {
protected:
    // The customer's row of the running receivables, opened from the
    // navigator; null (with a failure) when the list has none.
    ComPtr<IPriorityListItem> receivablesRow(const QString& customer)
    {
        if (!ClickNavigatorNode(*window, QStringLiteral("客户应收账款分析"))) return nullptr;
        auto* grid = dynamic_cast<TFrmViewPage_GridView*>(window->GetCurrentViewPage());
        ComPtr<IInterfaceList> rows = grid ? grid->GetRows() : nullptr;
        for (int i = 0; rows && i < rows->Count(); ++i)
            if (ComPtr<IPriorityListItem> r = query<IPriorityListItem>(rows->Get(i));
                r && r->GetColumnValue(0).toString() == customer)
                return r;
        ADD_FAILURE() << "no receivables row of " << qPrintable(customer);
        return nullptr;
    }
};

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
    EXPECT_EQ(balance, QStringLiteral("维修应收-1,500.5=维修0-已收维护费1,500.5"));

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
    ComPtr<IPriorityListItem> owed = receivablesRow(QStringLiteral("东风机械"));
    ASSERT_TRUE(owed);
    EXPECT_EQ(owed->GetColumnCaption(10), QStringLiteral("维修收款"));
    EXPECT_EQ(owed->GetColumnValue(10).toCurrency(), paid);
    (void)window->grab();
}


// A repair settlement of 300 labour and one part at 35, typed and posted in
// the main window, is owed by its customer: the service receipt form shows
// 335 owed for repairs; paid 200 through that form, the next one shows 135,
// and the running receivables carry both in the customer's total.
TEST_P(SrvReceiveMoneyWindow, APostedSettlementIsOwedInTheServiceReceiptFormUntilPaid)
{
    const TGUID cust = TGUID::create(), model = TGUID::create();
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,'宏达工程')"),
                                   {g(cust), g(KindID(TKind::Customers))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,'F-7','','滤芯',35);"),
                                   {g(TGUID::create())})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,PathIID,ModelName) values (%s,%s,'PC200');"),
                                   {g(model), g(KindID(TKind::Models))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                  "values (%s,%s,'M-100');"),
                                   {g(TGUID::create()), g(model)})),
              S_OK);
    open(Admin());
    window->ShowTaskBar(2);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("AcSrvAgreement"));
    ASSERT_TRUE(button);

    boxes.answer(IDOK);  // the posting question
    DialogScriptOf<TFmSRVAgreement> settlement({[&](TFmSRVAgreement* f) {
        SelectLastRow pick;
        PickByName(f->ECustElement, QStringLiteral("宏达"));
        PickByName(f->EModelElement, QStringLiteral("PC200"));
        TypeInto(f->EHost_serial_number, QStringLiteral("M-100"));
        TypeInto(f->EHoursFee, QStringLiteral("300"));
        TypeWareNumber(f->WarGrid, 1, QStringLiteral("F-7"));
        TypeIntoCell(f->WarGrid, 5, 1, QStringLiteral("1"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << qPrintable(f->LastBalloonTitle) << " " << qPrintable(f->LastBalloonText);
            f->reject();
        }
    }});
    button->click();
    ASSERT_EQ(settlement.shown, 1);
    const QString where = " From V_SRVAgreement where Cust_IID=" + g(cust);
    ASSERT_EQ(conn->QueryValue("select Count(1)" + where).toInt(), 1);
    EXPECT_EQ(conn->QueryValue("select Status" + where).toInt(), 0);
    EXPECT_EQ(conn->QueryValue("select HoursFee" + where).toCurrency(), Currency::fromInt(300));
    EXPECT_EQ(conn->QueryValue("select WareAmount" + where).toCurrency(), Currency::fromInt(35));

    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("维修收款单")));
    auto* page = dynamic_cast<TFrmViewPage_Html*>(window->GetCurrentViewPage());
    ASSERT_TRUE(page);
    ClickLink(page->EmbedWB, QStringLiteral("本月维修收款单"));
    QStringList hints;
    // Each name typed offers the rows it matches; the clerk takes the last.
    SelectLastRow pick;
    auto readHint = [&](TFmSrvReceiveMoney* f) {
        PickByName(f->ECustElement, QStringLiteral("宏达"));
        hints << f->EReceiveAble->text();
    };
    DialogScriptOf<TFmSrvReceiveMoney> receipts({[&](TFmSrvReceiveMoney* f) {
                                                     readHint(f);
                                                     PickByName(f->ECapitalAccountElement, QStringLiteral("现金"));
                                                     TypeInto(f->EAmount, QStringLiteral("200"));
                                                     QTest::mouseClick(f->cbContinue, Qt::LeftButton);
                                                     QTest::mouseClick(f->BtOK, Qt::LeftButton);
                                                 },
                                                 [&](TFmSrvReceiveMoney* f) {
                                                     readHint(f);
                                                     QTest::mouseClick(f->BtCancel, Qt::LeftButton);
                                                 }});
    ASSERT_TRUE(ChooseCommand(*window, QStringLiteral("新建 维修收款单 (&N)")));
    ASSERT_EQ(receipts.shown, 2);
    auto hint = [](int owed, int charged, int paid) {
        return Format(QStringLiteral("维修应收%d=维修%d-已收维护费%d"), {owed, charged, paid});
    };
    EXPECT_EQ(hints, (QStringList{hint(335, 335, 0), hint(135, 335, 200)}));

    // The running receivables: the repair charged and paid, and the total
    // owed by the customer.
    ComPtr<IPriorityListItem> owed = receivablesRow(QStringLiteral("宏达工程"));
    ASSERT_TRUE(owed);
    for (const auto& [column, want] : {std::pair{9, 335}, {10, 200}, {11, 135}, {12, 135}})
        EXPECT_EQ(owed->GetColumnValue(column).toCurrency(), Currency::fromInt(want))
            << qPrintable(owed->GetColumnCaption(column));
    EXPECT_EQ(owed->GetColumnCaption(12), QStringLiteral("合计应收"));
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(SrvReceiveMoneyWindow);

}  // namespace SrvReceiveMoneyWindowTestFile
