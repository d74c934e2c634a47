// Service vouchers in the real main window: an intake card entered for a new
// machine through this week's card list (refused until complete, the
// machine's host created), then a dispatch for that machine (refused for an
// unrecorded machine and a used number, the customer taken from the card by
// the host check), both seen in their lists, and the dispatch printed as a
// one-page work order.

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/CtrBalloon.h"
#include "ZelvoKinds.h"
#include "interfaces/KindCatalogue.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/Format.h"
#include "core/Option.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "product/ZelvoInterfaces.h"
#include "ui/TypeKeys.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "vouchers/service/dispatch/FmAssignment.h"
#include "vouchers/service/incard/FmHostInCard.h"

namespace ServiceWindowTestFile {

using namespace uitest;

namespace {

std::pair<QString, QString> balloon()
{
    // Title and text come back empty when no balloon exists or it is hidden, so an old message is
    // not mistaken for a new refusal.
    TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
    return b && b->Visible() ? std::pair{b->Title(), b->Text()} : std::pair<QString, QString>{};
}

// Opens the main window with the service kinds known and offers steps shared by the tests. The
// members further down stay empty until addCustomerAndModel has run, so a test calls that before
// it uses conn, cust or model.
class ServiceWindow : public MainWindowFixture {
protected:
    ServiceWindow()
    {
        // The constructor runs before SetUp, so the kinds are registered before the base fixture
        // prepares anything there.
        RegisterZelvoKinds();
    }
    // The kind's first list (this week's), shown; its row count.
    ComPtr<IInterface> showWeek(TFmMain& w, const TGUID& kind)
    {
        ComPtr<IInterface> node = w.GetAccountBook()->ResolvePath(kind.toString());
        auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(node).get());
        EXPECT_TRUE(manager);
        // EXPECT_TRUE records the failure but goes on, so the null manager needs its own way out.
        // Callers that keep the list check it for null.
        if (!manager) return nullptr;
        // The collections are built first, because the list is then taken from the manager's items
        // by position.
        EXPECT_EQ(manager->BuildCollections(), 0);
        ComPtr<IInterface> week = manager->GetItems()->Get(0);
        w.ShowElement(week.get());
        return week;
    }
    int rows(TFmMain& w)
    {
        // A current page of another type gives -1, so an expected 0 proves that a list is shown
        // and that it is empty.
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        return page ? page->LView->GetItemCount() : -1;
    }
    static TMenuItem newCommand(const ComPtr<IInterface>& list, const QString& caption)
    {
        TMenuItemDynArray items;
        EXPECT_EQ(query<IContextMenuAble>(list)->GetMenuItems(items, ICellView::IID, nullptr), 0);
        // The caption must match exactly, including the "(&N)" with its shortcut mark.
        for (const TMenuItem& m : items)
            if (m.Caption == caption) return m;
        // ADD_FAILURE does not stop the test; the caller gets a default menu item back.
        ADD_FAILURE() << "no " << qPrintable(caption);
        return {};
    }
    // The customer (phone 0571-8) and the model PC200 (engine 6BT) in the book.
    void addCustomerAndModel(const ComPtr<ISqlAccountBookElement>& book, const QString& custName)
    {
        // The connection is taken from the open book, and the tests' later queries go through the
        // same one.
        conn = book->GetDataConn();
        custID = TGUID::create();
        const TGUID modelID = TGUID::create();
        // The name is the caller's and may hold special characters, so it goes through StrToSQL,
        // while the fixed values stand in the text.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,Phone) values "
                                                      "(%s,%s,0,%s,'0571-8')"),
                                       {conn->GuidToSQL(custID), conn->GuidToSQL(kCustKindIID), conn->StrToSQL(custName)})),
                  S_OK);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,PathIID,ModelName,ProductName,EngineModelList) "
                                                      "values (%s,%s,'PC200','挖掘机','6BT')"),
                                       {conn->GuidToSQL(modelID), conn->GuidToSQL(KindID(TKind::Models))})),
                  S_OK);
        // The rows must be in the tables before the book is asked for them: the objects the forms
        // are given come from these lookups by ID.
        zelvo = query<IZelvoAccountBookElement>(book);
        cust = zelvo->GetCust(custID);
        model = zelvo->GetModel(modelID);
        // An ASSERT here leaves only this helper. Callers wrap the call in ASSERT_NO_FATAL_FAILURE
        // so that the test itself stops too.
        ASSERT_TRUE(cust && model);
    }
    ComPtr<ISqlDataConn> conn;
    TGUID custID;
    ComPtr<IZelvoAccountBookElement> zelvo;
    ComPtr<ICustElement> cust;
    ComPtr<IModelElement> model;

    // The ">>" menu of a form as "caption:checked", clicking the items named
    // in toggle on the way.
    template <class Form>
    static QStringList holdMenu(Form* f, const QStringList& toggle = {})
    {
        QStringList seen;
        // The timer is armed before the click because the open menu holds the click up; the
        // callback then runs from the menu's event loop. By the time the click returns, seen is
        // filled.
        QTimer::singleShot(0, f, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) {
                // The state is noted before the item is triggered, so an item switched on here is
                // still listed with ":0".
                seen << Format(QStringLiteral("%s:%d"), {a->text(), int(a->isChecked())});
                if (toggle.contains(a->text())) a->trigger();
            }
            // Closing the menu lets the waiting click return.
            menu->close();
        });
        QTest::mouseClick(f->BOption, Qt::LeftButton);
        return seen;
    }
};

// The steps build on one another: the card creates the host M-1, the dispatch finds that host and
// its customer, and the dispatch row is then searched for, opened and printed. Moving a step
// breaks those after it.
TEST_F(ServiceWindow, AnIntakeCardForANewMachineThenADispatchForItAndItsWorkOrder)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ASSERT_NO_FATAL_FAILURE(addCustomerAndModel(book, QStringLiteral("东风 <机械>")));

    // The intake card.
    ComPtr<IInterface> cards = showWeek(w, kHostInCardKindIID);
    ASSERT_TRUE(cards);
    EXPECT_EQ(rows(w), 0);
    TMenuItem newCard = newCommand(cards, QStringLiteral("新建 主机档案单 (&N)"));
    QStringList refusals;
    QString cardSN;
    // The script must exist before the command is clicked, since the dialog is worked through
    // while OnClick is still running. The checks after OnClick rely on that.
    DialogScriptOf<TFmHostInCard> cardScript({[&](TFmHostInCard* f) {
        // Notes where the focus went and what the balloon says after a refused OK. simplified()
        // turns line breaks and runs of blanks into single spaces, so the expected text can be
        // written on one line.
        auto ok = [&] {
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << (f->focusWidget() ? f->focusWidget()->objectName() : QString()) + QLatin1Char('|') +
                            balloon().second.simplified();
        };
        EXPECT_EQ(f->windowTitle(), QStringLiteral("主机档案"));
        // Each OK finds the form with one more gap filled: first the number is missing, then the
        // customer, then the model. That gives the three refusals in the order expected below.
        f->ESN->clear();
        ok();
        // Clicking the label makes a number, as the balloon just advised.
        QTest::mouseClick(f->LSN, Qt::LeftButton);
        cardSN = f->ESN->text();
        ok();
        f->ECustElement->SetElement(query<IElement>(cust).get());
        f->ELinkMan_Name->setText(QStringLiteral("王五"));
        f->ELinkMan_Phone->setText(QStringLiteral("139"));
        ok();
        f->EModelElement->SetElement(query<IElement>(model).get());
        f->EHost_serial_number->setFocus();
        QTest::keyClicks(f->EHost_serial_number, QStringLiteral("M-1"));
        f->EEngine_model->setEditText(QStringLiteral("6BT"));
        QTest::keyClicks(f->EEngine_serial_number, QStringLiteral("ENGINE-0001"));  // 11 characters: new cards take it
        QTest::keyClicks(f->EHostGuaranteSn, QStringLiteral("HG-7"));
        // This OK should succeed, so it bypasses the helper and the list stays at three refusals.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    newCard.OnClick(newCard);
    // One showing for four clicks on OK: a refusal leaves the same dialog open.
    EXPECT_EQ(cardScript.shown, 1);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("ESN|[单据编号]不能为空。 点击 单据编号>> 标签按钮可自动生成编号。"),
                                     QStringLiteral("ECustElement|[客户]不能为空。 点击 客户... 标签按钮可进行选择输入。"),
                                     QStringLiteral("EModelElement|[主机型号]不能为空。 点击 主机型号... 标签按钮可进行选择输入。")}));
    ASSERT_FALSE(cardSN.isEmpty());
    // Saving the card has also written the machine's own row, with the engine number from the
    // form.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from CHostObject")).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Engine_serial_number from CHostObject")).toString(),
              QStringLiteral("ENGINE-0001"));
    // Showing the lists again makes them anew: the new command of the list
    // shown now.
    cards = showWeek(w, kHostInCardKindIID);
    EXPECT_EQ(rows(w), 1);
    newCard = newCommand(cards, QStringLiteral("新建 主机档案单 (&N)"));
    // A machine is looked up by model and number together. The host found here is compared with
    // the dispatch's Host_IID later.
    ComPtr<IHostElement> host = query<IHostElement>(zelvo->FindHost(model->GetID(), QStringLiteral("M-1")));
    ASSERT_TRUE(host);

    // A second card for the same machine is refused at the machine number.
    refusals.clear();
    // All the required fields are filled this time, so the repeated machine is what stops the
    // card.
    DialogScriptOf<TFmHostInCard> again({[&](TFmHostInCard* f) {
        QTest::mouseClick(f->LSN, Qt::LeftButton);
        f->ECustElement->SetElement(query<IElement>(cust).get());
        f->ELinkMan_Name->setText(QStringLiteral("王五"));
        f->ELinkMan_Phone->setText(QStringLiteral("139"));
        f->EModelElement->SetElement(query<IElement>(model).get());
        f->EHost_serial_number->setText(QStringLiteral("M-1"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        // The balloon is read before Cancel, while it still shows the refusal.
        refusals << balloon().first + QLatin1Char('|') + balloon().second;
        QTest::mouseClick(f->BtCancel, Qt::LeftButton);
    }});
    newCard.OnClick(newCard);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("确认主机档案 |已有 PC200M-1 的主机档案")}) << qPrintable(refusals.join(QLatin1Char('\n')));
    // The count is still 1, so the refused card left no row.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from V_HostInCard")).toInt(), 1);

    // The saved card edited: the machine and number are fixed, the engine
    // number now at most 10 characters, the host rewritten.
    cards = showWeek(w, kHostInCardKindIID);
    ComPtr<ICollection> cardRows = query<ICollection>(cards);
    ASSERT_EQ(cardRows->GetItems()->Count(), 1);
    // The list row itself offers the edit command, so the card is opened through it.
    ComPtr<IEditable> editCard = query<IEditable>(cardRows->GetItems()->Get(0));
    ASSERT_TRUE(editCard);
    QString tooLong;
    DialogScriptOf<TFmHostInCard> edit({[&](TFmHostInCard* f) {
        EXPECT_FALSE(f->ESN->isEnabled());
        EXPECT_FALSE(f->EHost_serial_number->isEnabled());
        EXPECT_EQ(f->EHost_serial_number->text(), QStringLiteral("M-1"));
        EXPECT_EQ(f->EEngine_serial_number->text(), QStringLiteral("ENGINE-0001"));
        // Nothing was changed, yet OK is refused: the stored ENGINE-0001 has 11 characters, one
        // more than an edit accepts. ENGINE-002 has exactly 10 and passes.
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        tooLong = balloon().first;
        f->EEngine_serial_number->setText(QStringLiteral("ENGINE-002"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    editCard->Edit();
    EXPECT_EQ(edit.shown, 1);
    EXPECT_EQ(tooLong, QStringLiteral("字符超长"));
    // No condition is needed, as the table still holds one host; the edit rewrote that row rather
    // than adding another.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Engine_serial_number from CHostObject")).toString(),
              QStringLiteral("ENGINE-002"));

    // The dispatch: a number another dispatch has, then an unrecorded
    // machine, are refused; the host check brings the card's customer.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Assignment(IID,Status,SN) values (%s,-5,'USED-1')"),
                                   {conn->GuidToSQL(TGUID::create())})),
              S_OK);
    ComPtr<IInterface> dispatches = showWeek(w, kAssignmentKindIID);
    ASSERT_TRUE(dispatches);
    EXPECT_EQ(rows(w), 0);
    TMenuItem newDispatch = newCommand(dispatches, QStringLiteral("新建 维修派工单 (&N)"));
    refusals.clear();
    QString dispatchSN;
    DialogScriptOf<TFmAssignment> dispatchScript({[&](TFmAssignment* f) {
        // Unlike the card's helper, this one keeps the balloon's title, not its text.
        auto ok = [&] {
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << (f->focusWidget() ? f->focusWidget()->objectName() : QString()) + QLatin1Char('|') +
                            balloon().first;
        };
        EXPECT_EQ(f->windowTitle(), QStringLiteral("维修派工单"));
        // With the used number in place the form stops at ESN. A fresh number from the label then
        // lets the next OK get as far as the machine check.
        f->ESN->setText(QStringLiteral("USED-1"));
        ok();
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        dispatchSN = f->ESN->text();
        f->EModelElement->SetElement(query<IElement>(model).get());
        // No host M-2 was recorded, so the form stops at the machine number.
        f->EHost_serial_number->setText(QStringLiteral("M-2"));
        ok();
        f->EHost_serial_number->setText(QStringLiteral("M-1"));
        // The host check finds M-1 and fills in the customer and contact from its card; the form
        // has had no customer until now. It also opens the message box counted below.
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        EXPECT_TRUE(f->ECustElement->HasElement());
        EXPECT_EQ(f->ELinkMan_Name->text(), QStringLiteral("王五"));
        EXPECT_TRUE(f->LSaleDate->text().startsWith(QStringLiteral("购车日期:")));
        f->EEmployee_Name->setEditText(QStringLiteral("赵师傅"));
        f->EUsedHours->SetValue(1200);
        // The vehicle and the mileage typed as a clerk does.
        TypeInto(f->ENumberplate->lineEdit(), QStringLiteral("京A12345"));
        TypeInto(f->EKmDistance, QStringLiteral("86000"));
        f->ECatalog->setCurrentIndex(2);
        // The angle brackets must come through as plain text; the printed page is searched for
        // them later.
        f->EFaultDescription->setPlainText(QStringLiteral("液压泵漏油 <严重>"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    // Counted before the dialog opens, so the difference afterwards belongs to this dialog alone.
    const int boxesBefore = boxes.count();
    newDispatch.OnClick(newDispatch);
    EXPECT_EQ(dispatchScript.shown, 1);
    EXPECT_EQ(refusals, (QStringList{QStringLiteral("ESN|单据编号>> 不能为重复。"),
                                     QStringLiteral("EHost_serial_number|确认主机入库")}));
    // Just one box more: the host check's. The two refusals came as balloons.
    ASSERT_EQ(boxes.count(), boxesBefore + 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该主机信息正确"));
    // The common tail of the queries below, starting with a blank so that a select list can be put
    // straight in front of it.
    const QString where = Format(QStringLiteral(" from V_Assignment where SN=%s"), {conn->StrToSQL(dispatchSN)});
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status") + where).toInt(), 0);
    // The dispatch points to the host the card created, not to a second one.
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select Host_IID") + where)), host->GetID());
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select Cust_IID") + where)), custID);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Vehicle") + where).toString(), QStringLiteral("京A12345"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Mileage") + where).toInt(), 86000);
    // This list is kept because the printing step opens its row, after the search has put another
    // list in the window.
    ComPtr<IInterface> listed = showWeek(w, kAssignmentKindIID);
    EXPECT_EQ(rows(w), 1);

    // The task panel's search by host shows the machine's card and dispatch.
    w.ShowTaskBar(1);
    auto* combo = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_TRUE(combo);
    combo->setCurrentIndex(1);
    // In Qt, setCurrentIndex does not send activated, which is meant for a user's choice, so the
    // signal is sent by hand to reach whatever listens to it.
    emit combo->activated(1);
    auto* hostModel = w.findChild<TElementEdit*>(QStringLiteral("EModelElement"));
    auto* hostNumber = w.findChild<QLineEdit*>(QStringLiteral("EHost_serial_number"));
    ASSERT_TRUE(hostModel && hostNumber);
    hostModel->SetElement(query<IElement>(model).get());
    hostNumber->setText(QStringLiteral("M-1"));
    w.findChild<QPushButton*>(QStringLiteral("btBeginSearch"))->click();
    // The search result is the window's current history entry, and its rows are read from there.
    ComPtr<ICollection> byHost = query<ICollection>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(byHost);
    QStringList kinds;
    for (int i = 0; i < byHost->GetItems()->Count(); ++i)
        kinds << query<IPriorityListItem>(byHost->GetItems()->Get(i))->GetColumnValue(9).toString();
    // Sorted, so the check does not depend on the order in which the search returns the two
    // vouchers.
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("主机档案单"), QStringLiteral("维修派工单")}));

    // The work order: one page with the dispatch's data.
    ComPtr<ICollection> list = query<ICollection>(listed);
    ASSERT_EQ(list->GetItems()->Count(), 1);
    // The row opens the dispatch, as the list's view opens it.
    w.ShowElement(query<IShortCutElement>(list->GetItems()->Get(0))->GetTarget().get());
    // The folder and the PDF files in it are removed when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    // The printer is turned to a PDF file before the print action runs, so the page can be read
    // back and no paper printer is needed.
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    w.Action(QStringLiteral("acPrint"))->trigger();
    // Fatal, because the text read next needs page 1 to exist.
    ASSERT_EQ(pdftest::PageCount(pdf), 1);
    const QString text = pdftest::PageText(pdf, 1);
    for (const QString& part : {QStringLiteral("维修派工单"), QStringLiteral("用户(单位):"), QStringLiteral("东风 <机械>"),
                                dispatchSN, QStringLiteral("产品型号:"), QStringLiteral("PC200"), QStringLiteral("M-1"),
                                QStringLiteral("1200"), QStringLiteral("赵师傅"), QStringLiteral("液压泵漏油 <严重>")})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << "\n" << qPrintable(text);
    (void)w.grab();

    // The options panel beside the preview: a title of one's own, made the
    // user's default with "设为入库单打印缺省值", prints and is kept.
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    // Action states are refreshed by hand before isEnabled and isChecked are read, so that they
    // reflect the preview just opened.
    w.UpdateActions();
    QAction* layout = w.Action(QStringLiteral("AcViewByDesignPrintLayer"));
    ASSERT_TRUE(layout->isEnabled());
    // Triggering switches the panel over, so it is done only when the panel is off; otherwise it
    // would hide what the next lines need.
    if (!layout->isChecked()) layout->trigger();
    ASSERT_TRUE(w.PlPrintDocLayer->isVisible());
    auto* caption = w.PlDocLayer->findChild<QLineEdit*>(QStringLiteral("EPrintCaption"));
    ASSERT_TRUE(caption);
    // The radio button for a caption of one's own is chosen before the text is typed.
    w.PlDocLayer->findChild<QRadioButton*>(QStringLiteral("EIsCustCaption"))->click();
    caption->clear();
    QTest::keyClicks(caption, QStringLiteral("Order77"));
    auto* asDefault = w.PlDocLayer->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    ASSERT_TRUE(asDefault);
    // The button is found by a general object name, so its text confirms that it is the one for
    // storing the default.
    EXPECT_EQ(asDefault->text(), QStringLiteral("设为入库单打印缺省值"));
    QTest::mouseClick(asDefault, Qt::LeftButton);
    // The new title is applied to the preview first, and the print below uses it.
    QTest::mouseClick(w.BtPrintLayerApply, Qt::LeftButton);
    const QString titled = dir.filePath(QStringLiteral("titled.pdf"));
    // A second file name keeps this output apart from order.pdf, so the title found must come from
    // this print.
    w.PrintPreview->Printer().setOutputFileName(titled);
    w.PrintPreview->Print();
    EXPECT_TRUE(pdftest::PageText(titled, 1).contains(QStringLiteral("Order77")));
    (void)w.grab();
    // The same action again switches the panel off before the preview closes.
    layout->trigger();
    w.ClosePreview();
    ComPtr<IUniqueObject> me = query<IUniqueObject>(book->GetCurrentUser());
    // The default is stored per user: the field's name is the current user's ID followed by "\In",
    // and its XML carries the title as an attribute.
    ComPtr<IVarField> stored = book->GetVarFieldByName(me->GetID().toString() + QStringLiteral("\\In"), false);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->GetXmlValue().contains(QStringLiteral("PrintCaption=\"Order77\""))) << qPrintable(stored->GetXmlValue());
}

// Runs of new cards and dispatches follow the ">>" menus: the first entry is
// saved with "continue", the next one opens with what the options keep.
TEST_F(ServiceWindow, TheHoldMenusCarryTheKeptValuesToTheNextEntry)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    // As on a first run: the options' defaults.
    Option()->WriteHoldParam(QStringLiteral("THostInCardElement"), 0xE);
    // The value holds one bit per menu entry, lowest first. 0xE is binary 1110: the first card
    // entry off, the next three on. 0x1B is 011011: entries 1, 2, 4 and 5 on, 3 and 6 off. The
    // menus read below show just that.
    Option()->WriteHoldParam(QStringLiteral("TAssignmentElement"), 0x1B);
    ASSERT_NO_FATAL_FAILURE(addCustomerAndModel(book, QStringLiteral("东风机械")));
    // A date years back cannot be confused with the one a new form would set by itself.
    const QDate earlier(2011, 8, 5);

    // Cards: no number by default; customer and purchase date kept.
    TMenuItem newCard = newCommand(showWeek(w, kHostInCardKindIID), QStringLiteral("新建 主机档案单 (&N)"));
    QStringList cardMenu;
    // What the second dialog shows when it opens. It is copied out there and compared after the
    // run; values a form does not have stay empty.
    struct Next {
        QString sn, cust;
        QDate date;
        QString model, number, employee;
        QStringList places;
    } card, dispatch;
    // One step per dialog: the first saves an entry with "continue" ticked, the second looks at
    // the form that follows and cancels it.
    DialogScriptOf<TFmHostInCard> cards(
        {[&](TFmHostInCard* f) {
             // Automatic numbering is off, so the number starts empty and the label has to be
             // clicked.
             EXPECT_EQ(f->ESN->text(), QString());
             QTest::mouseClick(f->LSN, Qt::LeftButton);
             f->EInstorage_date->setDate(earlier);
             f->ECustElement->SetElement(query<IElement>(cust).get());
             f->ELinkMan_Name->setText(QStringLiteral("王五"));
             f->ELinkMan_Phone->setText(QStringLiteral("139"));
             f->EModelElement->SetElement(query<IElement>(model).get());
             f->EHost_serial_number->setText(QStringLiteral("M-1"));
             QTest::mouseClick(f->cbContinue, Qt::LeftButton);
             // The menu is read without toggling anything, so the card's options stay at 0xE.
             cardMenu = holdMenu(f);
             QTest::mouseClick(f->BtOK, Qt::LeftButton);
         },
         [&](TFmHostInCard* f) {
             card = {f->ESN->text(), f->ECustElement->text(), f->EInstorage_date->date(), f->EModelElement->text(),
                     f->EHost_serial_number->text(), {}, {}};
             QTest::mouseClick(f->BtCancel, Qt::LeftButton);
         }});
    newCard.OnClick(newCard);
    // The second showing came from "continue", as the command was clicked once.
    EXPECT_EQ(cards.shown, 2);
    EXPECT_EQ(cardMenu, (QStringList{QStringLiteral("自动编号:0"), QStringLiteral("保持配件入库单位:1"),
                                     QStringLiteral("保持车辆档案时间:1"), QStringLiteral("保持停放地点:1")}));
    // The cancelled second form has added no card.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from V_HostInCard")).toInt(), 1);
    EXPECT_EQ(card.sn, QString());
    EXPECT_EQ(card.cust, QStringLiteral("东风机械"));
    EXPECT_EQ(card.date, earlier);
    // Model and machine number start empty: a card is for one machine, and M-1 already has its
    // own.
    EXPECT_EQ(card.model, QString());
    EXPECT_EQ(card.number, QString());

    // Dispatches: a new number, the date and the technician kept (the
    // customer and machine stay with every option); the
    // provider option switched on is stored at once.
    TMenuItem newDispatch = newCommand(showWeek(w, kAssignmentKindIID), QStringLiteral("新建 维修派工单 (&N)"));
    QStringList dispatchMenu;
    QString firstSN;
    DialogScriptOf<TFmAssignment> dispatches(
        {[&](TFmAssignment* f) {
             QTest::mouseClick(f->lSn, Qt::LeftButton);
             firstSN = f->ESN->text();
             f->EVrDate->setDate(earlier);
             f->EModelElement->SetElement(query<IElement>(model).get());
             f->EHost_serial_number->setText(QStringLiteral("M-1"));
             // This needs the card saved in the first half: its customer is what the host check
             // brings into the dispatch.
             QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
             f->EEmployee_Name->setEditText(QStringLiteral("赵师傅"));
             f->EUseAddess->setEditText(QStringLiteral("B-site"));
             QTest::mouseClick(f->cbContinue, Qt::LeftButton);
             // The third entry is switched on while the menu is read, so the expected list still
             // shows it as 0.
             dispatchMenu = holdMenu(f, {QStringLiteral("保持供货商")});
             QTest::mouseClick(f->BtOK, Qt::LeftButton);
         },
         [&](TFmAssignment* f) {
             dispatch = {f->ESN->text(), f->ECustElement->text(), f->EVrDate->date(), f->EModelElement->text(),
                         f->EHost_serial_number->text(), f->EEmployee_Name->currentText(), {}};
             // The entries on offer are copied, not the current text, because the box's choices
             // are what is checked.
             for (int i = 0; i < f->EUseAddess->count(); ++i) dispatch.places << f->EUseAddess->itemText(i);
             QTest::mouseClick(f->BtCancel, Qt::LeftButton);
         }});
    newDispatch.OnClick(newDispatch);
    EXPECT_EQ(dispatches.shown, 2);
    EXPECT_EQ(dispatchMenu, (QStringList{QStringLiteral("自动编号:1"), QStringLiteral("保持维修派工时间:1"),
                                         QStringLiteral("保持供货商:0"), QStringLiteral("保持经办人:1"),
                                         QStringLiteral("保持库房:1"), QStringLiteral("保持折扣:0")}));
    int stored = 0;
    ASSERT_TRUE(Option()->ReadHoldParam(QStringLiteral("TAssignmentElement"), stored));
    // 0x1B with the third entry's bit added: 27 + 4 = 31, which is 0x1F.
    EXPECT_EQ(stored, 0x1F);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from V_Assignment")).toInt(), 1);
    EXPECT_FALSE(dispatch.sn.isEmpty());
    // Automatic numbering is on here, so the second form opens with a number already, and not the
    // one just saved.
    EXPECT_NE(dispatch.sn, firstSN);
    EXPECT_EQ(dispatch.date, earlier);
    EXPECT_EQ(dispatch.employee, QStringLiteral("赵师傅"));
    // The dispatch's reset keeps its own fields: same customer and machine.
    EXPECT_EQ(dispatch.cust, QStringLiteral("东风机械"));
    EXPECT_EQ(dispatch.number, QStringLiteral("M-1"));
    // The place box offers the places of the customer's dispatches.
    EXPECT_EQ(dispatch.places, QStringList{QStringLiteral("B-site")});
    // Switching the entry on wrote to the option store, so the starting value is put back.
    Option()->WriteHoldParam(QStringLiteral("TAssignmentElement"), 0x1B);
}

// The dispatch form's pickers follow the customer's machines on record: a
// customer with one intake card brings its machine and purchase date, one
// with two leaves the machine as it was; "车型... " offers a bound
// customer's machines, else the host models; the host check on a machine
// without a card confirms it and changes no customer data.
TEST_F(ServiceWindow, TheDispatchFormsPickersFollowTheCustomersMachines)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_NO_FATAL_FAILURE(addCustomerAndModel(book, QStringLiteral("一台机")));
    // Short for quoting an ID, as the inserts below use many.
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    const TGUID twoCards = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,Phone) values (%s,%s,0,'两台机','021-9')"),
                                   {g(twoCards), g(kCustKindIID)})),
              S_OK);
    // A machine on record with its card (bought on the date given), or
    // without a card.
    auto machine = [&](const char* number, const TGUID* owner, int boughtDay) {
        // The host row comes first, since the card refers to it by this ID.
        const TGUID host = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into CHostObject(IID,Host_model_IID,Host_serial_number) "
                                                      "values (%s,%s,%s)"),
                                       {g(host), g(model->GetID()), conn->StrToSQL(QString::fromLatin1(number))})),
                  S_OK);
        // No owner means a machine without a card; the day is then ignored.
        if (!owner) return;
        // The card's contact differs from both customers' names, so a contact taken from a card
        // could be told from one taken from a customer.
        ASSERT_EQ(conn->Execute(Format(
                      QStringLiteral("insert into V_HostInCard(IID,Status,SN,VrDate,Host_IID,Host_model_IID,Host_serial_number,"
                                     "Cust_IID,Cust_LinkMan_Name,Cust_LinkMan_Phone) values (%s,0,%s,%s,%s,%s,%s,%s,'卡上联系人','137')"),
                      {g(TGUID::create()), conn->StrToSQL(QString::fromLatin1(number)),
                       conn->DateTimeToSQL(EncodeDate(2011, 8, boughtDay)), g(host), g(model->GetID()),
                       conn->StrToSQL(QString::fromLatin1(number)), g(*owner)})),
                  S_OK);
    };
    // The first customer has one machine, the second has two with different purchase days, and M-9
    // has none of its own. A failed insert leaves only the lambda, hence the wrapper around each
    // call.
    ASSERT_NO_FATAL_FAILURE(machine("M-1", &custID, 5));
    ASSERT_NO_FATAL_FAILURE(machine("M-2", &twoCards, 6));
    ASSERT_NO_FATAL_FAILURE(machine("M-3", &twoCards, 7));
    ASSERT_NO_FATAL_FAILURE(machine("M-9", nullptr, 0));

    auto type = TypeInto;
    auto pick = PickByName;
    // A snapshot of the three values the pickers may change, taken while the form is open and
    // compared after it has closed.
    struct Seen {
        QString model, number, saleDate;
    };
    auto seen = [](TFmAssignment* f) {
        return Seen{f->EModelElement->text(), f->EHost_serial_number->text(), f->LSaleDate->text()};
    };
    Seen one, two, ownMachines, catalogue, checked;
    QString checkedCust;
    // Answers the selection windows and notes in offered how many rows each had. It is made before
    // the form opens so that it is ready for the first pick.
    SelectLastRow select;
    DialogScriptOf<TFmAssignment> form({[&](TFmAssignment* f) {
        // One card on record is unambiguous, so picking the customer also fills model, number and
        // purchase date.
        pick(f->ECustElement, QStringLiteral("一台机"));
        one = seen(f);
        // The machine fields are emptied first, so anything seen after the second pick must come
        // from that pick.
        f->ECustElement->Clear();
        f->EModelElement->Clear();
        f->EHost_serial_number->clear();
        f->LSaleDate->clear();
        pick(f->ECustElement, QStringLiteral("两台机"));
        two = seen(f);
        // With a customer bound, this button lists that customer's machines: two rows here, of
        // which one is taken.
        QTest::mouseClick(f->BHost_model_IID, Qt::LeftButton);
        ownMachines = seen(f);

        // Without a customer: the host models; the number stays as typed.
        f->ECustElement->Clear();
        f->EModelElement->Clear();
        f->EHost_serial_number->clear();
        f->LSaleDate->clear();
        // The number is typed before the model is picked, to show that picking a catalogue model
        // leaves it alone.
        type(f->EHost_serial_number, QStringLiteral("M-9"));
        pick(f->EModelElement, QStringLiteral("PC200"));
        catalogue = seen(f);
        // M-9 is a known host, so the check confirms it, but without a card there is no purchase
        // date to show.
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        checked = seen(f);
        // The contact field was not cleared along with the customer, so it still shows what
        // picking the second customer left there.
        checkedCust = f->ECustElement->text() + QLatin1Char('|') + f->ELinkMan_Name->text();
        QTest::keyClick(f, Qt::Key_Escape);
    }});
    // Here the form is opened from the task panel's button instead of a list's menu.
    w.ShowTaskBar(2);
    auto* newDispatch = w.findChild<QPushButton*>(QStringLiteral("AcAssignment"));
    ASSERT_TRUE(newDispatch);
    const int boxesBefore = boxes.count();
    QTest::mouseClick(newDispatch, Qt::LeftButton);
    // Fatal, because the snapshots below are filled only if the form was shown.
    ASSERT_EQ(form.shown, 1);
    EXPECT_EQ(one.model + QLatin1Char('|') + one.number + QLatin1Char('|') + one.saleDate,
              QStringLiteral("PC200|M-1|购车日期:2011-08-05"));
    // Two cards leave the choice open, so all three values stay empty and only the separators
    // remain.
    EXPECT_EQ(two.model + QLatin1Char('|') + two.number + QLatin1Char('|') + two.saleDate, QStringLiteral("||"));
    // Each customer as the one hit of its name, then only the second
    // customer's two machines, then the one host model.
    EXPECT_EQ(select.offered, (QList<int>{1, 1, 2, 1}));
    const QString own = ownMachines.model + QLatin1Char('|') + ownMachines.number + QLatin1Char('|') + ownMachines.saleDate;
    // Either machine may be the last row, but number and date must belong together: M-2 goes with
    // the 6th and M-3 with the 7th. A mixed pair fails.
    EXPECT_TRUE(own == QStringLiteral("PC200|M-2|购车日期:2011-08-06") || own == QStringLiteral("PC200|M-3|购车日期:2011-08-07"))
        << qPrintable(own);
    EXPECT_EQ(catalogue.model + QLatin1Char('|') + catalogue.number, QStringLiteral("PC200|M-9"));
    EXPECT_EQ(checked.saleDate, QString());
    EXPECT_EQ(checkedCust, QStringLiteral("|两台机")) << "no customer bound, the contact as it was";
    // Only the host check opened a message box; the picks and the Escape did not.
    ASSERT_EQ(boxes.count(), boxesBefore + 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该主机信息正确"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from V_Assignment")).toInt(), 0) << "Escape cancels";
}

}  // namespace

}  // namespace ServiceWindowTestFile
