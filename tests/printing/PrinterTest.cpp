/*
 * Prints through TPrintPreview into a PDF file and reads the file back, so the checks see what
 * reached the paper and not just what the preview reports. The fixture points the printer at a
 * file in a temporary directory, compose() fills the preview with numbered pages, and
 * printedPages() lists those numbers as found in the PDF. Other tests check the way paper settings
 * travel between the preview, its device mode and the printer, and a run that has no printer.
 */
#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "PdfSupport.h"
#include "printing/Preview.h"

namespace PrinterTestFile {

using namespace pdftest;

namespace {

// A preview with a few pages, each with its number on it, and a PDF file
// as its printer.
class Printing : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("out.pdf"));
        // The .pdf suffix makes QPrinter write PDF, so these tests need no installed printer. A
        // later run writes to the same file again.
        preview.Printer().setOutputFileName(file);
    }
    void compose(int pages)
    {
        preview.BeginDoc();
        ComPtr<IPagePaper> paper;
        // One IPagePaper serves the whole document: it is fetched once after BeginDoc and draws on
        // whichever page is open, so it is not fetched again after NewPage.
        preview.GetPagePaper(paper);
        paper->SetBaseFontSize(12);
        for (int i = 1; i <= pages; ++i) {
            if (i > 1) preview.NewPage();
            QRectF r(QPointF(20, 20), QPointF(100, 40));
            // No space before the number, so that the text comes back from the PDF as one word,
            // such as "Page3".
            paper->DrawStyledText(QStringLiteral("Page%1").arg(i), r, 0, 2);
        }
        preview.EndDoc();
    }
    QStringList printedPages()
    {
        QStringList seen;
        for (const Word& w : Words(file))
            if (w.text.startsWith(QStringLiteral("Page"))) seen << w.text;
        return seen;
    }

    // Declared before the preview, so it is destroyed after it: the directory is removed only once
    // the printer is gone.
    QTemporaryDir dir;
    QString file;
    TPrintPreview preview;
};

}  // namespace

TEST_F(Printing, RangesAreClampedAndListsSkipMissingPages)
{
    compose(5);
    QStringList events;
    preview.OnBeforePrint = [&] { events << "before"; };
    preview.OnAfterPrint = [&] { events << "after"; };
    preview.PrintPages(4, 2);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
    preview.PrintPages(0, 99);
    EXPECT_EQ(printedPages(), QStringList({"Page1", "Page2", "Page3", "Page4", "Page5"}));
    EXPECT_EQ(events, QStringList({"before", "after"}));
    // The list's own order is kept, 4 before 2, while 9 and 0 name no page and are passed over.
    preview.PrintPageList({4, 9, 2, 0});
    EXPECT_EQ(printedPages(), QStringList({"Page4", "Page2"}));
    EXPECT_EQ(preview.State(), psIdle);
}

TEST_F(Printing, AProgressHandlerCanStopTheRun)
{
    compose(3);
    QStringList events;
    QList<int> progress;
    preview.OnPrintProgress = [&](int, int percent, bool& abort) {
        progress << percent;
        abort = true;
    };
    preview.OnAbort = [&] { events << "abort"; };
    preview.OnAfterPrint = [&] { events << "after"; };
    preview.Print();
    // The handler is first asked at 0 percent, before any page is out, so stopping there leaves no
    // page in the file. OnAfterPrint still follows the abort.
    EXPECT_EQ(progress, QList<int>({0}));
    EXPECT_EQ(events, QStringList({"abort", "after"}));
    EXPECT_TRUE(preview.Cancelled());
    EXPECT_TRUE(printedPages().isEmpty());

    // Without stopping, progress goes up to 100 per page.
    progress.clear();
    preview.OnPrintProgress = [&](int, int percent, bool&) { progress << percent; };
    preview.Print();
    // Two reports per page, before and after it, with the fraction cut off: for page 2 of 3 that
    // is 100 / 3 = 33 and 200 / 3 = 66. The run also shows that the earlier stop does not carry
    // over.
    EXPECT_EQ(progress, QList<int>({0, 33, 33, 66, 66, 100}));
}

TEST_F(Printing, DirectDocumentsGoStraightToThePrinter)
{
    compose(2);
    preview.DirectPrint = true;
    preview.PrintJobTitle = QStringLiteral("Direct");
    preview.BeginDoc();
    ComPtr<IPagePaper> paper;
    preview.GetPagePaper(paper);
    QList<int> totals;
    for (int i = 1; i <= 3; ++i) {
        if (i > 1) {
            preview.NewPage();
            // Counts closed pages, so it is 1 while page 2 is open.
            totals << preview.GetTotalPages();
        }
        QRectF r(QPointF(30, 50), QPointF(150, 70));
        paper->DrawText(QStringLiteral("Direct%1").arg(i), r, 0);
    }
    preview.EndDoc();
    EXPECT_EQ(totals, QList<int>({1, 2}));
    // Once the direct document is closed the stored pages count again; they
    // stayed as they were.
    EXPECT_EQ(preview.GetTotalPages(), 2);
    EXPECT_EQ(preview.PageCount(), 2);
    const QList<Word> words = Words(file);
    ASSERT_EQ(PageCount(file), 3);
    for (const Word& w : words)
        if (w.text == QStringLiteral("Direct2")) {
            EXPECT_EQ(w.page, 2);
            // The millimetres given to DrawText must come out at the same place on the printed
            // page.
            EXPECT_NEAR(PointsToMM(w.xMin), 30, 0.5);
            EXPECT_NEAR(PointsToMM(w.yMin), 50, 0.5);
        }
}

TEST_F(Printing, PaperSettingsGoToThePrinterAndComeBack)
{
    // A custom paper lying 150 by 100 mm: portrait terms and landscape.
    preview.SetPaperSizeMM(150, 100);
    ASSERT_EQ(preview.PaperType(), pCustom);
    preview.SetOrientation(poLandscape);
    // Set once more because turning the sheet swaps its sides, which had made it 100 by 150.
    preview.SetPaperSizeMM(150, 100);
    preview.SetPrinterOptions();
    const TDeviceMode& mode = preview.DeviceMode();
    EXPECT_EQ(mode.PaperSize, 256);
    // The device mode describes the sheet upright, in tenths of a millimetre: 150 by 100 lying
    // becomes 100 by 150 with Orientation 2.
    EXPECT_EQ(mode.PaperWidth, 1000);
    EXPECT_EQ(mode.PaperLength, 1500);
    EXPECT_EQ(mode.Orientation, 2);
    EXPECT_FALSE(mode.Fields & TDeviceMode::DM_FORMNAME);

    // A printer set to A4 landscape reads back as A4 landscape.
    preview.Printer().setPageSize(QPageSize(QPageSize::A4));
    preview.Printer().setPageOrientation(QPageLayout::Landscape);
    preview.GetPrinterOptions();
    EXPECT_EQ(preview.PaperType(), pA4);
    EXPECT_EQ(preview.Orientation(), poLandscape);
    EXPECT_EQ(preview.PaperWidth(), 2970);
    EXPECT_EQ(preview.PaperHeight(), 2100);

    // Pages print on the paper they were composed for.
    compose(1);
    preview.Print();
    // In points: 297 mm / 25.4 * 72 is about 842 and 210 mm about 595.
    EXPECT_EQ(PageSize(file), QStringLiteral("842 x 595"));
}

TEST_F(Printing, TheFormNameOfThePaper)
{
    struct Case {
        QList<TPrinterForm> forms;
        QString name;
        bool written;
    };
    // Form sizes are in thousandths of a millimetre. A form of the paper's size gives its name,
    // one that fits only when turned gets " Rotated" added, and without forms the size itself is
    // the name. Only the direct match goes into the device mode.
    const Case cases[] = {
        {{{QStringLiteral("Letter"), 215900, 279400}, {QStringLiteral("A4 Sheet"), 210000, 297000}},
         QStringLiteral("A4 Sheet"), true},
        {{{QStringLiteral("A4 Across"), 297000, 210000}}, QStringLiteral("A4 Across Rotated"), false},
        {{}, QStringLiteral("210mm x 297mm"), false},
    };
    for (const Case& c : cases) {
        TPrintPreview p;
        p.Printer().setOutputFileName(file);
        p.SetPrinterForms(c.forms);
        EXPECT_EQ(p.FormName(), c.name);
        p.SetPrinterOptions();
        EXPECT_EQ(bool(p.DeviceMode().Fields & TDeviceMode::DM_FORMNAME), c.written) << qPrintable(c.name);
        if (c.written) { EXPECT_EQ(p.DeviceMode().FormName, c.name); }
        EXPECT_EQ(p.DeviceMode().PaperSize, 9);
    }
}

TEST_F(Printing, WithoutAPrinterNothingStarts)
{
    TPrintPreview p;
    p.Printer().setOutputFormat(QPrinter::PdfFormat);
    // An empty name turns printing to a file off, leaving only a real printer. Where one is
    // installed the test skips before Print, so no sheet comes out.
    p.Printer().setOutputFileName(QString());
    if (p.PrinterInstalled()) GTEST_SKIP() << "a printer is installed here";
    p.BeginDoc();
    p.EndDoc();
    QStringList events;
    p.OnBeforePrint = [&] { events << "before"; };
    p.Print();
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(p.State(), psIdle);
}

}  // namespace PrinterTestFile
