/*
 * Paints grid cells onto a recording device and checks what reached it: texts with their clip,
 * lines, fills and polylines. The ruled money tests turn each text's clip back into a digit cell
 * number and compare the result with a map in which a blank cell has no key. The other tests check
 * alignment, wavy marks, check boxes and the way from a row set to the painter. The QPainter lives
 * in an inner block, so that painting has ended before the record is read.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QPalette>

#include "RecordingPainter.h"
#include "RowTestSupport.h"
#include "core/CellValues.h"
#include "framework/opclass/CurrencyViewOption.h"

namespace GridCellPaintTestFile {

using namespace painttest;

namespace {

// The digit cells of a 210-pixel-wide cell with the initial options: ten
// cells of 20 pixels, rules of 1 pixel, the odd pixel to the first cell.
const QRect kMoneyRect(0, 0, 210, 20);

// Ten cells of 20 and nine rules of 1 make 209, so cell 0 is 21 pixels wide and covers x 0 to 20.
// The first rule stands at 21 and cell 1 starts at 22: (22 - 1) / 21 = 1. Cell 9 starts at 190:
// 189 / 21 = 9.
int cellOf(const QRect& clip)
{
    // Cell k (k >= 1) starts at k * 21 + 1.
    return clip.left() == 0 ? 0 : (clip.left() - 1) / 21;
}

// Digit cell -> text painted in it.
QMap<int, QString> digitsOf(const TRecordingPaintEngine& record)
{
    QMap<int, QString> digits;
    for (const auto& t : record.texts) {
        // Without a clip the text could not be assigned to a cell. EXPECT is used because ASSERT
        // needs a function that returns void.
        EXPECT_FALSE(t.clip.isNull()) << t.text.toStdString();
        // Appending rather than assigning lets a cell painted twice show up as a longer text,
        // which then fails the comparison.
        digits[cellOf(t.clip)] += t.text;
    }
    return digits;
}

// Expects a device not painted on before, since the texts of earlier paintings would be counted as
// well.
QMap<int, QString> paintRuled(TRecordingDevice& device, double amount)
{
    {
        QPainter painter(&device);
        TCurrencyViewOption options;
        DrawRuledMoneyCell(painter, kMoneyRect, options, amount);
    }
    return digitsOf(device.record());
}

// A function and not a constant, so the palette is read while a test runs and not during static
// initialisation, before the application object exists.
QColor highlight() { return QGuiApplication::palette().color(QPalette::Highlight); }

}  // namespace

// With two decimals 1234.5 is written 1234.50 and fills the cells from the right: decimals in
// cells 8 and 9, integer digits in 4 to 7. Cells 0 to 3 stay blank and have no key.
TEST(RuledMoneyCell, DigitsGoIntoTheCellsAroundTheDecimalRule)
{
    TRecordingDevice device(300, 40);
    const QMap<int, QString> digits = paintRuled(device, 1234.5);
    const TRecordingPaintEngine* record = &device.record();
    const QMap<int, QString> expected{{4, "1"}, {5, "2"}, {6, "3"}, {7, "4"}, {8, "5"}, {9, "0"}};
    EXPECT_EQ(digits, expected);

    // Nine rules: red before the decimals, black every third to the left,
    // silver otherwise.
    ASSERT_EQ(record->lines.size(), 9);
    for (int i = 1; i <= 9; ++i) {
        const auto& line = record->lines[i - 1];
        EXPECT_EQ(line.line.x1(), i * 21 + 1 - 1) << i;
        EXPECT_EQ(line.line.y1(), 0);
        EXPECT_EQ(line.line.y2(), 19);
        // Rule i stands just left of cell i. Rule 8 parts the integer digits from the decimals;
        // counting three cells to the left from there gives 5 and 2, the thousands marks, so the
        // amount reads 1|234 before the red rule.
        const QColor expectedColor = i == 8 ? QColor(Qt::red) : (i == 2 || i == 5) ? QColor(Qt::black) : QColor(192, 192, 192);
        EXPECT_EQ(line.color, expectedColor) << i;
    }
    // The whole cell first gets the window background.
    ASSERT_FALSE(record->fills.isEmpty());
    // Checked as the first fill because a background painted later would cover what was drawn
    // before it.
    EXPECT_EQ(record->fills.first().rect, kMoneyRect);
    EXPECT_EQ(record->fills.first().color, QGuiApplication::palette().color(QPalette::Base));
}

// Two cells belong to the decimals, which leaves eight for integer digits and sign. An amount that
// does not fit is never cut short: stars fill the ten cells instead.
TEST(RuledMoneyCell, OverflowNegativeAndZero)
{
    struct Case {
        double amount;
        QMap<int, QString> digits;
    };
    const QMap<int, QString> stars{{0, "*"}, {1, "*"}, {2, "*"}, {3, "*"}, {4, "*"},
                                   {5, "*"}, {6, "*"}, {7, "*"}, {8, "*"}, {9, "*"}};
    const Case cases[] = {
        // Nine integer digits do not fit in eight cells.
        {123456789, stars},
        {12345678, {{0, "1"}, {1, "2"}, {2, "3"}, {3, "4"}, {4, "5"}, {5, "6"}, {6, "7"}, {7, "8"}, {8, "0"}, {9, "0"}}},
        // The sign takes a cell of its own.
        {-5, {{6, "-"}, {7, "5"}, {8, "0"}, {9, "0"}}},
        // Zero shows as 0.00 (blank zero is off).
        {0, {{7, "0"}, {8, "0"}, {9, "0"}}},
    };
    for (const Case& c : cases) {
        // A new device per case, since recordings add up.
        TRecordingDevice device(300, 40);
        EXPECT_EQ(paintRuled(device, c.amount), c.digits) << c.amount;
        // Negative amounts keep the window background unless asked otherwise.
        EXPECT_EQ(device.record().fills.first().color, QGuiApplication::palette().color(QPalette::Base)) << c.amount;
    }
}

TEST(RuledMoneyCell, OptionsForSymbolSignAndColours)
{
    // Each case changes a few options on a fresh set, so the others keep their initial values. The
    // expected map also tells where nothing is painted.
    struct Case {
        const char* name;
        std::function<void(TCurrencyViewOption&)> set;
        double amount;
        QMap<int, QString> digits;
        QColor background;
    };
    const QColor window = QGuiApplication::palette().color(QPalette::Base);
    // The symbol needs a cell too. For 12 it stands in cell 5, right before the digits. For
    // 12345678 the eight digits, two decimals and the symbol would need eleven cells, so the
    // symbol moves to cell 0 and stars fill the other nine.
    const Case cases[] = {
        {"symbol just before the digits", [](TCurrencyViewOption& o) { o.Symbol = "¥"; }, 12,
         {{5, "¥"}, {6, "1"}, {7, "2"}, {8, "0"}, {9, "0"}}, window},
        {"symbol in the first cell", [](TCurrencyViewOption& o) {
             o.Symbol = "¥";
             // The symbol no longer follows the digits: cells 1 to 5 stay blank between it and the
             // amount.
             o.SymbolInFirstCell = true;
         },
         12, {{0, "¥"}, {6, "1"}, {7, "2"}, {8, "0"}, {9, "0"}}, window},
        {"symbol leaves one cell less for digits", [](TCurrencyViewOption& o) { o.Symbol = "¥"; }, 12345678,
         {{0, "¥"}, {1, "*"}, {2, "*"}, {3, "*"}, {4, "*"}, {5, "*"}, {6, "*"}, {7, "*"}, {8, "*"}, {9, "*"}}, window},
        {"absolute value", [](TCurrencyViewOption& o) { o.ShowSign = false; }, -5, {{7, "5"}, {8, "0"}, {9, "0"}},
         window},
        {"coloured negative", [](TCurrencyViewOption& o) { o.ColorNegative = true; }, -5,
         {{6, "-"}, {7, "5"}, {8, "0"}, {9, "0"}}, QColor(Qt::red)},
        {"blank zero", [](TCurrencyViewOption& o) { o.BlankZero = true; }, 0, {}, window},
        {"no decimals", [](TCurrencyViewOption& o) { o.Decimals = 0; }, 42, {{8, "4"}, {9, "2"}}, window},
    };
    for (const Case& c : cases) {
        TRecordingDevice device(300, 40);
        {
            QPainter painter(&device);
            TCurrencyViewOption options;
            c.set(options);
            DrawRuledMoneyCell(painter, kMoneyRect, options, c.amount);
        }
        EXPECT_EQ(digitsOf(device.record()), c.digits) << c.name;
        EXPECT_EQ(device.record().fills.first().color, c.background) << c.name;
    }
}

TEST(GridCell, KindsAndMarks)
{
    // The cell starts at x = 10, so a painter that forgot to add the cell's left edge would be
    // caught. Its right() is 209, the last pixel inside.
    const QRect cell(10, 0, 200, 20);
    struct Case {
        const char* name;
        Variant value;
        quint32 flags;
        QString text;       // the text drawn
        bool rightAligned;
        QString measured;   // what the mark is as wide as; empty: no mark
        QColor markColor;
    };
    // A mark is as wide as its text but at least as wide as "AB", hence the case with "x".
    // Attention is red on numbers and takes the highlight colour on text; with both marks set, the
    // highlight colour is used. Money is grouped and gets two decimals, while a plain number keeps
    // its figures.
    const Case cases[] = {
        {"text", "abc", CellFlags::MultiLine, "abc", false, "", QColor()},
        {"short text marked", "x", CellFlags::MultiLine | GridCellFlags::MarkHighlight, "x", false, "AB", highlight()},
        {"number marked red", 12, CellFlags::Number | GridCellFlags::MarkAttention, "12", true, "12", QColor(Qt::red)},
        {"text attention in highlight", "abc", CellFlags::MultiLine | GridCellFlags::MarkAttention, "abc", false, "abc",
         highlight()},
        {"highlight wins", 12, CellFlags::Number | GridCellFlags::MarkHighlight | GridCellFlags::MarkAttention, "12", true,
         "12", highlight()},
        {"money without rules", Currency::fromDouble(1234.5), CellFlags::Money, "1,234.50", true, "", QColor()},
        {"money below zero", Currency::fromDouble(-305.2), CellFlags::Money, "-305.20", true, "", QColor()},
        {"a quantity keeps its figures", Currency::fromDouble(1234.5), CellFlags::Number, "1234.5", true, "", QColor()},
        {"plain", "p", 0, "p", false, "", QColor()},
    };
    for (const Case& c : cases) {
        TRecordingDevice device(300, 40);
        int textWidth = 0, markWidth = 0, lineHeight = 0;
        {
            QPainter painter(&device);
            // Measured with the painter that draws the cell, so that both use the same font.
            textWidth = painter.fontMetrics().horizontalAdvance(c.text);
            markWidth = painter.fontMetrics().horizontalAdvance(c.measured);
            lineHeight = painter.fontMetrics().height();
            TCurrencyViewOption options;
            DrawRowsetCell(painter, cell, c.value, c.flags, QString(), options);
        }
        const TRecordingPaintEngine& record = device.record();
        ASSERT_EQ(record.texts.size(), 1) << c.name;
        EXPECT_EQ(record.texts[0].text, c.text) << c.name;
        const int left = int(record.texts[0].pos.x());
        if (c.rightAligned) {
            // The text ends 3 pixels before the last pixel, so the position just past it is 209 -
            // 3 + 1 = 207. One pixel of tolerance covers the fraction lost when the position is
            // cut to an integer.
            EXPECT_NEAR(left + textWidth, cell.right() - 3 + 1, 1) << c.name;
        } else {
            EXPECT_EQ(left, cell.left() + 3) << c.name;
        }
        if (c.measured.isEmpty()) {
            EXPECT_TRUE(record.polylines.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(record.polylines.size(), 1) << c.name;
        const auto& wave = record.polylines[0];
        EXPECT_EQ(wave.color, c.markColor) << c.name;
        // A zigzag of 2-pixel steps along the bottom two pixels of the line.
        EXPECT_EQ(wave.points.size(), markWidth / 2) << c.name;
        // The wave begins on the upper of its two pixel rows, measured from the height of the text
        // line and not from the bottom of the cell.
        EXPECT_EQ(wave.points[0].y(), cell.top() + lineHeight - 2) << c.name;
        if (c.rightAligned) {
            // Counts back from the last text pixel: a mark 14 wide starts at 209 - 3 - 14 + 1 =
            // 193 and covers 193 to 206.
            EXPECT_EQ(wave.points[0].x(), cell.right() - 3 - markWidth + 1) << c.name;
        } else {
            EXPECT_EQ(wave.points[0].x(), cell.left() + 3) << c.name;
        }
    }
}

TEST(GridCell, CheckBoxes)
{
    // The caption flag matters for values that are neither true nor false: "x" is greyed with a
    // caption and unchecked without one.
    struct Case {
        Variant value;
        bool withCaption;
        TCheckBoxState state;
    };
    const Case cases[] = {
        {"x", true, TCheckBoxState::GreyedChecked}, {"x", false, TCheckBoxState::Unchecked},
        {true, true, TCheckBoxState::Checked},       {"1", false, TCheckBoxState::Checked},
        {"false", true, TCheckBoxState::Unchecked},  {0, false, TCheckBoxState::Unchecked},
        {Variant::Null(), true, TCheckBoxState::GreyedChecked},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckBoxStateOf(c.value, c.withCaption), c.state) << VarToStr(c.value).toStdString();

    // Painted: a ticked box shows a tick, a greyed one a grey tick, and the
    // caption follows the box.
    TRecordingDevice device(300, 40);
    {
        QPainter painter(&device);
        TCurrencyViewOption options;
        DrawRowsetCell(painter, QRect(0, 0, 100, 20), Variant("x"), CellFlags::Boolean | GridCellFlags::CheckCaption,
                       QStringLiteral("查阅"), options);
        // Without the CheckCaption flag the caption is ignored and "x" counts as unchecked, so
        // this call adds neither a text nor a tick to the record.
        DrawRowsetCell(painter, QRect(0, 20, 100, 20), Variant("x"), CellFlags::Boolean, QStringLiteral("不画"), options);
        DrawRowsetCell(painter, QRect(0, 0, 20, 20), Variant(true), CellFlags::Boolean | GridCellFlags::MarkHighlight,
                       QString(), options);
    }
    const TRecordingPaintEngine& record = device.record();
    ASSERT_EQ(record.texts.size(), 1);
    EXPECT_EQ(record.texts[0].text, QStringLiteral("查阅"));
    EXPECT_GE(record.texts[0].pos.x(), 3 + 14);
    // Two ticks (greyed, then the plain true box); no marks on check boxes.
    ASSERT_EQ(record.polylines.size(), 2);
    EXPECT_EQ(record.polylines[0].color, QGuiApplication::palette().color(QPalette::Dark));
    EXPECT_EQ(record.polylines[1].color, QGuiApplication::palette().color(QPalette::Text));
}

TEST(GridCell, RowSetPaintsThroughItsOptions)
{
    ComPtr<rowtest::TRowOwner> owner(new rowtest::TRowOwner(
        {"金额", "选"}, {CellFlags::Money | GridCellFlags::RuledMoney, CellFlags::Boolean | GridCellFlags::CheckCaption}));
    owner->AddRow({Currency::fromDouble(1234.5), "x"});
    auto painter = query<IGridDrawAble>(static_cast<IRowCollection*>(owner.get()));
    ASSERT_TRUE(painter);
    // The options do not exist until the first cell is drawn; the check after painting shows that
    // DrawCell created them.
    EXPECT_EQ(owner->RowsOp()->CellOptions(), nullptr);
    TRecordingDevice device(300, 40);
    {
        QPainter p(&device);
        EXPECT_EQ(painter->DrawCell(p, 0, kMoneyRect, 0), 0);
        // A cell of no row paints as text of nothing.
        EXPECT_EQ(painter->DrawCell(p, 0, kMoneyRect, 5), 0);
    }
    ASSERT_NE(owner->RowsOp()->CellOptions(), nullptr);
    EXPECT_FALSE(owner->RowsOp()->CellOptions()->BlankZero);
    QMap<int, QString> digits;
    for (const auto& t : device.record().texts)
        if (!t.clip.isNull()) digits[cellOf(t.clip)] += t.text;
    EXPECT_EQ(digits, (QMap<int, QString>{{4, "1"}, {5, "2"}, {6, "3"}, {7, "4"}, {8, "5"}, {9, "0"}}));

    // The check-box cell draws the row's caption of the cell.
    TRecordingDevice second(300, 40);
    {
        QPainter p(&second);
        // Column 1 of row 0 holds "x", and the text drawn beside the box is the caption given to
        // the owner for that column. A second device keeps the money digits out of the count.
        painter->DrawCell(p, 1, QRect(0, 0, 100, 20), 0);
    }
    ASSERT_EQ(second.record().texts.size(), 1);
    EXPECT_EQ(second.record().texts[0].text, QStringLiteral("选"));
}

}  // namespace GridCellPaintTestFile
