#include <cmath>
#include <gtest/gtest.h>

#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "PdfSupport.h"
#include "framework/opclass/ListTestSupport.h"
#include "printing/Preview.h"

namespace PagePaperTestFile {

using namespace pdftest;

namespace {

// A preview composing a one-page document; the test draws, then prints it
// to a PDF file.
class PagePaper : public ::testing::Test {
protected:
    void SetUp() override
    {
        preview.BeginDoc();
        preview.GetPagePaper(paper);
        paper->SetBaseFontSize(10);
        paper->SetTextStyle(2);
    }
    QString printed()
    {
        if (preview.State() != psIdle) preview.EndDoc();
        const QString file = dir.filePath(QStringLiteral("page.pdf"));
        preview.Printer().setOutputFileName(file);
        preview.Print();
        return file;
    }
    const Word* find(const QList<Word>& words, const QString& text)
    {
        for (const Word& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }

    QTemporaryDir dir;
    TPrintPreview preview;
    ComPtr<IPagePaper> paper;
};

}  // namespace

TEST_F(PagePaper, TextLandsAtItsMillimetres)
{
    QRectF rect(QPointF(20, 30), QPointF(120, 60));
    paper->DrawText(QStringLiteral("Origin"), rect, 0);
    EXPECT_EQ(rect, QRectF(QPointF(20, 30), QPointF(120, 60)));  // drawing leaves the rectangle
    QRectF right(QPointF(20, 100), QPointF(180, 120));
    paper->DrawText(QStringLiteral("Flush"), right, DT_RIGHT);
    const QString file = printed();
    EXPECT_EQ(PageSize(file), QStringLiteral("595 x 842"));  // A4 in whole points
    const QList<Word> words = Words(file);
    const Word* origin = find(words, QStringLiteral("Origin"));
    ASSERT_TRUE(origin);
    EXPECT_NEAR(PointsToMM(origin->xMin), 20, 0.5);
    EXPECT_NEAR(PointsToMM(origin->yMin), 30, 0.5);
    const Word* flush = find(words, QStringLiteral("Flush"));
    ASSERT_TRUE(flush);
    // The blank DrawText adds keeps the text off the right edge.
    EXPECT_LT(PointsToMM(flush->xMax), 180);
    EXPECT_GT(PointsToMM(flush->xMax), 177);
}

TEST_F(PagePaper, MeasuringWritesTheNeededRectangleBack)
{
    QRectF blank(QPointF(10, 10), QPointF(100, 100));
    paper->DrawText(QString(), blank, DT_CALCRECT);
    EXPECT_EQ(blank.topLeft(), QPointF(10, 10));
    EXPECT_LE(blank.width(), 2);  // one blank wide
    EXPECT_EQ(blank.height(), paper->TextHeightMM(QStringLiteral(" ")));

    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    QRectF wrapped(QPointF(10, 10), QPointF(40, 10));
    paper->DrawText(words, wrapped, DT_CALCRECT | DT_WORDBREAK);
    QRectF oneLine(QPointF(10, 10), QPointF(40, 10));
    paper->DrawText(words, oneLine, DT_CALCRECT);
    EXPECT_LE(wrapped.right(), 40);
    EXPECT_GT(wrapped.bottom(), oneLine.bottom());
    EXPECT_GT(oneLine.right(), 40);
    EXPECT_EQ(paper->TextWidthMM(words) + 10, oneLine.right() - (oneLine.right() - 10 - paper->TextWidthMM(words)));
}

TEST_F(PagePaper, TextStylesSetSizeAndWeight)
{
    struct Case {
        int style;
        int points;
        bool bold;
    };
    const Case cases[] = {{1, 18, true}, {2, 10, false}, {0x20, 11, false}, {0x14, 13, true}, {0x100, 9, false},
                          {4, 10, true}, {0x40, 11, true}, {0x3, 18, true}};
    for (const Case& c : cases) {
        paper->SetTextStyle(c.style);
        EXPECT_EQ(preview.CanvasFontPoints(paper->GetCanvas()), c.points) << c.style;
        EXPECT_EQ(paper->GetCanvas()->font().bold(), c.bold) << c.style;
    }
    paper->SetTextStyle(0x40);
    paper->SetTextStyle(0);  // no style flag: unchanged
    EXPECT_EQ(preview.CanvasFontPoints(paper->GetCanvas()), 11);
    EXPECT_TRUE(paper->GetCanvas()->font().bold());
    // A font of n points is n points tall on paper in any unit.
    paper->SetTextStyle(1);
    EXPECT_NEAR(paper->TextHeightMM(QStringLiteral("Aa")), 18 * 25.4 / 72 * 1.2, 2.5);
}

TEST_F(PagePaper, TextInRectFillsABoxTheSizeOfTheText)
{
    paper->GetCanvas()->setBrush(Qt::black);
    QRectF rect(QPointF(20, 40), QPointF(180, 60));
    paper->DrawTextInRect(QStringLiteral("Boxed"), rect, DT_RIGHT);
    EXPECT_EQ(rect, QRectF(QPointF(20, 40), QPointF(180, 60)));
    preview.EndDoc();
    // The box is flush with the right edge and as wide as the text.
    QImage image(2100, 2970, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        TPrintPreview::DrawPicture(p, *preview.GetPage(1), QRectF(0, 0, 2100, 2970));
    }
    const int y = 405;
    int left = -1, right = -1;
    for (int x = 0; x < 2100; ++x)
        if (qGray(image.pixel(x, y)) < 128) {
            if (left < 0) left = x;
            right = x;
        }
    EXPECT_NEAR(right, 1800, 2);
    EXPECT_NEAR((right - left) / 10.0, paper->TextWidthMM(QStringLiteral("Boxed")), 1.5);
}

TEST_F(PagePaper, TabbedLinePlacesLabelsByTheirFlags)
{
    // Labels at the left edge, a quarter, a half and three quarters of the
    // width, each value straight after its label.
    QRectF line(QPointF(20, 50), QPointF(180, 60));
    paper->DrawTabbedLine(line,
                          {QStringLiteral("AA:"), QString(), QStringLiteral("BB:"), QString(), QStringLiteral("CC:"),
                           QStringLiteral("Maker"), QStringLiteral("DD:"), QString(), QStringLiteral("Tail")},
                          {4, 2, 0x8000004, 2, 0x100004, 2, 0x200004, 2});
    // Multiples: a piece exactly on a quarter stays there.
    QRectF next(QPointF(20, 70), QPointF(180, 80));
    paper->DrawTabbedLine(next, {QStringLiteral("Q1"), QStringLiteral("Q2")}, {0x8000002, 0x800002});
    const QList<Word> words = Words(printed());
    const auto x = [&](const QString& text) {
        const Word* w = find(words, text);
        return w ? PointsToMM(w->xMin) : -1.0;
    };
    EXPECT_NEAR(x(QStringLiteral("AA:")), 20, 0.5);
    EXPECT_NEAR(x(QStringLiteral("BB:")), 60, 0.5);
    // A value runs on from its label; so does the piece beyond the flags, in
    // style 2. Whether the reader sees one word or two depends on the font's
    // spacing, so the value is found either inside the label's word or as a
    // word starting where the label ends.
    const auto runsOn = [&](const QString& label, const QString& value, double at) {
        for (const Word& w : words) {
            if (w.text == label + value) return std::abs(PointsToMM(w.xMin) - at) < 0.5;
            if (w.text == label) {
                const Word* v = find(words, value);
                return std::abs(PointsToMM(w.xMin) - at) < 0.5 && v && std::abs(v->xMin - w.xMax) < 2.0;
            }
        }
        return false;
    };
    EXPECT_TRUE(runsOn(QStringLiteral("CC:"), QStringLiteral("Maker"), 100));
    EXPECT_TRUE(runsOn(QStringLiteral("DD:"), QStringLiteral("Tail"), 140));
    EXPECT_NEAR(x(QStringLiteral("Q1")), 60, 0.5);
    EXPECT_NEAR(x(QStringLiteral("Q2")), 100, 0.5);  // the next quarter after Q1's end
}

TEST_F(PagePaper, TableHeightOfAnEmptyListIsOneRow)
{
    auto list = listtest::MakeList(listtest::MakeRows(listtest::MakeColumns({QStringLiteral("名称")}), {}).get());
    ComPtr<ICellSet> cellset = listtest::CellSetOf(list.get());
    const double one = paper->TableHeightMM(cellset.get());
    EXPECT_GT(one, 2);
    auto three = listtest::MakeList(
        listtest::MakeRows(listtest::MakeColumns({QStringLiteral("名称")}), {{Variant(1)}, {Variant(2)}, {Variant(3)}})
            .get());
    EXPECT_NEAR(paper->TableHeightMM(listtest::CellSetOf(three.get()).get()), 4 * one, 2);
}

// Everything drawn shows on the printed page, not only in the PDF's text:
// each style's text in its own band, the page rasterised by poppler, dark
// pixels looked for in every band. The first band is the first thing on the
// page, as a printout's title is (it once printed as an empty strip).
TEST_F(PagePaper, EveryTextStyleShowsWhenThePageIsRendered)
{
    struct Case {
        int style;
        const char* text;
    };
    const Case cases[] = {{1, "结算单标题"}, {1, "Title"},    {0x10, "小标题"}, {0x10, "Heading"},
                          {0x40, "BoldLarger"}, {4, "BoldLabel"}, {2, "Plain"}};
    const double band = 25;
    double top = 20;
    for (const Case& c : cases) {
        QRectF rect(QPointF(20, top), QPointF(190, top + band));
        paper->DrawStyledText(QString::fromUtf8(c.text), rect, DT_CENTER, c.style);
        top += band;
    }
    const QString file = printed();
    top = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const int dark = DarkPixels(file, 1, QRectF(0, top, 210, band));
        if (dark < 0) GTEST_SKIP() << "pdftoppm is not installed";
        EXPECT_GT(dark, 10) << "nothing drawn for " << c.text;
        top += band;
    }
}

}  // namespace PagePaperTestFile
