// The days a voucher shows and prints in the real main window, on both
// engines, the machine a day ahead of UTC and the session's business date
// moved back: a purchase order's page, its row in its list and its
// printout carry its own day, the printout's foot the machine's day of
// printing, and its expected arrival, blank in a row written outside the
// program, is blank everywhere, never 1899-12-30.

#include <QApplication>
#include <QPrinter>
#include <QTest>
#include <QTemporaryDir>
#include <QTextDocument>

#include "controls/CellView/CellView.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "interfaces/DataInterfaces.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "support/MachineZone.h"
#include "support/OneDay.h"
#include "support/Waiting.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/WindowClicks.h"

namespace PrintedDatesWindowTestFile {

using namespace uitest;

namespace {

// Empty subclass that gives the suite its own name for TEST_P and ZELVO_ON_BOTH_ENGINES. The test
// follows one order from its row in the table through the list, the page and the printout, and
// each step starts from the view the one before it left open.
class PrintedDatesWindow : public LoggedInBookWindow {};

}  // namespace

ZELVO_ON_BOTH_ENGINES(PrintedDatesWindow);

TEST_P(PrintedDatesWindow, AnOrdersDaysOnItsPageListAndPrintoutAndABlankArrivalStaysBlank)
{
    // Set up before the window opens and kept until the test ends, so the inserts, the views and
    // the printing all run in the shifted zone.
    const MachineZone zone(MachineZone::kDayAhead);
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    // The same day goes into the order's VrDate below, so the order falls in the list of the
    // business date's month.
    moveBusinessDate(EncodeDate(2026, 11, 30));
    // Writes a GUID as the SQL text the connection under test expects, since both engines run the
    // same statements.
    auto g = [&](const TGUID& id) { return conn->GuidToSQL(id); };
    // The IDs are made here because the order row must name the same supplier and part.
    const TGUID ware = TGUID::create(), provider = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,InPrice) "
                                                  "values (%s,%s,'A-1','','滤芯',10);"),
                                   {g(ware), g(TGUID())})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName) values (%s,%s,'P1','东风配件');"),
                                   {g(provider), g(TGUID())})),
              S_OK);
    // Written outside the program: no expected arrival.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Order(IID,Status,SN,VrDate,Provider_IID,WareSetXML,WareSetSummary,"
                                                  "WareAmount,WareNumber) values (%s,0,'DD-1',%s,%s,%s,'滤芯',20,2);"),
                                   {g(TGUID::create()), conn->DateTimeToSQL(EncodeDate(2026, 11, 30)), g(provider),
                                    conn->StrToSQL(QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"2\" PerPrice=\"10\"/></Wareset>")
                                                       .arg(ware.toString()))})),
              S_OK);

    // The list of the business date's month, its row's days.
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件订购单")));
    auto* manager = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(manager);
    ClickLink(manager->EmbedWB, QStringLiteral("本月配件订购单"));
    // A fatal failure inside a helper ends only the helper, so the test has to stop itself here.
    if (HasFatalFailure()) return;
    auto* list = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(list);
    // Events are processed while waiting, so that the list can fill; the order may not be there
    // right after the click.
    ASSERT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitSeconds, [&] {
        QApplication::processEvents();
        return RowWithText(list->LView, QStringLiteral("DD-1")) >= 0;
    }))
        << "the order is not listed";
    ComPtr<ICellSet> set = list->LView->GetCellSet();
    ASSERT_TRUE(set);
    // Looked up only after the wait; the same index serves the cell reads and the key presses
    // below.
    const int row = RowWithText(list->LView, QStringLiteral("DD-1"));
    QStringList shownDays;
    for (const char* caption : {"订购日期", "预期到货"}) {
        const int column = ColumnWithCaption(list->LView, QString::fromUtf8(caption));
        ASSERT_GE(column, 0) << caption;
        // The raw value goes through the view's own formatting with the cell's flags, so the text
        // compared is the shown text. The inner lambda turns GetCellValue's output parameter into
        // a value.
        shownDays << TCellView::FormatCellValue(set->GetCellFlags(column, row), [&] {
            Variant v;
            set->GetCellValue(column, row, v);
            return v;
        }());
    }
    // Two cells joined by a bar: the order's day, then nothing for the arrival.
    EXPECT_EQ(shownDays.join(u'|').toStdString(), "2026-11-30|");

    // Its page.
    list->LView->setFocus();
    // Home goes to the first row and one Down is sent for each row above the order: with row 2,
    // two Downs. Return then opens the selected order.
    QTest::keyClick(list->LView, Qt::Key_Home);
    for (int i = 0; i < row; ++i) QTest::keyClick(list->LView, Qt::Key_Down);
    QTest::keyClick(list->LView, Qt::Key_Return);
    QApplication::processEvents();
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    const QString text = page->EmbedWB->document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("2026-11-30"))) << text.toStdString();
    // A date value of zero is 1899-12-30, so a blank arrival taken for a zero date would show this
    // year.
    EXPECT_FALSE(text.contains(QStringLiteral("1899"))) << text.toStdString();

    // Its printout, the foot dated the machine's day of printing.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    // The preview's own printer is turned to a PDF file before acPrint is triggered, so the
    // printout can be read back as text.
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    const QString user = book->GetCurrentUser()->GetDisplayName();
    // The foot and QDate::currentDate() must be of the same day, which midnight between printing
    // and comparing would break. The body removes the old file first, so each run reads only its
    // own printout.
    testsupport::withinOneDay([&] {
        QFile::remove(pdf);
        w.Action(QStringLiteral("acPrint"))->trigger();
        // simplified() turns line breaks and runs of spaces into single spaces, so the searched
        // texts do not depend on the layout's gaps.
        const QString printed = pdftest::PageText(pdf, 1).simplified();
        EXPECT_TRUE(printed.contains(QStringLiteral("日期:2026-11-30 单号:DD-1"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("打印:") + user + u' ' +
                                     QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))))
            << printed.toStdString();
        EXPECT_FALSE(printed.contains(QStringLiteral("1899"))) << printed.toStdString();
    });
    w.Action(QStringLiteral("acClosePreview"))->trigger();
}

}  // namespace PrintedDatesWindowTestFile
