// Printing from the main window: a list previewed on the preview page,
// zoomed, printed to a PDF file through the print dialog and left again;
// several rows printed at once; the list handed to the spreadsheet program.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "controls/CellView/CellViewTestSupport.h"
#include "framework/opclass/ListSupport.h"
#include "platform/Registry.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "printing/ThumbnailPreview.h"
#include "ui/MainWindowTestSupport.h"
#include "platform/AppTitle.h"
#include "support/Mouse.h"

namespace MainWindowPrintTestFile {

using namespace uitest;

namespace {

// A row that prints itself: one page with its name.
class TPrintedRow : public Implements<cvtest::TGridRow, IPrintAble> {
public:
    using Implements::Implements;
    // The first cell doubles as the page's text, so row R3 prints "单据 R3", the form printedPages()
    // reads back.
    QString GetPrintTitle() override { return GetColumnValue(0).toString(); }
    bool CanPrint() override { return true; }
    int PrintTo(IPrinter* dest) override
    {
        // Counted as soon as the row is asked to print, so a test can tell that no row was asked
        // without relying on a file.
        ++printed;
        // The row brackets its own page with BeginDoc and EndDoc, yet the batch test expects the
        // pages of several rows in one PDF. These calls therefore delimit a row's part of the job,
        // not the output file.
        dest->BeginDoc();
        ComPtr<IPagePaper> paper;
        dest->GetPagePaper(paper);
        // QRectF takes left, top, width and height, so the text box spans 20 to 170 across and 20
        // to 30 down.
        QRectF line(20, 20, 150, 10);
        paper->DrawText(QStringLiteral("单据 ") + GetPrintTitle(), line, 0);
        dest->EndDoc();
        return 0;
    }
    // Grows by one per PrintTo call and is never reset; tests compare sums taken before and after
    // an action.
    int printed = 0;
};

// Builds the two kinds of list the tests print and answers the modal print dialogs for them. A
// test opens a list first, then points the printer at a file and arms a dialog answer, and
// triggers the print action last, because the action blocks while its dialog is open.
class MainWindowPrint : public MainWindowFixture {
protected:
    // A list long enough for several pages, shown in the window.
    TFmMain& openList(int rows)
    {
        TFmMain& w = open();
        QList<QList<Variant>> values;
        // Names are padded to three digits, so 150 rows run from W000 to W149. The first and last
        // names serve as markers for the first and last page of the output.
        for (int i = 0; i < rows; ++i)
            values << QList<Variant>{Variant(QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'))),
                                     Variant(Currency::fromInt(i))};
        // Kept in the fixture so that the list stays referenced for as long as the test runs.
        list = cvtest::MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("金额"), CellFlags::Money}},
                                values);
        w.ShowElement(static_cast<ICollection*>(list.get()));
        // Refreshes the actions now, because tests read their enabled state straight after this
        // returns.
        w.UpdateActions();
        return w;
    }
    // Accepts the print dialog as soon as it shows.
    static void acceptPrintDialog()
    {
        // Must be called before the action is triggered. The zero timer cannot fire until events
        // are processed, which happens inside the dialog's own modal loop; by then the dialog is
        // the active modal widget. If another widget or none is modal, the callback does nothing.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                EXPECT_EQ(dialog->objectName(), QStringLiteral("PrintDialog1"));
                dialog->accept();
            }
        });
    }

    // A list of rows that print themselves, R1..Rn.
    TFmMain& openPrintedRows(int count)
    {
        TFmMain& w = open();
        const QList<cvtest::TColumn> columns{{QStringLiteral("单号"), 0}};
        ComPtr<IInterfaceList> items = NewInterfaceList();
        // Names count from 1 while selectRows() counts from 0, so selecting row 1 means R2.
        for (int i = 1; i <= count; ++i) {
            ComPtr<TPrintedRow> row(new TPrintedRow(columns, QList<Variant>{Variant(QStringLiteral("R%1").arg(i))}));
            items->Add(cvtest::RowOf(row.get()));
            // The typed pointer is kept besides the interface in the list, since the printed
            // counter can be read only through TPrintedRow.
            rows << row;
        }
        list = TLIstItemCollection::CreateWithItems<TFilterCollection>(items.get());
        list->SetCaptionText(QStringLiteral("单据列表"));
        w.ShowElement(static_cast<ICollection*>(list.get()));
        w.UpdateActions();
        return w;
    }
    // Null when the current page is not a cell view page, so callers have to check before using
    // it.
    TCellView* listView(TFmMain& w)
    {
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        return page ? page->LView : nullptr;
    }
    // The rows (0-based) the user has selected, and nothing else.
    void selectRows(TFmMain& w, const QList<int>& wanted)
    {
        // The assertion below leaves just this helper on failure; the calling test goes on.
        TCellView* view = listView(w);
        ASSERT_TRUE(view);
        // Rows are added one by one with the Select flag, so an earlier selection would otherwise
        // remain. With an empty wanted list this line alone does the work and leaves nothing
        // selected.
        view->selectionModel()->clearSelection();
        for (int row : wanted)
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Answers the batch dialog when it shows, choosing its range by its own
    // buttons; records that it showed.
    void answerBatchDialog(const QString& range, int from = 0, int to = 0)
    {
        // Cleared before the timer is armed, so a true left by an earlier dialog cannot pass for
        // this one. It stays false if no dialog opens.
        dialogShown = false;
        // The arguments are captured by value because this function has returned by the time the
        // timer fires. If the action opens no dialog, the timer stays pending until events are
        // next processed.
        QTimer::singleShot(0, [this, range, from, to] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialogShown = true;
            EXPECT_EQ(dialog->objectName(), QStringLiteral("PrintDialog2"));
            // The range is given as the object name of a radio button inside the dialog, such as
            // "printSelection".
            if (auto* button = dialog->findChild<QRadioButton*>(range)) {
                // The dialog opens on all pages.
                EXPECT_TRUE(dialog->findChild<QRadioButton*>(QStringLiteral("printAll"))->isChecked());
                button->click();
            } else {
                ADD_FAILURE() << "no range button " << qPrintable(range);
            }
            // Row numbers in the dialog start at 1, so 0 means that the spin boxes are left alone.
            // Passing 5 and 9 asks for the fifth to the ninth row.
            if (from > 0) {
                dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(from);
                dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(to);
            }
            dialog->accept();
        });
    }
    // Points the window's printer at batch.pdf in the caller's directory and returns that path. It
    // has to run before the print action, and the directory must outlive the job.
    QString printToFile(TFmMain& w, const QTemporaryDir& dir)
    {
        const QString pdf = dir.filePath(QStringLiteral("batch.pdf"));
        w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
        w.PrintPreview->Printer().setOutputFileName(pdf);
        return pdf;
    }
    // Reduces a printed file to one entry per page, in page order, so a test can compare both
    // which rows were printed and their sequence.
    QStringList printedPages(const QString& pdf)
    {
        QStringList found;
        // PDF pages are numbered from 1, so the last page is included.
        for (int page = 1; page <= pdftest::PageCount(pdf); ++page) {
            const QString text = pdftest::PageText(pdf, page).simplified();
            // For a page reading "单据 R2", skipping three characters from the match drops the
            // two-character word and the space, and the text up to the next space is "R2". A page
            // without the marker yields its whole text, which then shows up in the failed
            // comparison.
            const int at = text.indexOf(QStringLiteral("单据 R"));
            found << (at < 0 ? text : text.mid(at + 3).section(QLatin1Char(' '), 0, 0));
        }
        return found;
    }

    // The list now shown, set by openList() or openPrintedRows(); a later call replaces it.
    ComPtr<TFilterCollection> list;
    // Filled by openPrintedRows() alone and left empty by openList().
    QList<ComPtr<TPrintedRow>> rows;
    // Written by the callback of answerBatchDialog(), so it has a meaning only after the triggered
    // action has returned.
    bool dialogShown = false;
};

TEST_F(MainWindowPrint, PreviewShowsThePagesPrintsThemAndClosingLeavesThePreview)
{
    // 150 rows are meant to overflow one page; the assertion on the page count below stops the
    // test if they do not.
    TFmMain& w = openList(150);
    ASSERT_TRUE(enabled("acPrintPreview"));
    EXPECT_TRUE(enabled("acPrint"));
    EXPECT_FALSE(enabled("acClosePreview"));
    // Remembered so that leaving the preview can be checked to restore the list's own title.
    const QString listTitle = w.windowTitle();

    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    EXPECT_EQ(w.NbGlob->currentWidget()->objectName(), QStringLiteral("Preview"));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("(预览)")));
    // The reference for the thumbnails, the status text and the printed file, which must all agree
    // with it.
    const int pages = w.PrintPreview->PageCount();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(w.ThumbView->count(), pages);
    EXPECT_EQ(w.StatusText(), QStringLiteral("共计%1页").arg(pages));
    w.UpdateActions();
    EXPECT_TRUE(enabled("acClosePreview"));
    EXPECT_TRUE(enabled("AcPreviewprint"));
    (void)w.grab();

    // A double click toggles between 100 percent and the whole page.
    EXPECT_EQ(w.ZoomComboBox->currentText(), QStringLiteral("%100"));
    testsupport::doubleClick(w.PrintPreview->Paper(), Qt::LeftButton);
    EXPECT_EQ(w.ZoomComboBox->currentText(), QStringLiteral("整页"));
    EXPECT_EQ(w.PrintPreview->ZoomState(), zsZoomToFit);
    testsupport::doubleClick(w.PrintPreview->Paper(), Qt::LeftButton);
    EXPECT_EQ(w.ZoomComboBox->currentText(), QStringLiteral("%100"));
    EXPECT_EQ(w.PrintPreview->Zoom(), 100);
    // The argument is a position in the zoom choices, not a percentage: position 2 gives 150.
    w.SelectZoom(2);
    EXPECT_EQ(w.PrintPreview->Zoom(), 150);

    // Printed to a file through the print dialog: every page, the rows on them.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    // Armed ahead of the trigger, which does not return until the dialog is closed.
    acceptPrintDialog();
    w.Action(QStringLiteral("AcPreviewprint"))->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pdftest::PageCount(pdf), pages);
    // Finding W000 on page 1 and W149 on the last page, with the page count equal, shows that the
    // print starts and ends where the list does.
    const QString first = pdftest::PageText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("W000"))) << qPrintable(first);
    EXPECT_TRUE(pdftest::PageText(pdf, pages).contains(QStringLiteral("W149")));
    // Printing does not touch the previewed pages.
    EXPECT_EQ(w.PrintPreview->PageCount(), pages);

    // The close request leaves the preview and keeps the window.
    EXPECT_FALSE(w.close());
    // The close call returned false because the window refused the event, having used it to leave
    // the preview.
    EXPECT_FALSE(w.PreviewShown());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), listTitle);
}

// The preview's 关闭(C) by its keys: Alt+C and Escape both leave the
// preview for the list, wherever the focus is in it.
TEST_F(MainWindowPrint, AltCAndEscapeCloseThePreview)
{
    TFmMain& w = openList(40);
    const QString listTitle = w.windowTitle();
    for (const QKeyCombination keys : {QKeyCombination(Qt::AltModifier, Qt::Key_C), QKeyCombination(Qt::Key_Escape)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        // Opened anew in each pass, since the previous key combination has closed it.
        w.Action(QStringLiteral("acPrintPreview"))->trigger();
        ASSERT_TRUE(w.PreviewShown());
        w.UpdateActions();
        // Qt reports a focus widget only for an active window, so the window is activated before
        // the paper takes the focus. Should there still be none, the key goes to the window
        // itself.
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
        w.PrintPreview->Paper()->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, keys.key(),
                        keys.keyboardModifiers());
        EXPECT_FALSE(w.PreviewShown());
        EXPECT_EQ(w.windowTitle(), listTitle);
    }
}

// From the preview, whether or not a printer is installed: the previewed
// pages into a PDF file the user names.
TEST_F(MainWindowPrint, ThePreviewPrintsToAPdfFile)
{
    TFmMain& w = openList(90);
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    const int pages = w.PrintPreview->PageCount();
    w.UpdateActions();
    // The tool bar's own button is clicked rather than the action triggered, so the test also
    // covers the action's place in the bar. The result is null if the action is not in it.
    QWidget* button = w.ToolBar3->widgetForAction(w.Action(QStringLiteral("AcPrintPdf")));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    // Cancelled first: nothing written; then the file named.
    QStringList suggested;
    // The pass with false must come first: the file does not exist yet, so its absence proves that
    // cancelling wrote nothing.
    for (const bool accept : {false, true}) {
        // Stands in for the modal file dialog. An empty result means cancelled, and the name
        // proposed by the window is recorded in both passes.
        TFmMain::TPdfFileChooser previous =
            TFmMain::SetPdfFileChooser([&](QWidget*, const QString&, const QString& name) {
                suggested << name;
                return accept ? pdf : QString();
            });
        QTest::mouseClick(button, Qt::LeftButton);
        // The chooser refers to variables of this pass, so it is replaced by the former one before
        // they go out of scope.
        TFmMain::SetPdfFileChooser(previous);
        EXPECT_EQ(QFile::exists(pdf), accept);
    }
    // value(0) gives an empty string if the chooser was never called, so the check fails instead
    // of reading past the list.
    EXPECT_EQ(suggested.value(0), QStringLiteral("列表.pdf"));
    EXPECT_EQ(pdftest::PageCount(pdf), pages);
    EXPECT_TRUE(pdftest::PageText(pdf, pages).contains(QStringLiteral("W089")));
    EXPECT_EQ(w.StatusText(), QStringLiteral("已打印到 ") + QDir::toNativeSeparators(pdf));
    EXPECT_TRUE(w.PreviewShown());
    EXPECT_EQ(w.PrintPreview->PageCount(), pages);
}

TEST_F(MainWindowPrint, PrintingStraightThroughGoesToThePrinterAndNeedsOne)
{
    TFmMain& w = openList(30);
    QTemporaryDir dir;
    // This part runs just on machines without a printer; the direct print into a file further down
    // runs everywhere.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // Without a preset file the action has to find a printer, which is what brings up the
        // question.
        w.PrintPreview->Printer().setOutputFormat(QPrinter::NativeFormat);
        w.PrintPreview->Printer().setOutputFileName(QString());
        // No printer: the question offers a PDF file; "no" prints nothing.
        boxes.answer(IDNO);
        const int before = boxes.count();
        w.Action(QStringLiteral("acPrint"))->trigger();
        ASSERT_EQ(boxes.count(), before + 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("尚未安装打印机,操作取消。\r\n\r\n要改为打印到 PDF 文件吗?"));
        EXPECT_EQ(boxes.last().caption, plat::AppTitle());
        // "Yes": the file named in the file dialog by typing it, then Enter.
        const QString chosen = dir.filePath(QStringLiteral("chosen"));
        boxes.answer(IDYES);
        bool named = false;
        TFmMain::TPdfFileChooser previous = TFmMain::SetPdfFileChooser([&](QWidget*, const QString&, const QString&) {
            named = true;
            return chosen;
        });
        w.Action(QStringLiteral("acPrint"))->trigger();
        TFmMain::SetPdfFileChooser(previous);
        EXPECT_TRUE(named);
        // The name was given without an extension, so "chosen" has to become "chosen.pdf".
        const QString pdf = chosen + QStringLiteral(".pdf");
        ASSERT_EQ(pdftest::PageCount(pdf), 1);
        EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("W029")));
        EXPECT_EQ(w.StatusText(), QStringLiteral("已打印到 ") + QDir::toNativeSeparators(pdf));
        // The next print asks again rather than overwrite the file.
        EXPECT_TRUE(w.PrintPreview->Printer().outputFileName().isEmpty());
    }
    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    // An output file is set now, so the action needs neither a printer nor an answer to the
    // question, even where none is installed.
    w.Action(QStringLiteral("acPrint"))->trigger();
    EXPECT_FALSE(w.PreviewShown());
    // A direct print leaves no pages behind in the preview.
    EXPECT_EQ(w.PrintPreview->PageCount(), 0);
    EXPECT_EQ(pdftest::PageCount(pdf), 1);
    EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("W029")));
}

// Needs no window: BatchElements is called on the class with two lists and the dialog's values, so
// the choice of rows is checked by itself.
TEST(MainWindowBatchRows, TheDialogsRangeChoosesTheRows)
{
    ComPtr<IInterfaceList> all = NewInterfaceList();
    QList<ComPtr<cvtest::TGridRow>> made;
    for (int i = 0; i < 6; ++i) {
        // The rows have no columns and no values, because they are compared by identity through
        // IndexOf.
        made << ComPtr<cvtest::TGridRow>(new cvtest::TGridRow({}, {}));
        all->Add(cvtest::RowOf(made.last().get()));
    }
    // Positions 4 and 1 are added against the list's order, so the expected {4, 1} shows that the
    // order of selection is kept.
    ComPtr<IInterfaceList> selected = NewInterfaceList();
    selected->Add(all->Get(4).get());
    selected->Add(all->Get(1).get());
    struct Case {
        int range, from, to;
        QList<int> rows;
    };
    // Page ranges count rows from 1 and include both ends, so 1 to 3 gives positions 0, 1 and 2.
    // With six rows, 5 to 9 is cut to positions 4 and 5, while 7 to 9 and the reversed 3 to 2 give
    // nothing.
    const QList<Case> cases{
        {QAbstractPrintDialog::AllPages, 0, 0, {0, 1, 2, 3, 4, 5}},
        {QAbstractPrintDialog::Selection, 0, 0, {4, 1}},
        {QAbstractPrintDialog::PageRange, 1, 3, {0, 1, 2}},
        // Past the end of the list: the rows that are there.
        {QAbstractPrintDialog::PageRange, 5, 9, {4, 5}},
        {QAbstractPrintDialog::PageRange, 7, 9, {}},
        {QAbstractPrintDialog::PageRange, 3, 2, {}},
    };
    for (const Case& c : cases) {
        const QList<ComPtr<IInterface>> got = TFmMain::BatchElements(all.get(), selected.get(), c.range, c.from, c.to);
        QList<int> positions;
        // Turns the returned elements back into positions, so the comparison covers their order as
        // well as their number.
        for (const ComPtr<IInterface>& e : got) positions << all->IndexOf(e.get());
        EXPECT_EQ(positions, c.rows) << c.range << " " << c.from << ".." << c.to;
    }
}

TEST_F(MainWindowPrint, BatchPrintPutsTheChosenRowsPagesIntoOneJob)
{
    TFmMain& w = openPrintedRows(6);
    ASSERT_TRUE(enabled("AcBatchPrint"));
    QTemporaryDir dir;
    // The printer keeps this file name for all the jobs below, which is why the file is removed
    // between them; a leftover would pass for new output.
    const QString pdf = printToFile(w, dir);

    // The selected rows, in the list's order of selection, one page each.
    selectRows(w, {1, 3, 4});
    answerBatchDialog(QStringLiteral("printSelection"));
    w.Action(QStringLiteral("AcBatchPrint"))->trigger();
    ASSERT_TRUE(dialogShown);
    ASSERT_TRUE(QFile::exists(pdf));
    // Positions 1, 3 and 4 counted from 0 are the rows named R2, R4 and R5.
    EXPECT_EQ(printedPages(pdf), (QStringList{QStringLiteral("R2"), QStringLiteral("R4"), QStringLiteral("R5")}));
    // Printing straight through does not touch the preview.
    EXPECT_EQ(w.PrintPreview->PageCount(), 0);
    // The flag must be down again after the job, or it would carry over into later use of the same
    // preview.
    EXPECT_FALSE(w.PrintPreview->DirectPrint);

    // Row numbers past the end print the rows that are there.
    QFile::remove(pdf);
    // The three rows are still selected here, but the range decides: 5 to 9 of six rows leaves R5
    // and R6.
    answerBatchDialog(QStringLiteral("printRange"), 5, 9);
    w.Action(QStringLiteral("AcBatchPrint"))->trigger();
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(printedPages(pdf), (QStringList{QStringLiteral("R5"), QStringLiteral("R6")}));

    // Cancelled: nothing printed.
    QFile::remove(pdf);
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    w.Action(QStringLiteral("AcBatchPrint"))->trigger();
    EXPECT_FALSE(QFile::exists(pdf));

    // Without a selected row nothing happens, not even the dialog.
    selectRows(w, {});
    // The counters already hold the earlier jobs, so the total is taken now and compared with the
    // total afterwards.
    int printed = 0;
    for (const auto& row : rows) printed += row->printed;
    answerBatchDialog(QStringLiteral("printAll"));
    w.Action(QStringLiteral("AcBatchPrint"))->trigger();
    EXPECT_FALSE(dialogShown);
    // Lets the timer armed above fire while the fixture still exists. It finds no modal dialog and
    // returns without setting dialogShown.
    QApplication::processEvents();
    int after = 0;
    for (const auto& row : rows) after += row->printed;
    EXPECT_EQ(after, printed);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(MainWindowPrint, ExportHandsTheListToTheSpreadsheetProgram)
{
    TFmMain& w = openList(12);
    ASSERT_TRUE(enabled("AcExportExcel"));
    // The user's export folder, not the shared temporary one.
    QTemporaryDir exports;
    {
        // The inner block ends the registry object's life before the export is started.
        plat::Registry registry;
        ASSERT_TRUE(registry.openKey(program->GetRegistryRoot() + QStringLiteral("\\Export"), true));
        ASSERT_TRUE(registry.writeString(QStringLiteral("FilePath"), exports.path() + QStringLiteral("/")));
    }
    QStringList opened;
    QStringList folders;
    bool opens = true;
    // The first function opens a document, the second its folder. Both record the path; the comma
    // operator then returns the flag, so changing opens later changes what the window is told.
    // They refer to locals of this test, so the previous opener has to be put back before it ends.
    TDocumentOpener previous = SetDocumentOpener({[&](const QString& path) { return opened << path, opens; },
                                                  [&](const QString& path) { return folders << path, true; }});
    // The tool bar's button, clicked.
    QWidget* button = w.TbarMain->widgetForAction(w.Action(QStringLiteral("AcExportExcel")));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    const QString first = QDir(exports.path()).filePath(QStringLiteral("列表.xml"));
    EXPECT_EQ(QFileInfo(opened[0]).absoluteFilePath(), first);
    QFile file(opened[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_TRUE(xml.contains(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet")));
    EXPECT_TRUE(xml.contains(QStringLiteral("名称")));
    EXPECT_TRUE(xml.contains(QStringLiteral("W000")));
    EXPECT_TRUE(xml.contains(QStringLiteral("W011")));
    // The status bar says where the file is.
    EXPECT_EQ(w.StatusText(), QStringLiteral("已导出至 ") + QDir::toNativeSeparators(first));
    // An opener that reports success leaves nothing to ask, so neither a box nor a folder request
    // may appear.
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(folders.isEmpty());

    // Nothing opens it: the first file is kept, the second numbered, the
    // user is told where it went and opens its folder.
    opens = false;
    boxes.answer(IDYES);
    QTest::mouseClick(button, Qt::LeftButton);
    // Restored right after the second click, ahead of assertions that could end the test early.
    SetDocumentOpener(previous);
    ASSERT_EQ(opened.size(), 2);
    const QString second = QDir(exports.path()).filePath(QStringLiteral("列表 (2).xml"));
    EXPECT_EQ(QFileInfo(opened[1]).absoluteFilePath(), second);
    EXPECT_TRUE(QFile::exists(opened[0]));
    EXPECT_TRUE(QFile::exists(second));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(second))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("没有程序可以打开它"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(w.StatusText(), QStringLiteral("已导出至 ") + QDir::toNativeSeparators(second));
    ASSERT_EQ(folders.size(), 1);
    // The folder opener is handed the path of the exported file, not that of its directory.
    EXPECT_EQ(QFileInfo(folders[0]).absoluteFilePath(), second);

    // The desktop's own opener: one that hands the file on says nothing
    // more; one that starts and then finds no program for the file is
    // heard out, and the folder is offered then.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // Put in front of the existing path, so a lookup of xdg-open finds the script written below
    // before any installed one, while sh and other programs are still found.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    // The document function is left empty so that the desktop's own opener runs; folder requests
    // are still recorded in the same list as before.
    SetDocumentOpener({{}, [&](const QString& file) { return folders << file, true; }});
    // Exit status 0 stands for a file handed on, with no box expected; status 3 for a failure,
    // with one box offering the folder.
    for (const auto& [status, offered] : {std::pair{0, false}, {3, true}}) {
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script appends the path it receives to a marker file and exits with the status of
        // this pass, so the marker proves that it ran and what it was given.
        opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\nexit %2\n")
                         .arg(bin.filePath(QStringLiteral("handed")))
                         .arg(status)
                         .toLocal8Bit());
        // Closed before the click: this writes out buffered text, and Linux refuses to execute a
        // file that is still open for writing.
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (offered) boxes.answer(IDYES);
        const int before = boxes.count();
        QTest::mouseClick(button, Qt::LeftButton);
        // A missing file has size 0, so the wait below holds until the script has written its
        // line. The opener runs in a separate process and may finish after the click has returned.
        QFile handed(bin.filePath(QStringLiteral("handed")));
        // Heard out: the opener's process has ended and its object gone
        // (a box, if any, came before that).
        QTRY_VERIFY2_WITH_TIMEOUT(handed.size() > 0 && qApp->findChildren<QProcess*>(Qt::FindDirectChildrenOnly).isEmpty(),
                                  "the opener was neither handed the file nor heard out within 60 s", 60000);
        EXPECT_EQ(boxes.count(), before + (offered ? 1 : 0)) << status;
        // Without this the next pass would find the marker already filled and could stop waiting
        // before its own opener had run.
        QFile::remove(handed.fileName());
    }
    // The environment belongs to the whole process, so later tests would otherwise look for
    // programs in a deleted directory.
    qputenv("PATH", path);
    SetDocumentOpener(previous);
    // Every export so far kept its file: the plain name, then (2), and (3) and (4) from the two
    // passes of the loop.
    const QString fourth = QDir(exports.path()).filePath(QStringLiteral("列表 (4).xml"));
    EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(fourth))) << qPrintable(boxes.last().text);
    EXPECT_EQ(w.StatusText(), QStringLiteral("已导出至 ") + QDir::toNativeSeparators(fourth));
    // One request came from the second export and one from the pass with status 3; the pass with
    // status 0 added none.
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(QFileInfo(folders[1]).absoluteFilePath(), fourth);
}

TEST_F(MainWindowPrint, PreviewMenuOffersTheListsPrintCommandsAndRendersAfterThem)
{
    TFmMain& w = openList(40);
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    QMenu* menu = w.MakePreviewMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), QStringLiteral("PpmContext"));
    QAction* showAll = nullptr;
    QStringList captions;
    // Collects the captions for the checks and for the later size comparison, and picks out the
    // command that is triggered below.
    for (QAction* a : menu->actions()) {
        captions << a->text();
        if (a->text() == QStringLiteral("显示所有列(&A)")) showAll = a;
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("复制(&C)"))) << qPrintable(captions.join(u','));
    ASSERT_TRUE(showAll) << qPrintable(captions.join(u','));
    // Emptied first, so the page count found afterwards must have been written by the new
    // rendering and not by the opening of the preview.
    w.SetStatusText(QString());
    showAll->trigger();
    EXPECT_TRUE(w.PreviewShown());
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("(预览)")));
    EXPECT_EQ(w.StatusText(), QStringLiteral("共计%1页").arg(w.PrintPreview->PageCount()));
    // Filled anew each time it opens.
    EXPECT_EQ(w.MakePreviewMenu()->actions().size(), captions.size());
    EXPECT_TRUE(w.ToolBar3->actions().contains(w.Action(QStringLiteral("acStop"))));
}

TEST_F(MainWindowPrint, LayoutPanelChangesWhatThePreviewPrints)
{
    TFmMain& w = openList(20);
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    QAction* layout = w.Action(QStringLiteral("AcViewByDesignPrintLayer"));
    EXPECT_FALSE(w.PlPrintDocLayer->isVisible());
    EXPECT_FALSE(w.SpLayer->isVisible());
    w.UpdateActions();
    ASSERT_TRUE(layout->isEnabled());

    // The action is checkable: each trigger flips it, and the panel follows its state.
    layout->trigger();
    ASSERT_TRUE(layout->isChecked());
    EXPECT_TRUE(w.PlPrintDocLayer->isVisible());
    EXPECT_TRUE(w.SpLayer->isVisible());
    // Looked up by object name in the host panel, because the editor sits there just while the
    // layout view is open.
    auto* caption = w.PlDocLayer->findChild<QLineEdit*>(QStringLiteral("EPrintCaption"));
    ASSERT_TRUE(caption);
    (void)w.grab();
    // The custom caption option is chosen before typing, so that the typed text is the one that
    // applies.
    w.PlDocLayer->findChild<QRadioButton*>(QStringLiteral("EIsCustCaption"))->click();
    caption->clear();
    QTest::keyClicks(caption, QStringLiteral("StockTake42"));
    QTest::mouseClick(w.BtPrintLayerApply, Qt::LeftButton);

    // The preview was composed anew with the caption typed.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("layer.pdf"));
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    // Prints the composed pages directly to the file set above, so no dialog answer is needed.
    w.PrintPreview->Print();
    EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("StockTake42")));

    // Leaving the layout view hides the panel and gives the frame back.
    layout->trigger();
    EXPECT_FALSE(layout->isChecked());
    EXPECT_FALSE(w.PlPrintDocLayer->isVisible());
    // A null result shows that the frame has left the host panel, not merely been hidden with it.
    EXPECT_EQ(w.PlDocLayer->findChild<QLineEdit*>(QStringLiteral("EPrintCaption")), nullptr);
    // Shown again when the next preview opens with the action checked.
    layout->trigger();
    // The action is left checked while the preview closes, so the reopened preview has to bring
    // the panel back by itself.
    w.ClosePreview();
    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    EXPECT_TRUE(w.PlPrintDocLayer->isVisible());
    // The caption applied earlier has to survive both the hiding of the panel and the closing of
    // the preview.
    EXPECT_EQ(w.PlDocLayer->findChild<QLineEdit*>(QStringLiteral("EPrintCaption"))->text(), QStringLiteral("StockTake42"));
}

}  // namespace

}  // namespace MainWindowPrintTestFile
