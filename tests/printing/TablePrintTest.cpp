/*
 * Checks how lists become printed tables, from single cells up to a whole PDF. The lower tests
 * build a TTableDraw on a fresh preview page and read the column widths, row heights and number of
 * placed rows that Prepare works out. The upper ones go through IPagePaper::DrawTable and
 * IPrintAble2::PrintTo, where a table continues on the next page from the row after the last one
 * placed. Sizes are compared with measured values, since they depend on the fonts of the machine.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "PdfSupport.h"
#include "core/Format.h"
#include "framework/opclass/ListTestSupport.h"
#include "printing/Preview.h"
#include "printing/TableDraw.h"

namespace TablePrintTestFile {

using namespace listtest;
using namespace pdftest;

namespace {

// Takes one flag value per data column. Row i holds "item" and i in the first column and the
// amount i in the second, so the sum over a run of rows can be worked out from the row numbers
// alone.
ComPtr<TFilterCollection> list(int rows, const QList<quint32>& flags = {0, 0x24000000})
{
    auto spec = MakeColumns({QStringLiteral("名称"), QStringLiteral("金额")}, flags);
    QList<QList<Variant>> values;
    for (int i = 0; i < rows; ++i)
        values << QList<Variant>{Variant(QStringLiteral("item%1").arg(i + 1)), Variant(Currency::fromInt(i + 1))};
    return MakeList(MakeRows(spec, values).get());
}

// One table call on a fresh page of the preview, in page units.
struct Table {
    TPrintPreview preview;
    std::unique_ptr<TTableDraw> draw;
    // BeginDoc comes first because the canvas belongs to an open page. Prepare runs right here, so
    // a cell set passed in as a temporary is still alive while it is measured; the tests then read
    // only the numbers.
    Table(ICellSet* cellset, int options, const QRect& rect, int first = 0)
    {
        preview.BeginDoc();
        draw = std::make_unique<TTableDraw>(&preview, preview.GetCanvas(), cellset, options);
        draw->Prepare(rect, first);
    }
};

}  // namespace

TEST(TablePrint, CellTextsAndFormats)
{
    struct Case {
        Variant value;
        quint32 flags;
        QString text;
    };
    const Case cases[] = {
        {Variant(1234.5), 0x40000000, QStringLiteral("1,234.5")},
        {Variant(0.125), 0x40000004, QStringLiteral("12.50%")},
        {Variant(QStringLiteral("n/a")), 0x40000000, QStringLiteral("n/a")},
        {Variant(Currency::fromInt(1234)), 0x20000000, QStringLiteral("1,234.00")},
        {Variant(QString()), 0x2000000, QStringLiteral("***")},
        {Variant(QStringLiteral("x")), 0x2000000, QStringLiteral("x")},
        {Variant(QStringLiteral("plain")), 0, QStringLiteral("plain")},
    };
    for (const Case& c : cases) EXPECT_EQ(TTableDraw::CellText(c.value, c.flags), c.text) << c.flags;
    struct Format {
        quint32 flags;
        int format;
    };
    const Format formats[] = {{0x10000000, 16}, {0x100, 0x8026}, {0x8000, 0x8025}, {0x40004000, 0x8024},
                              {0, 0x8024},       {0x20000000, 0x8026}, {0x40000000, 0x8026}};
    // The flags have an order of precedence: 0x40000000 alone gives 0x8026, but with 0x4000 added
    // the result is 0x8024, the same as without flags.
    for (const Format& f : formats) EXPECT_EQ(TTableDraw::CellFormat(f.flags), f.format) << f.flags;
}

TEST(TablePrint, ColumnsFitTheWidth)
{
    // Narrower than the natural widths: a column flagged to keep its width
    // keeps it while the others leave room; otherwise all shrink alike.
    auto keep = list(3, {0x1000, 0x20000000});
    Table narrow(CellSetOf(keep.get()).get(), TABLE_PLAIN, QRect(QPoint(0, 0), QPoint(60, 2000)));
    const TTableDraw& n = *narrow.draw;
    // Index 0 is the serial column, so the flagged first data column is index 1. It can keep its
    // width only if that is below the 60 units available, which depends on the font.
    if (n.NaturalWidths[1] < 60) {
        EXPECT_EQ(n.ColumnWidths[1], n.NaturalWidths[1]);
        EXPECT_LT(n.ColumnWidths[2], n.NaturalWidths[2]);
    }
    auto keepAll = list(3, {0x1000, 0x20001000});
    Table all(CellSetOf(keepAll.get()).get(), TABLE_PLAIN, QRect(QPoint(0, 0), QPoint(60, 2000)));
    // When both data columns ask to keep their width, the serial column shrinks with them by one
    // factor. Natural widths of 30, 90 and 60 would give 60 / 180 and so 10, 30 and 20; rounding
    // may be off by one.
    const double ratio = 60.0 / (all.draw->NaturalWidths[0] + all.draw->NaturalWidths[1] + all.draw->NaturalWidths[2]);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(all.draw->ColumnWidths[i], all.draw->NaturalWidths[i] * ratio, 1) << i;
    // Wider: stretched to the full width.
    Table wide(CellSetOf(keep.get()).get(), TABLE_PLAIN, QRect(QPoint(0, 0), QPoint(1800, 2000)));
    int sum = 0;
    for (int w : wide.draw->ColumnWidths) sum += w;
    EXPECT_NEAR(sum, 1800, 2);
    // The serial column is as wide as the largest row number.
    auto big = list(1234);
    Table serial(CellSetOf(big.get()).get(), TABLE_PLAIN, QRect(QPoint(0, 0), QPoint(1800, 2000)));
    // Measured for the canvas's own device, so that the text width is in the same units as the
    // columns.
    const QFontMetricsF fm(serial.preview.GetCanvas()->font(), serial.preview.GetCanvas()->device());
    EXPECT_GE(serial.draw->NaturalWidths[0], int(fm.horizontalAdvance(QStringLiteral("1234"))));
}

TEST(TablePrint, RowsUpToTheBottomAndTheEdgeCases)
{
    auto rows = list(50);
    ComPtr<ICellSet> cellset = CellSetOf(rows.get());
    Table probe(cellset.get(), TABLE_PLAIN, QRect(QPoint(0, 0), QPoint(1800, 2000)));
    // Entry 0 is the header and the rows follow. The rows here are alike, so one height stands for
    // them all.
    const int header = probe.draw->RowHeights[0];
    const int row = probe.draw->RowHeights[1];
    // Exactly three rows of room: the third is placed.
    Table exact(cellset.get(), TABLE_PLAIN, QRect(QPoint(0, 100), QPoint(1800, 100 + header + 3 * row)));
    EXPECT_EQ(exact.draw->RowsPlaced, 3);
    EXPECT_EQ(exact.draw->Bottom, 100 + header + 3 * row);
    // One unit less and the third row no longer fits. With a header of 60 and rows of 50, a bottom
    // of 310 holds three rows and 309 only two.
    Table less(cellset.get(), TABLE_PLAIN, QRect(QPoint(0, 100), QPoint(1800, 99 + header + 3 * row)));
    EXPECT_EQ(less.draw->RowsPlaced, 2);
    // Beyond the last row nothing is placed: the header alone.
    Table past(cellset.get(), TABLE_PAGE_SUM | TABLE_PLAIN, QRect(QPoint(0, 0), QPoint(1800, 2000)), 50);
    EXPECT_EQ(past.draw->RowsPlaced, 0);
    EXPECT_EQ(past.draw->RowHeights.size(), 2);  // header and page sum
}

TEST(TablePrint, ARowNoPageCanHoldIsPlacedAloneAndClipped)
{
    auto spec = MakeColumns({QStringLiteral("备注")}, {0x10000000});
    QString tall;
    for (int i = 0; i < 2000; ++i) tall += QStringLiteral("很长的备注 ");
    auto rows = MakeList(MakeRows(spec, {{Variant(tall)}, {Variant(QStringLiteral("short"))}}).get());
    TPrintPreview preview;
    preview.BeginDoc();
    ComPtr<IPagePaper> paper;
    preview.GetPagePaper(paper);
    QRectF area;
    paper->GetMarginRectMM(area);
    // Kept aside because DrawTable changes the rectangle it is given into the one it used, and the
    // next page needs the full area again.
    const QRectF page = area;
    // The rectangle carries row numbers: top is the first row to draw, and on return bottom is the
    // last one placed. A height of 0 makes bottom start at top - 1, here -1, meaning no row yet.
    // The second call starts at row 1 in the same way.
    QRect range(0, 0, 1, 0);
    paper->DrawTable(CellSetOf(rows.get()).get(), area, TABLE_PLAIN, range);
    EXPECT_EQ(range.bottom(), 0);  // the tall row, alone
    // The table ends at the margin although the text would run on far below it.
    EXPECT_EQ(area.bottom(), page.bottom());
    preview.NewPage();
    QRectF next = page;
    QRect rest(0, 1, 1, 0);
    paper->DrawTable(CellSetOf(rows.get()).get(), next, TABLE_PLAIN, rest);
    EXPECT_EQ(rest.bottom(), 1);
    preview.EndDoc();
}

TEST(TablePrint, AListOverThreePagesRepeatsItsHeaderWithPageSums)
{
    const int n = 100;
    auto rows = list(n);
    ComPtr<IPrintAble2> printable = query<IPrintAble2>(rows.get());
    ASSERT_TRUE(printable);
    ComPtr<ISynchronizationAble> layer;
    ASSERT_TRUE(printable->GetPrintLayer(layer));
    layer->Synchronize(0, nullptr);
    // The box is ticked between the two Synchronize calls, 0 before and 1 after; the page sums
    // looked for below are the option it turns on.
    printable->GetPrintLayerFrame()->findChild<QCheckBox*>(QStringLiteral("EbPrintSumPerPage"))->setChecked(true);
    layer->Synchronize(1, nullptr);
    TPrintPreview preview;
    ASSERT_EQ(printable->PrintTo(&preview), 0);
    const int pages = preview.PageCount();
    ASSERT_GE(pages, 3);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    preview.Printer().setOutputFileName(file);
    preview.Print();
    ASSERT_EQ(PageCount(file), pages);
    int total = 0;
    int firstSerial = 1;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PageText(file, page);
        SCOPED_TRACE(page);
        EXPECT_TRUE(text.contains(QStringLiteral("名称"))) << qPrintable(text.left(300));
        EXPECT_TRUE(text.contains(QStringLiteral("金额")));
        EXPECT_TRUE(text.contains(QStringLiteral("本页合计")));
        // The page's row count, and its sum of 1 + 2 + ... over its rows.
        const QRegularExpression count(QStringLiteral("(\\d+) 行"));
        const auto m = count.match(text);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(text.right(400));
        // The count printed on the page says where it ends, so the test needs no fixed number of
        // rows per page.
        const int placed = m.captured(1).toInt();
        EXPECT_TRUE(text.contains(QStringLiteral("item%1").arg(firstSerial)));
        EXPECT_TRUE(text.contains(QStringLiteral("item%1").arg(firstSerial + placed - 1)));
        // The space after the number matters: without it, looking for a missing "item4" would also
        // hit "item40".
        EXPECT_FALSE(text.contains(QStringLiteral("item%1 ").arg(firstSerial + placed)));
        int sum = 0;
        for (int i = firstSerial; i < firstSerial + placed; ++i) sum += i;
        // If page 1 holds 40 rows, their sum is 1 + 2 + ... + 40 = 820, printed as "820.00".
        EXPECT_TRUE(text.contains(FormatFloat(QStringLiteral(",0.00"), sum))) << sum;
        firstSerial += placed;
        total += placed;
    }
    // Together the pages hold each row once; a row lost or repeated at a page break would change
    // the total.
    EXPECT_EQ(total, n);
}

}  // namespace TablePrintTestFile
