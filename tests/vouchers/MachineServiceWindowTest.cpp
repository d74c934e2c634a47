// A customer's machine through the service side of the real main window,
// typed and clicked as a clerk would: taken in on an intake card (the
// customer and the host model picked by their typed names), dispatched to a
// technician (the customer's one machine comes with the customer), the work
// order printed, settled with a labour fee and one replaced part, and found
// again by its number from the task panel, whose result opens the machine's
// intake card and its settlement.

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "ZelvoKinds.h"
#include "interfaces/KindCatalogue.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/Format.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/TypeKeys.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "vouchers/service/dispatch/Assignment.h"
#include "vouchers/service/dispatch/FmAssignment.h"
#include "vouchers/service/incard/FmHostInCard.h"
#include "vouchers/service/settlement/FmSRVAgreement.h"

namespace MachineServiceWindowTestFile {

using namespace uitest;

namespace {

class MachineServiceWindow : public MainWindowFixture {
protected:
    MachineServiceWindow()
    {
        RegisterZelvoKinds();
    }
    static void type(QWidget* box, const QString& text) { TypeInto(box, text); }
    static void pick(QWidget* edit, const QString& text) { PickByName(edit, text); }
    // The main window's button of an action (its tool bar's).
    static QWidget* buttonOf(TFmMain& w, const char* action)
    {
        QAction* a = w.Action(QString::fromLatin1(action));
        for (QObject* o : a ? a->associatedObjects() : QList<QObject*>{})
            if (auto* b = qobject_cast<QToolButton*>(o); b && b->isVisible()) return b;
        return nullptr;
    }
    // Opens the context commands of the element shown and chooses one by
    // its caption with the keys.
    static bool chooseCommand(TFmMain& w, const QString& caption)
    {
        bool found = false;
        QTimer::singleShot(0, &w, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                if (a->text() == caption && a->isEnabled()) {
                    found = true;
                    menu->setActiveAction(a);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
        QTest::mouseClick(w.TbCmd, Qt::LeftButton);
        // The command runs once the menu is done with the key.
        QApplication::processEvents();
        return found;
    }
    // The row of the list shown whose element is of the type caption made
    // current with the keys and opened with Enter.
    static bool openRow(TFmMain& w, const QString& typeCaption)
    {
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        ComPtr<ICollection> list = query<ICollection>(w.GetHistory()->GetCurrent());
        if (!page || !list) return false;
        int row = -1;
        for (int i = 0; i < list->GetItems()->Count(); ++i)
            if (ComPtr<IElement> e = query<IElement>(list->GetItems()->Get(i)); e && e->GetTypeCaption() == typeCaption)
                row = i;
        if (row < 0) return false;
        page->LView->setFocus();
        QTest::keyClick(page->LView, Qt::Key_Home);
        for (int i = 0; i < row; ++i) QTest::keyClick(page->LView, Qt::Key_Down);
        QTest::keyClick(page->LView, Qt::Key_Return);
        return true;
    }
};

TEST_F(MachineServiceWindow, TakenInDispatchedPrintedSettledAndFoundByItsNumber)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    // A company customer (its contact person is the spokesman), a host model
    // with its engine, and a spare part.
    const TGUID custID = TGUID::create(), modelID = TGUID::create(), ware = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,Cust_Type,Spokesman_Name,Phone) "
                                                  "values (%s,%s,0,'宏达工程',1,'刘经理','0571-8')"),
                                   {g(custID), g(kCustKindIID)})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EModel(IID,PathIID,ModelName,ProductName,EngineModelList) "
                                                  "values (%s,%s,'PC200','挖掘机','6BT')"),
                                   {g(modelID), g(KindID(TKind::Models))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,'F-7','','滤芯',12)"),
                                   {g(ware)})),
              S_OK);

    // Names typed into an element edit that the selection does not take
    // by itself are chosen from its list.
    SelectLastRow select;

    // 1. The intake card, from the make-voucher bar.
    w.ShowTaskBar(2);
    auto* newCard = w.findChild<QPushButton*>(QStringLiteral("AcHostInCard"));
    auto* newDispatch = w.findChild<QPushButton*>(QStringLiteral("AcAssignment"));
    ASSERT_TRUE(newCard && newDispatch);
    QStringList cardSeen;
    DialogScriptOf<TFmHostInCard> card({[&](TFmHostInCard* f) {
        QTest::mouseClick(f->LSN, Qt::LeftButton);
        type(f->ELinkMan_Name, QStringLiteral("临时"));
        pick(f->ECustElement, QStringLiteral("宏达"));
        // The customer's own name and phone replace what was typed.
        cardSeen << (f->ECustElement->HasElement() ? f->ECustElement->Element()->GetCaption() : QString()) << f->ELinkMan_Name->text() << f->ELinkMan_Phone->text();
        pick(f->EModelElement, QStringLiteral("PC200"));
        cardSeen << f->EModelElement->text() << QString::number(f->EEngine_model->findText(QStringLiteral("6BT")));
        type(f->EHost_serial_number, QStringLiteral("M-77"));
        type(f->EEngine_model->lineEdit(), QStringLiteral("6BT"));
        type(f->EEngine_serial_number, QStringLiteral("E-100"));
        type(f->EHostGuaranteSn, QStringLiteral("HG-5"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << "the card was refused";
            f->reject();
        }
    }});
    QTest::mouseClick(newCard, Qt::LeftButton);
    ASSERT_EQ(card.shown, 1);
    EXPECT_EQ(cardSeen, (QStringList{QStringLiteral("宏达工程"), QStringLiteral("宏达工程"), QStringLiteral("0571-8"),
                                     QStringLiteral("PC200"), QStringLiteral("0")}));
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ComPtr<IHostElement> host = query<IHostElement>(zelvo->FindHost(modelID, QStringLiteral("M-77")));
    ASSERT_TRUE(host);
    EXPECT_EQ(host->GetEngineNo(), QStringLiteral("E-100"));
    EXPECT_EQ(host->GetGuaranteSn(), QStringLiteral("HG-5"));
    const QString onHost = QStringLiteral(" where Host_IID=") + g(host->GetID());
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select Cust_IID from V_HostInCard") + onHost)), custID);

    // 2. The dispatch: the customer brings the contact person and its one
    // machine with the purchase date.
    QStringList dispatchSeen;
    DialogScriptOf<TFmAssignment> dispatch({[&](TFmAssignment* f) {
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        type(f->EEmployee_Name->lineEdit(), QStringLiteral("赵师傅"));
        pick(f->ECustElement, QStringLiteral("宏达"));
        dispatchSeen << f->ELinkMan_Name->text() << f->ELinkMan_Phone->text() << f->EModelElement->text()
                     << f->EHost_serial_number->text() << f->LSaleDate->text().left(5);
        type(f->EUsedHours, QStringLiteral("1200"));
        f->ECatalog->setFocus();
        QTest::keyClick(f->ECatalog, Qt::Key_Down);
        QTest::keyClick(f->ECatalog, Qt::Key_Down);
        type(f->EFaultDescription, QStringLiteral("液压泵漏油"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << "the dispatch was refused";
            f->reject();
        }
    }});
    QTest::mouseClick(newDispatch, Qt::LeftButton);
    ASSERT_EQ(dispatch.shown, 1);
    EXPECT_EQ(dispatchSeen, (QStringList{QStringLiteral("刘经理"), QStringLiteral("0571-8"), QStringLiteral("PC200"),
                                         QStringLiteral("M-77"), QStringLiteral("购车日期:")}));
    const QString dispatchRow = QStringLiteral(" from V_Assignment") + onHost;
    ASSERT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + dispatchRow).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status") + dispatchRow).toInt(), 0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select EmployeeName") + dispatchRow).toString(), QStringLiteral("赵师傅"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Cust_Linkman_Name") + dispatchRow).toString(), QStringLiteral("刘经理"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select UsedHours") + dispatchRow).toInt(), 1200);
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select CatalogIID") + dispatchRow)), kRepairWarranty);
    const QString dispatchSN = conn->QueryValue(QStringLiteral("select SN") + dispatchRow).toString();

    // 3. The new dispatch is shown; its work order printed to a file.
    ComPtr<IVoucherElement> shown = query<IVoucherElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetSN(), dispatchSN);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    w.UpdateActions();
    QWidget* print = buttonOf(w, "acPrint");
    ASSERT_TRUE(print);
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(pdftest::PageCount(pdf), 1);
    const QString order = pdftest::PageText(pdf, 1);
    for (const QString& part : {dispatchSN, QStringLiteral("宏达工程"), QStringLiteral("刘经理"), QStringLiteral("PC200"),
                                QStringLiteral("M-77"), QStringLiteral("赵师傅"), QStringLiteral("液压泵漏油")})
        EXPECT_TRUE(order.contains(part)) << qPrintable(part) << "\n" << qPrintable(order);

    // 4. The settlement from the dispatch's command: a labour fee and one
    // part typed by its number; the hand-over saves it as a draft.
    DialogScriptOf<TFmSRVAgreement> settlement({[&](TFmSRVAgreement* f) {
        // Generated without a number: the clerk draws one.
        EXPECT_TRUE(f->ESN->text().isEmpty());
        QTest::mouseClick(f->lSn, Qt::LeftButton);
        type(f->EHoursFee, QStringLiteral("80"));
        // The part by its number into the ware cell, Enter, then its quantity.
        TypeWareNumber(f->WarGrid, 1, QStringLiteral("F-7"));
        TypeIntoCell(f->WarGrid, f->WarGrid->Col(), 1, QStringLiteral("1"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        if (f->isVisible()) {
            ADD_FAILURE() << f->LastBalloonTitle.toStdString() << " " << f->LastBalloonText.toStdString();
            f->reject();
        }
    }});
    ASSERT_TRUE(chooseCommand(w, QStringLiteral("生成维修结算单(&B)...")));
    ASSERT_EQ(settlement.shown, 1);
    const QString settled = QStringLiteral(" from V_SRVAgreement") + onHost;
    ASSERT_EQ(conn->QueryValue(QStringLiteral("select Count(1)") + settled).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status") + settled).toInt(), -1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select HoursFee") + settled).toDouble(), 80.0);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select WaresetLineCnt") + settled).toInt(), 1);
    EXPECT_TRUE(conn->QueryValue(QStringLiteral("select WareSetXML") + settled).toString().contains(ware.toString()));
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select Cust_IID") + settled)), custID);

    // 5. Found by its number: the task panel's search by host lists the
    // card, the dispatch and the settlement; the card and the settlement
    // open from the result.
    w.ShowTaskBar(1);
    auto* pages = w.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_TRUE(pages);
    pages->setFocus();
    for (int keys = 0; keys < pages->count() && pages->currentIndex() != 1; ++keys)
        QTest::keyClick(pages, pages->currentIndex() < 1 ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(pages->currentIndex(), 1) << "the arrow keys do not reach the second page";
    auto* panelModel = pages->parentWidget()->window()->findChild<TElementEdit*>(QStringLiteral("EModelElement"));
    auto* panelNumber = w.findChild<QLineEdit*>(QStringLiteral("EHost_serial_number"));
    ASSERT_TRUE(panelModel && panelNumber);
    ASSERT_TRUE(panelModel->isVisible() && panelNumber->isVisible());
    pick(panelModel, QStringLiteral("PC200"));
    EXPECT_EQ(panelModel->GetElementID(), modelID);
    type(panelNumber, QStringLiteral("M-77"));
    QTest::keyClick(panelNumber, Qt::Key_Return);
    ComPtr<ICollection> found = query<ICollection>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(found);
    QStringList kinds;
    for (int i = 0; i < found->GetItems()->Count(); ++i)
        kinds << query<IElement>(found->GetItems()->Get(i))->GetTypeCaption();
    kinds.sort();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("主机档案单"), QStringLiteral("维修派工单"), QStringLiteral("维修结算单")}));

    ASSERT_TRUE(openRow(w, QStringLiteral("主机档案单")));
    ComPtr<IInterface> opened = w.GetHistory()->GetCurrent();
    ASSERT_TRUE(query<IHostInCardElement>(opened));
    ComPtr<IInterface> current = host->GetCurrentInCard();
    ASSERT_TRUE(current);
    EXPECT_EQ(query<IUniqueObject>(opened)->GetID(), query<IUniqueObject>(current)->GetID());
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
    ASSERT_TRUE(openRow(w, QStringLiteral("维修结算单")));
    ComPtr<IInterface> openedSettlement = w.GetHistory()->GetCurrent();
    ASSERT_TRUE(query<IVoucherElement>(openedSettlement));
    EXPECT_EQ(query<IElement>(openedSettlement)->GetTypeCaption(), QStringLiteral("维修结算单"));
    EXPECT_EQ(query<IVoucherElement>(openedSettlement)->GetStatus(), -1);
}

}  // namespace

}  // namespace MachineServiceWindowTestFile
