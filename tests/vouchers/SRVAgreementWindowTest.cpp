// The repair settlement in the real main window: the make-voucher bar opens
// the entry form, its checks refuse in their order (number, customer, host
// model, machine number, host on record, labour fee, parts), the posting
// question is asked, and the book holds the settlement.

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/cust/CustFolder.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/UniqueElement.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/MainWindowTestSupport.h"
#include "vouchers/service/settlement/FmSRVAgreement.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"

namespace SRVAgreementWindowTestFile {

using namespace uitest;

namespace {

// A host model as the model picker hands it over.
class TModelStandIn : public Implements<TInterfacedObject, IElement> {
public:
    ZELVO_CLASS(TModelStandIn)
    TGUID GetID() override { return id; }
    // The host-on-record refusal quotes this caption before the machine number, so the expected
    // "PC200 M-999" text in the first test depends on it.
    QString GetCaption() override { return QStringLiteral("PC200"); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return QStringLiteral("机型"); }
    // Drawn afresh for each instance; a test's CHostObject row has to carry this same id, or the
    // machine number typed under this model would not match the row.
    TGUID id = TGUID::create();
};

// The customer both tests settle for, stored through its manager.
ComPtr<ICustElement> storedCustomer(ISqlAccountBookElement* book)
{
    ComPtr<TCustManager> custs(new TCustManager);
    custs->SetAccountBook(book);
    ComPtr<ICustElement> cust = query<ICustElement>(custs->NewElement());
    auto* c = dynamic_cast<TCustElement*>(cust.get());
    // This function returns a value, so gtest's ASSERT macros, which return void, cannot be used
    // here. A failed cast is recorded as a non-fatal failure and null is returned.
    EXPECT_TRUE(c);
    if (!c) return nullptr;
    c->SetField(QStringLiteral("CustName"), QStringLiteral("宏达工程"));
    // The id is set before saving, because callers read it back from the returned element, for
    // instance to fill Cust_IID in a dispatch row.
    c->SetID(TGUID::create());
    EXPECT_EQ(c->Save(), 0);
    return cust;
}

class SRVAgreementWindow : public MainWindowFixture {
protected:
    SRVAgreementWindow()
    {
        // Runs while the fixture is being constructed, so the kinds are registered before a test
        // body calls open().
        RegisterZelvoKinds();
    }
};

// One form instance is driven through nine presses of OK. Before most presses just the field that
// the last refusal asked for is filled in, so each recorded balloon shows which check comes next.
TEST_F(SRVAgreementWindow, TheFormsChecksRefuseInOrderAndTheSettlementIsPosted)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    ComPtr<ICustElement> cust;
    // ASSERT_NO_FATAL_FAILURE does not notice the EXPECT failures inside storedCustomer; the null
    // check that follows is what stops the test when no customer came back.
    ASSERT_NO_FATAL_FAILURE(cust = storedCustomer(book.get()));
    ASSERT_TRUE(cust);
    ComPtr<TModelStandIn> model(new TModelStandIn);
    // The host on record (as an intake card leaves it).
    const TGUID hostID = TGUID::create();
    // One machine, M-100, is on record under the picked model. M-999, typed first in the script,
    // therefore has no row and must be refused, while M-100 gets past that check.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                  "values (%s,%s,'M-100');"),
                                   {conn->GuidToSQL(hostID), conn->GuidToSQL(model->id)})),
              S_OK);

    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("AcSrvAgreement"));
    ASSERT_TRUE(button);

    QList<QPair<QString, QString>> refusals;
    QList<QWidget*> controls;
    // Both answers are queued before the form opens because the questions come up while the script
    // is running. They are used in order: cancel for the first posting question, OK for the
    // second.
    boxes.answer(IDCANCEL);  // the first posting question is declined: the form stays
    boxes.answer(IDOK);
    // The script is set up before the button is clicked, since the form is shown and dismissed
    // inside that click. By the time click() returns, the lists captured by reference have been
    // filled.
    DialogScriptOf<TFmSRVAgreement> script({[&](TFmSRVAgreement* f) {
        auto ok = [&] {
            // Clearing the last balloon first means that a press raising none is recorded as an
            // empty pair, instead of repeating the previous refusal. The last two expected entries
            // rely on this.
            f->LastBalloonTitle.clear();
            f->LastBalloonText.clear();
            f->LastBalloonControl = nullptr;
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            // Just the part of the text before the first carriage return is kept, so further lines
            // of a balloon are not compared.
            refusals.append({f->LastBalloonTitle, f->LastBalloonText.section(QLatin1Char('\r'), 0, 0)});
            controls.append(f->LastBalloonControl);
        };
        EXPECT_FALSE(f->ESN->text().isEmpty()) << "a new settlement draws its number";
        EXPECT_EQ(f->PageControl1->currentWidget(), f->TabSheet1);
        // The form opens with a number already drawn, so it has to be emptied for the number check
        // to refuse. Clicking the lSn label afterwards draws one again.
        f->ESN->clear();
        ok();  // number
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        EXPECT_FALSE(f->ESN->text().isEmpty());
        ok();  // customer
        f->ECustElement->SetElement(query<IElement>(cust).get());
        f->ELinkMan_Name->setText(QStringLiteral("王经理"));
        ok();  // model
        f->EModelElement->SetElement(model.get());
        ok();  // machine number
        QTest::keyClicks(f->EHost_serial_number, QStringLiteral("M-999"));
        ok();  // not on record
        // Typed keys add to what the box holds; without clearing it the number would read
        // "M-999M-100" and still not be on record.
        f->EHost_serial_number->clear();
        QTest::keyClicks(f->EHost_serial_number, QStringLiteral("M-100"));
        ok();  // labour fee 0
        // The zero-fee box is ticked and unticked again: ticking locks the fee box, unticking
        // frees it. It must end unticked so that a fee can be typed.
        QTest::mouseClick(f->EZeroHoursFee, Qt::LeftButton);
        EXPECT_FALSE(f->EHoursFee->isEnabled());
        QTest::mouseClick(f->EZeroHoursFee, Qt::LeftButton);
        EXPECT_TRUE(f->EHoursFee->isEnabled());
        // Selecting the old amount makes the typed digits replace it, giving 120 and not digits
        // added to the existing figure.
        f->EHoursFee->selectAll();
        QTest::keyClicks(f->EHoursFee, QStringLiteral("120"));
        ok();  // no parts on the parts page
        // The parts list is still empty here. The press before this was refused for that with the
        // first page showing; with the parts page in front the same empty list goes through to the
        // posting question.
        f->PageControl1->setCurrentWidget(f->Tabsheet2);
        ok();  // the posting question declined
        EXPECT_TRUE(f->isVisible());
        ok();  // asked again, confirmed
        // If posting failed the form would still be open, and the button's click would not return;
        // rejecting it lets the test go on and report the mismatch.
        if (f->isVisible()) f->reject();
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);

    // One entry for each press of OK, in script order. The two empty pairs at the end are the
    // presses that reached the posting question, first declined and then confirmed.
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("必录项"), QStringLiteral("[单据编号]不能为空。")},
        {QStringLiteral("必录项"), QStringLiteral("客户 不能为空。")},
        {QStringLiteral("请选择主机型号。"), QStringLiteral("请选择主机型号。")},
        {QStringLiteral("请输入主机号。"), QStringLiteral("请输入主机号。")},
        {QStringLiteral("确认主机入库"), QStringLiteral("系统发现该主机PC200 M-999信息没有入库。")},
        {QStringLiteral("必录项"), QStringLiteral("工时费不能为零")},
        {QStringLiteral("数据无效"), QStringLiteral("配件清单无条目或配件数量为0")},
        {QString(), QString()},
        {QString(), QString()},
    };
    // A fatal check, because the loop below indexes both lists by the same position.
    ASSERT_EQ(refusals.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(refusals[i].first, expected[i].first) << i;
        EXPECT_EQ(refusals[i].second, expected[i].second) << i;
    }
    // Exactly two questions means that none of the seven refusals used a message box, and that the
    // declined posting was asked about again.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("维修结算单"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("确认过账维修结算单。")));

    // The book: one posted settlement of the host and customer, without parts.
    const QString where = " From V_SRVAgreement where Host_IID=" + conn->GuidToSQL(hostID);
    QStringList rows;
    ASSERT_EQ(conn->QueryStrings("select Status" + where, rows), S_OK);
    // Comparing the whole list proves there is a single row, so the declined attempt left nothing
    // behind. Status 0 is a posted settlement; a draft is stored with -1, as the dispatch test
    // below shows.
    ASSERT_EQ(rows, QStringList{QStringLiteral("0")});
    EXPECT_EQ(conn->QueryValue("select WareSetSummary" + where).toString(), QStringLiteral("无配件清单"));
    EXPECT_EQ(conn->QueryValue("select Cust_Linkman_Name" + where).toString(), QStringLiteral("王经理"));
    EXPECT_EQ(conn->QueryValue("select HoursFee" + where).toDouble(), 120.0);
    // No discount was entered, so the fee before discount equals the 120 charged.
    EXPECT_EQ(conn->QueryValue("select HoursFeeBeforeDiscount" + where).toDouble(), 120.0);
}

}  // namespace

namespace {

// A fixture of its own gives the dispatch test a separate suite name while it keeps the window
// setup of the settlement tests.
class DispatchToSettlementWindow : public SRVAgreementWindow {
protected:
    DispatchToSettlementWindow() { RegisterZelvoKinds(); }
};

// A posted dispatch's "生成维修结算单(&B)..." opens the settlement form on a
// draft prefilled with its customer, contact, technician and host; saved as
// a draft, the book holds it and the dispatch's reply.
TEST_F(DispatchToSettlementWindow, TheDispatchsCommandOpensAPrefilledDraft)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    ComPtr<ICustElement> cust;
    ASSERT_NO_FATAL_FAILURE(cust = storedCustomer(book.get()));
    ASSERT_TRUE(cust);
    const TGUID model = TGUID::create(), host = TGUID::create(), dispatch = TGUID::create();
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,ModelName) values (%s,'PC200');"), {g(model)})), S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                  "values (%s,%s,'M-100');"),
                                   {g(host), g(model)})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,SN,VrDate,Host_IID,Cust_IID,"
                                                  "Cust_Linkman_Name,Cust_Linkman_Phone,EmployeeName,CatalogIID) values "
                                                  "(%s,0,'PG-1',%s,%s,%s,'王经理','135','小李',%s);"),
                                   {g(dispatch), conn->DateTimeToSQL(book->GetBusinessDate()), g(host),
                                    g(query<IUniqueObject>(cust)->GetID()), g(repair::kGeneral)})),
              S_OK);
    ComPtr<TAssignmentElement> d(new TAssignmentElement);
    d->SetID(dispatch);
    d->SetAccountBook(book.get());
    // The id and the book are set first, since they tell the element which record to load and from
    // where. The menu is asked for after loading, when the dispatch's stored state is known.
    ASSERT_EQ(d->GetSynchronization()->Synchronize(0, nullptr), 0);
    TMenuItemDynArray items;
    d->GetMenuItems(items, TGUID(), {});
    TMenuItem* generate = nullptr;
    // Iterates by reference so that the pointer refers to the entry inside items and not to a
    // copy; items must stay unchanged until OnClick has been called.
    for (TMenuItem& i : items)
        if (i.Name == QStringLiteral("AcGenerateSettlement")) generate = &i;
    ASSERT_TRUE(generate);
    ASSERT_TRUE(generate->Enabled);

    QString number;
    DialogScriptOf<TFmSRVAgreement> script({[&](TFmSRVAgreement* f) {
        // No number yet: the clerk draws one.
        EXPECT_TRUE(f->ESN->text().isEmpty());
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        // Kept outside the script so that the stored SN can be compared with what the form showed.
        number = f->ESN->text();
        EXPECT_FALSE(number.isEmpty());
        EXPECT_EQ(f->ECustElement->GetElementID(), query<IUniqueObject>(cust)->GetID());
        EXPECT_EQ(f->ELinkMan_Name->text(), QStringLiteral("王经理"));
        EXPECT_EQ(f->EEmployee_Name->currentText(), QStringLiteral("小李"));
        EXPECT_EQ(f->EModelElement->GetElementID(), model);
        EXPECT_EQ(f->EHost_serial_number->text(), QStringLiteral("M-100"));
        f->EHoursFee->selectAll();
        QTest::keyClicks(f->EHoursFee, QStringLiteral("60"));
        f->PageControl1->setCurrentWidget(f->Tabsheet2);
        // Saves directly instead of pressing OK, so no answer to a posting question is queued in
        // this test.
        f->SaveAsDraft();
        if (f->isVisible()) {
            ADD_FAILURE() << f->LastBalloonTitle.toStdString() << " " << f->LastBalloonText.toStdString();
            f->reject();
        }
    }});
    generate->OnClick(*generate);
    ASSERT_EQ(script.shown, 1);

    const QString where = " From V_SRVAgreement where Host_IID=" + g(host);
    QStringList rows;
    ASSERT_EQ(conn->QueryStrings("select Status" + where, rows), S_OK);
    ASSERT_EQ(rows, QStringList{QStringLiteral("-1")});
    EXPECT_EQ(conn->QueryValue("select SN" + where).toString(), number);
    EXPECT_EQ(conn->QueryValue("select EmployeeName" + where).toString(), QStringLiteral("小李"));
    EXPECT_EQ(conn->QueryValue("select HoursFee" + where).toDouble(), 60.0);
    // Even as a draft, the settlement leaves one reply and one workflow entry against the
    // dispatch, both looked up by the dispatch's id.
    EXPECT_EQ(conn->QueryValue("select Count(1) From LVReplyLog where VIID=" + g(dispatch)).toInt(), 1);
    EXPECT_EQ(conn->QueryValue("select Count(1) From RWorkFlowLog where VSourceIID=" + g(dispatch)).toInt(), 1);
    d->SetAccountBook(nullptr);
}

}  // namespace

namespace {

// The settlement's parts grid is the goods vouchers' one: a ware typed by
// its number into the ware cell is taken on Enter, at the customer's price,
// and the quantity is next; the hold options are the settlement's, with
// their defaults.
TEST_F(SRVAgreementWindow, APartTypedByItsNumberIsTakenAndSaved)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    ComPtr<TModelStandIn> model(new TModelStandIn);
    const TGUID ware = TGUID::create(), cust = TGUID::create(), host = TGUID::create();
    // The ware has a number but an empty bar code, so typing F-7 has to find it by SerialCode. Its
    // retail price is 12.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,'F-7','','滤芯',12);"),
                                   {g(ware)})),
              S_OK);
    // The customer pays half the retail price.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,PriceStyle,PriceRate) "
                                                  "values (%s,%s,0,'宏达工程',1,50);"),
                                   {g(cust), g(TGUID())})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                  "values (%s,%s,'M-100');"),
                                   {g(host), g(model->id)})),
              S_OK);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("AcSrvAgreement"));
    ASSERT_TRUE(button);

    DialogScriptOf<TFmSRVAgreement> script({[&](TFmSRVAgreement* f) {
        // Number and date kept, technician kept; the rest keeps nothing.
        EXPECT_EQ(f->HoldMask(), 0x1Bu);
        // The customer is picked before the part is typed, because the line's price comes from
        // this customer's rate: 50 percent of 12 is 6.
        f->ECustElement->SetElement(query<IElement>(zelvo->GetCust(cust)).get());
        f->EModelElement->SetElement(model.get());
        QTest::keyClicks(f->EHost_serial_number, QStringLiteral("M-100"));
        f->EHoursFee->selectAll();
        QTest::keyClicks(f->EHoursFee, QStringLiteral("50"));
        TypeWareNumber(f->WarGrid, 1, QStringLiteral("F-7"));
        // Grid row 1 is the first parts line, which is index 0 in the row set; the heading takes
        // grid row 0.
        ComPtr<IWareRow> line = query<IWareRow>(f->WarGrid->RowSet()->GetRow(0));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetWareIID(), ware);
        EXPECT_EQ(line->GetPrice(), Currency::fromInt(6)) << "the customer's price";
        EXPECT_EQ(f->WarGrid->Col(), 5) << "on to the quantity";
        TypeIntoCell(f->WarGrid, 5, 1, QStringLiteral("2"));
        f->SaveAsPosted();
        if (f->isVisible()) {
            ADD_FAILURE() << f->LastBalloonTitle.toStdString() << " " << f->LastBalloonText.toStdString();
            f->reject();
        }
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);

    const QString where = " From V_SRVAgreement where Host_IID=" + g(host);
    EXPECT_EQ(conn->QueryValue("select Status" + where).toInt(), 0);
    EXPECT_EQ(conn->QueryValue("select WaresetLineCnt" + where).toInt(), 1);
    EXPECT_EQ(conn->QueryValue("select WareNumber" + where).toDouble(), 2.0);
    EXPECT_TRUE(conn->QueryValue("select WareSetXML" + where).toString().contains(ware.toString()));
    EXPECT_EQ(conn->QueryValue("select HoursFee" + where).toDouble(), 50.0);
    // Two pieces at 6 make 12. This happens to equal the retail price of one piece, so the price
    // check in the script is what shows the discount was applied; at retail the amount would be
    // 24. The labour fee of 50 is not included.
    EXPECT_EQ(conn->QueryValue("select WareAmount" + where).toDouble(), 12.0);
}

}  // namespace

}  // namespace SRVAgreementWindowTestFile
