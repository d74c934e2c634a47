/*
 * Paints the data cells of a grid as their flags ask and works out how wide such a cell has to be.
 * DrawRowsetCell chooses the kind of cell: numeric ruled money goes to DrawRuledMoneyCell,
 * booleans become check boxes, and the rest is drawn as one line of text with an optional wavy
 * mark below it. RowsetCellWidth takes its text from the same rowsetCellText as the painter, so
 * the measured and the painted text agree. Painting ruled money writes the canvas font and the
 * blank-zero flag into the caller's options before they are used.
 */
#include "framework/opclass/CurrencyViewOption.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include "core/CellValues.h"
#include "core/Errors.h"
#include "core/ExportText.h"
#include "core/Format.h"
#include "core/WindowHelpers.h"

namespace {

QPalette palette() { return QGuiApplication::palette(); }

// The rectangle of digit cell k (see DrawRuledMoneyCell for the layout).
QRect digitCell(const QRect& rect, int k, int w, int e, int ruleWidth)
{
    // Cell 0 takes the e pixels left over by the division, so the other cells all keep the width
    // w. With w 10, e 4 and rules of 1, cell 0 covers offsets 0 to 13, the first rule lies at 14
    // and cell 1 starts at 1 * 11 + 4 = 15.
    if (k == 0) return QRect(rect.left(), rect.top(), w + e, rect.height());
    return QRect(rect.left() + k * (w + ruleWidth) + e, rect.top(), w, rect.height());
}

void drawCheckBox(QPainter& canvas, const QRect& box, TCheckBoxState state)
{
    // The callers shrink the cell by 6 pixels, so a very low row arrives here with no height left.
    if (box.width() <= 0 || box.height() <= 0) return;
    const QPalette pal = palette();
    canvas.save();
    // Flat, as the grid draws them: a plain frame, greyed boxes on the
    // button face with a grey tick.
    canvas.fillRect(box, state == TCheckBoxState::GreyedChecked ? pal.color(QPalette::Button) : pal.color(QPalette::Base));
    canvas.setPen(QPen(pal.color(QPalette::Dark), 1));
    canvas.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size; the
    // adjustment keeps the frame inside the box.
    canvas.drawRect(box.adjusted(0, 0, -1, -1));
    if (state != TCheckBoxState::Unchecked) {
        const QColor tick = state == TCheckBoxState::GreyedChecked ? pal.color(QPalette::Dark) : pal.color(QPalette::Text);
        canvas.setPen(QPen(tick, qMax(1, box.width() / 8)));
        const int w = box.width(), h = box.height();
        QPolygon points;
        // The tick is scaled to the box: at 10 by 10 it runs from (2,5) down to (4,7) and up to
        // (8,3).
        points << QPoint(box.left() + w / 5, box.top() + h / 2) << QPoint(box.left() + 2 * w / 5, box.top() + 7 * h / 10)
               << QPoint(box.left() + 4 * w / 5, box.top() + 3 * h / 10);
        canvas.drawPolyline(points);
    }
    canvas.restore();
}

// The wavy mark under a text drawn into area, starting at the cell's top.
void drawMark(QPainter& canvas, const QRect& area, int cellTop, const QString& measured, bool rightAligned,
              const QColor& color)
{
    const QFontMetrics fm = canvas.fontMetrics();
    QRect box(area.left(), cellTop + fm.height() - 2, fm.horizontalAdvance(measured), 2);
    // Right-aligned text ends at the area's right edge, so the mark has to end there too.
    if (rightAligned) box.moveRight(area.right());
    DrawWaveLine(canvas, color, box);
}

}  // namespace

// The window colour is copied here once; an existing options object does not follow a later change
// of the palette.
TCurrencyViewOption::TCurrencyViewOption()
    : NegativeColor(Qt::red), BackColor(palette().color(QPalette::Base)), DecimalRuleColor(Qt::red),
      ThousandRuleColor(Qt::black), RuleColor(192, 192, 192)
{
}

// The width is shared out among CellCount digit cells with a rule between neighbours. Ground and
// rules come first, then the characters of the formatted amount from the right end. The decimal
// point gets no cell, as the decimal rule stands in its place.
void DrawRuledMoneyCell(QPainter& canvas, const QRect& rect, const TCurrencyViewOption& options, double amount)
{
    const int n = options.CellCount;
    const int d = options.Decimals;
    const int q = d > 0 ? 1 : 0;
    const int r = options.RuleWidth;
    // At least one cell must remain for the integer part, hence d below n. Leaving before save()
    // keeps save and restore paired.
    if (n <= 0 || d < 0 || d >= n) return;
    const QString mask = QStringLiteral("0") + (d > 0 ? QStringLiteral(".") + QString(d, QLatin1Char('0')) : QString());
    const int space = rect.width() - (n - 1) * r;
    const int w = space / n;
    const int e = space - n * w;

    canvas.save();
    const QColor back = options.ColorNegative && amount < 0 ? options.NegativeColor : options.BackColor;
    canvas.setBrush(back);
    canvas.fillRect(rect, back);

    // The pen for the text is kept aside because the loop below replaces it for each rule.
    const QPen textPen = canvas.pen();
    for (int i = 1; i < n; ++i) {
        QColor color;
        // With 10 cells and 2 decimals, rule 8 is the decimal rule and rules 5 and 2 are the
        // thousands rules.
        if (n - d == i)
            color = options.DecimalRuleColor;
        else if ((n - d - i) % 3 != 0)
            color = options.RuleColor;
        else
            color = options.ThousandRuleColor;
        canvas.setPen(QPen(color, r));
        const int x = rect.left() + i * (w + r) + e - r;
        canvas.drawLine(x, rect.top(), x, rect.bottom());
    }

    canvas.setFont(options.Font);
    auto fillCell = [&](int k) { canvas.fillRect(digitCell(rect, k, w, e, r), back); };
    if (options.BlankZero && amount == 0) {
        for (int k = 0; k < n; ++k) canvas.fillRect(digitCell(rect, k, w, e, r), options.BackColor);
        canvas.restore();
        return;
    }

    QString text = FormatFloat(mask, !options.ShowSign && amount < 0 ? std::fabs(amount) : amount);
    // The length includes the point and a minus sign. For 1234.5 with 2 decimals the text is
    // "1234.50", 7 long, so n + q - l = 10 + 1 - 7 leaves 4 cells free, the integer digits fill
    // cells 4 to 7 and the decimals cells 8 and 9.
    int l = int(text.size());
    const QString point = q ? QStringLiteral(".") : QString();
    const bool symbol = !options.Symbol.isEmpty();
    // Too many digits: stars in every digit cell, as printed forms do.
    if (symbol && n + q - l < 1) {
        text = QString(n - d - 1, QLatin1Char('*')) + point + QString(d, QLatin1Char('*'));
        l = n + q - 1;
    } else if (!symbol && n + q - l < 0) {
        text = QString(n - d, QLatin1Char('*')) + point + QString(d, QLatin1Char('*'));
        l = n + q;
    }

    const QFontMetrics fm = canvas.fontMetrics();
    const int textHeight = fm.height();
    int top = 0;
    if (options.VAlignment == 1)
        top = (rect.height() - textHeight) / 2 + 1;
    else if (options.VAlignment == 2)
        top = rect.height() - textHeight;
    const int zeroWidth = fm.horizontalAdvance(QLatin1Char('0'));
    canvas.setPen(textPen);
    // The clip cuts a glyph wider than its cell at the rule; the inner save and restore drop the
    // clip again.
    auto drawInCell = [&](int k, const QString& s, int x) {
        const QRect cell = digitCell(rect, k, w, e, r);
        canvas.save();
        canvas.setClipRect(cell);
        canvas.drawText(QRect(x, rect.top() + top, rect.right() - x + 1, textHeight),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
        canvas.restore();
    };

    // With a symbol this is at least 1, because the star branch has already caught longer texts;
    // cell free - 1 therefore exists.
    const int free = n + q - l;
    if (symbol) {
        fillCell(0);
        const int symbolOffset = (w - fm.horizontalAdvance(options.Symbol)) / 2;
        // Otherwise the symbol stands right before the first digit: with 4 free cells it goes into
        // cell 3 and cells 0 to 2 stay empty. In cell 0, e / 2 centres it over the widened cell.
        if (options.SymbolInFirstCell || free == 1) {
            drawInCell(0, options.Symbol, rect.left() + symbolOffset + e / 2);
            for (int k = 1; k <= free - 1; ++k) fillCell(k);
        } else {
            for (int k = 1; k <= free - 2; ++k) fillCell(k);
            fillCell(free - 1);
            drawInCell(free - 1, options.Symbol, digitCell(rect, free - 1, w, e, r).left() + symbolOffset);
        }
    } else {
        for (int k = 0; k < free; ++k) fillCell(k);
    }

    const int digitOffset = (w - zeroWidth) / 2;
    auto digitAt = [&](int k, QChar c) {
        fillCell(k);
        drawInCell(k, QString(c), rect.left() + k * (w + r) + e + digitOffset);
    };
    const int integerDigits = l - d - q;
    for (int i = 0; i < integerDigits; ++i) digitAt(n + q - l + i, text.at(i));
    // The index skips the point, which sits at integerDigits when there are decimals.
    for (int i = 0; i < d; ++i) digitAt(n - d + i, text.at(integerDigits + q + i));
    canvas.restore();
}

namespace {

// An amount reads as every amount does ("1,170.00"); other values as they are.
QString rowsetCellText(const Variant& value, quint32 flags)
{
    // A money cell holding something other than a number, such as a note, falls through and shows
    // its plain text.
    if ((flags & CellFlags::Money) && !(flags & CellFlags::MultiLine) && value.isNumeric())
        return FormatCellValue(CellFlags::Money, value);
    return VarToText(value);
}

}  // namespace

int RowsetCellWidth(const QFontMetrics& fm, const Variant& value, quint32 flags, const TCurrencyViewOption& options)
{
    if ((flags & CellFlags::Boolean) && !(flags & CellFlags::MultiLine)) return 0;
    // The value plays no part here: the number of cells fixes the width. Ten cells with a 7-pixel
    // digit and rules of 1 need 10 * 9 + 9 = 99 pixels.
    if ((flags & CellFlags::Money) && (flags & GridCellFlags::RuledMoney) && !(flags & CellFlags::MultiLine)) {
        // A digit and a pixel either side in each cell, the rules between.
        const int n = std::max(1, options.CellCount);
        return n * (fm.horizontalAdvance(QLatin1Char('0')) + 2) + (n - 1) * options.RuleWidth;
    }
    // The 6 pixels are the two margins of 3 that DrawRowsetCell takes off its text area.
    return fm.horizontalAdvance(rowsetCellText(value, flags)) + 6;
}

// A value that does not read as a boolean gives a greyed tick beside a caption, but an empty box
// without one.
TCheckBoxState CheckBoxStateOf(const Variant& value, bool withCaption)
{
    bool b = false;
    const bool converts = TryStrToBool(VarToText(value), b);
    if (withCaption && !converts) return TCheckBoxState::GreyedChecked;
    return converts && b ? TCheckBoxState::Checked : TCheckBoxState::Unchecked;
}

void DrawRowsetCell(QPainter& canvas, const QRect& rect, const Variant& value, quint32 flags, const QString& caption,
                    TCurrencyViewOption& options)
{
    const QRect area = rect.adjusted(3, 0, -3, 0);
    const QPalette pal = palette();
    enum Kind { Text, Money, Number, Plain } kind;
    bool rightAligned = false;
    const QString text = rowsetCellText(value, flags);

    // The order of these tests is the precedence when several kind bits are set: MultiLine, Money,
    // Number, Boolean. Ruled money and check boxes return early and so never get a wavy mark.
    if (flags & CellFlags::MultiLine) {
        kind = Text;
    } else if (flags & CellFlags::Money) {
        kind = Money;
        if ((flags & GridCellFlags::RuledMoney) && value.isNumeric()) {
            try {
                // The conversion stands before the writes to options, so an amount out of range
                // leaves them untouched and goes on as right-aligned text.
                const double amount = value.toCurrency().toDouble();
                options.Font = canvas.font();
                options.BlankZero = false;
                DrawRuledMoneyCell(canvas, rect, options, amount);
                return;
            } catch (const Exception&) {
                // Beyond the money range: shown as text below.
            }
        }
        rightAligned = true;
    } else if (flags & CellFlags::Number) {
        kind = Number;
        rightAligned = true;
    } else if (flags & CellFlags::Boolean) {
        if (flags & GridCellFlags::CheckCaption) {
            const int side = rect.height() - 6;
            const QRect box(rect.left() + 3, rect.top() + 3, side, side);
            drawCheckBox(canvas, box, CheckBoxStateOf(value, true));
            // QRect's right() is the last pixel inside, so the caption starts one further and this
            // width ends exactly at the cell's right edge.
            const QRect captionArea(box.right() + 1, rect.top(), rect.right() - box.right(), rect.height());
            const QString shown = canvas.fontMetrics().elidedText(caption, Qt::ElideRight, captionArea.width());
            canvas.drawText(captionArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        } else {
            drawCheckBox(canvas, rect.adjusted(3, 3, -3, -3), CheckBoxStateOf(value, false));
        }
        return;
    } else {
        kind = Plain;
    }

    canvas.drawText(area, (rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, text);

    if (!(flags & (GridCellFlags::MarkHighlight | GridCellFlags::MarkAttention))) return;
    QColor color = pal.color(QPalette::Highlight);
    // Highlight wins when both mark bits are set. Attention alone is red for money and numbers and
    // takes the highlight colour for other texts.
    if (!(flags & GridCellFlags::MarkHighlight) && (kind == Money || kind == Number)) color = Qt::red;
    // A short text still gets a mark the eye can find.
    const QString measured = kind != Number && text.size() < 2 ? QStringLiteral("AB") : text;
    drawMark(canvas, area, rect.top(), measured, rightAligned, color);
}
