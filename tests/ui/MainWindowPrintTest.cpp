// Printing from the main window: a list previewed on the preview page,
// zoomed, printed to a PDF file through the print dialog and left again.

#include <QComboBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "controls/CellView/CellViewTestSupport.h"
#include "printing/PdfSupport.h"
#include "printing/Preview.h"
#include "printing/ThumbnailPreview.h"
#include "ui/MainWindowTestSupport.h"

using namespace uitest;

namespace {

class MainWindowPrint : public MainWindowFixture {
protected:
    // A list long enough for several pages, shown in the window.
    TFmMain& openList(int rows)
    {
        TFmMain& w = open();
        QList<QList<Variant>> values;
        for (int i = 0; i < rows; ++i)
            values << QList<Variant>{Variant(QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'))),
                                     Variant(Currency::fromInt(i))};
        list = cvtest::MakeGrid({{QStringLiteral("名称"), CellFlags::MultiLine}, {QStringLiteral("金额"), CellFlags::Money}},
                                values);
        w.ShowElement(static_cast<ICollection*>(list.get()));
        w.UpdateActions();
        return w;
    }
    // Accepts the print dialog as soon as it shows.
    static void acceptPrintDialog()
    {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
                EXPECT_EQ(dialog->objectName(), QStringLiteral("PrintDialog1"));
                dialog->accept();
            }
        });
    }

    ComPtr<TFilterCollection> list;
};

TEST_F(MainWindowPrint, PreviewShowsThePagesPrintsThemAndClosingLeavesThePreview)
{
    TFmMain& w = openList(150);
    ASSERT_TRUE(enabled("acPrintPreview"));
    EXPECT_TRUE(enabled("acPrint"));
    EXPECT_FALSE(enabled("acClosePreview"));
    const QString listTitle = w.windowTitle();

    w.Action(QStringLiteral("acPrintPreview"))->trigger();
    ASSERT_TRUE(w.PreviewShown());
    EXPECT_EQ(w.NbGlob->currentWidget()->objectName(), QStringLiteral("Preview"));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("(预览)")));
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
    QTest::mouseDClick(w.PrintPreview->Paper(), Qt::LeftButton);
    EXPECT_EQ(w.ZoomComboBox->currentText(), QStringLiteral("整页"));
    EXPECT_EQ(w.PrintPreview->ZoomState(), zsZoomToFit);
    QTest::mouseDClick(w.PrintPreview->Paper(), Qt::LeftButton);
    EXPECT_EQ(w.ZoomComboBox->currentText(), QStringLiteral("%100"));
    EXPECT_EQ(w.PrintPreview->Zoom(), 100);
    w.SelectZoom(2);
    EXPECT_EQ(w.PrintPreview->Zoom(), 150);

    // Printed to a file through the print dialog: every page, the rows on them.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    acceptPrintDialog();
    w.Action(QStringLiteral("AcPreviewprint"))->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(pdftest::PageCount(pdf), pages);
    const QString first = pdftest::PageText(pdf, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("W000"))) << qPrintable(first);
    EXPECT_TRUE(pdftest::PageText(pdf, pages).contains(QStringLiteral("W149")));
    // Printing does not touch the previewed pages.
    EXPECT_EQ(w.PrintPreview->PageCount(), pages);

    // The close request leaves the preview and keeps the window.
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.PreviewShown());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), listTitle);
}

TEST_F(MainWindowPrint, PrintingStraightThroughGoesToThePrinterAndNeedsOne)
{
    TFmMain& w = openList(30);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
        w.PrintPreview->Printer().setOutputFileName(QString());
        const int before = boxes.count();
        w.Action(QStringLiteral("acPrint"))->trigger();
        ASSERT_EQ(boxes.count(), before + 1);
        EXPECT_EQ(boxes.last().text, QStringLiteral("尚未安装打印机,操作取消。"));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
    w.PrintPreview->Printer().setOutputFormat(QPrinter::PdfFormat);
    w.PrintPreview->Printer().setOutputFileName(pdf);
    w.Action(QStringLiteral("acPrint"))->trigger();
    EXPECT_FALSE(w.PreviewShown());
    EXPECT_EQ(w.PrintPreview->PageCount(), 0);
    EXPECT_EQ(pdftest::PageCount(pdf), 1);
    EXPECT_TRUE(pdftest::PageText(pdf, 1).contains(QStringLiteral("W029")));
}

}  // namespace
