// Drawing on the page in millimetres: texts, styled texts, tabbed lines and
// texts on their own background, measured and placed in page units.

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "printing/Preview.h"
#include "printing/TableDraw.h"

namespace {

// Windows text formats to Qt's alignment and text flags. Vertical
// alignment applies to single lines only, as DrawText has it.
int qtFlags(int format)
{
    int flags = 0;
    // Centre wins when both bits are set. Left and top are zero in the Windows formats and so
    // cannot be tested for; they are what remains.
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        flags |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    // A single line wins over word break, so a format with both does not wrap.
    if (format & DT_SINGLELINE)
        flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK)
        flags |= Qt::TextWordWrap;
    return flags;
}

}  // namespace

// Measures or draws, in page units, and returns the text's height. With DT_CALCRECT nothing is
// painted and rect takes the measured size; without it rect stays as it was, and an empty rect
// gives 0.
int TPrintPreview::DrawTextUnits(QPainter* canvas, const QString& text, QRect& rect, int format)
{
    const QFontMetricsF fm(canvas->font(), canvas->device());
    const int flags = qtFlags(format);
    if (format & DT_CALCRECT) {
        // The width of the rectangle bounds wrapped text; anything else
        // takes the width it needs. The top-left corner stays.
        const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
        // 1e7 stands for no bound. A wrapped text gets at least one unit of width, even from an
        // empty rectangle.
        const qreal width = wrap ? std::max(rect.width(), 1) : 1e7;
        const QRectF needed = fm.boundingRect(QRectF(rect.left(), rect.top(), width, 1e7), flags & ~Qt::AlignHCenter &
                                                                                              ~Qt::AlignRight,
                                              text);
        // Rounded up, so that a text 40.2 units wide gets 41 and is not cut when drawn into the
        // measured rectangle.
        const int w = int(std::ceil(needed.width()));
        const int h = int(std::ceil(needed.height()));
        rect = QRect(rect.left(), rect.top(), w, h);
        return h;
    }
    if (rect.width() <= 0 || rect.height() <= 0) return 0;
    QString shown = text;
    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE))
        shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    QRectF drawn;
    // The clip is for this text alone, within any clip already set; restore brings the former one
    // back.
    canvas->save();
    canvas->setClipRect(rect, Qt::IntersectClip);
    canvas->drawText(QRectF(rect), flags, shown, &drawn);
    canvas->restore();
    return int(std::ceil(drawn.height()));
}

void TPrintPreview::DrawText(const QString& text, QRectF& rect, int format)
{
    QPainter* canvas = GetCanvas();
    QRect units;
    RectMMToUnits(rect, units);
    const QRect given = units;
    // The added space means that DrawTextUnits gets at least one character, even for an empty
    // text.
    const QString shown = (format & DT_CALCRECT) && text.isEmpty() ? QStringLiteral(" ") : text + QLatin1Char(' ');
    DrawTextUnits(canvas, shown, units, format);
    // Written back only when the units changed; otherwise the caller's millimetres would pick up
    // the rounding of the way to whole units and back.
    if (units != given) RectUnitsToMM(units, rect);
}

void TPrintPreview::DrawStyledText(const QString& text, QRectF& rect, int format, int style)
{
    SetTextStyle(style);
    DrawText(text, rect, format);
}

void TPrintPreview::DrawTextInRect(const QString& text, QRectF& rect, int format)
{
    QPainter* canvas = GetCanvas();
    QRect given;
    RectMMToUnits(rect, given);
    QRect box = given;
    // The box is measured first, from the top-left corner of the rectangle, then moved to where
    // the alignment puts the text. Centred in a rectangle ending at 99, a box ending at 39 moves
    // by (99 - 39) / 2 = 30.
    DrawTextUnits(canvas, text, box, format | DT_CALCRECT);
    if (format & DT_RIGHT) box.moveRight(given.right());
    if (format & DT_CENTER) box.translate((given.right() - box.right()) / 2, 0);
    if (format & DT_BOTTOM) box.moveBottom(given.bottom());
    if (format & DT_VCENTER) box.translate(0, (given.bottom() - box.bottom()) / 2);
    // The background goes first, since it would cover the text, and fills the text's box only, not
    // the whole rectangle.
    canvas->fillRect(box, canvas->brush());
    QRect drawn = given;
    DrawTextUnits(canvas, text, drawn, format);
    // With DT_CALCRECT the call above measured again, and that size goes back to the caller.
    if (format & DT_CALCRECT) RectUnitsToMM(drawn, rect);
}

void TPrintPreview::SetTextStyle(int style)
{
    struct Step {
        int flag;
        int offset;  // from the base size; 18 points for the title
        bool bold;
    };
    static const Step steps[] = {{1, 0, true},      {2, 0, false},  {0x20, 1, false}, {0x10, 3, true},
                                 {0x100, -1, false}, {0x200, -21, false}, {4, 0, true},   {0x40, 1, true}};
    QPainter* canvas = GetCanvas();
    // The table's order decides: the first step whose bit is set is taken and the others are
    // ignored. For 0x30 that is 0x20, one point over the base size and not bold. A style matching
    // no step leaves the font as it is.
    for (const Step& s : steps) {
        if (!(style & s.flag)) continue;
        SetCanvasFont(canvas, s.flag == 1 ? 18 : m_baseFontSize + s.offset, s.bold);
        return;
    }
}

// Draws the pieces from left to right on one line. Each piece's flag gives both its font and its
// start, and x carries the end of the piece before, which is the start when no position bit is
// set.
void TPrintPreview::DrawTabbedLine(const QRectF& rect, const QStringList& pieces, const QList<int>& flags)
{
    QPainter* canvas = GetCanvas();
    QRect line;
    RectMMToUnits(rect, line);
    const int l = line.left();
    const int r = line.right();
    const int w = r - l;
    int x = l;
    // The next multiple of d from the left edge at or after x.
    auto nextMultiple = [&](double d) { return d > 0 ? l + int(std::ceil((x - l) / d) * d) : x; };
    for (int i = 0; i < pieces.size(); ++i) {
        int start = x;
        if (i < flags.size()) {
            const int f = flags[i];
            SetTextStyle(f);
            // The first position bit found wins. The first six starts are fixed places on the line
            // and do not look at x: on a line from 0 to 300 they are 100, 200, 150, 75, 150 and
            // 225.
            if (f & 0x1000000) start = l + w / 3;
            else if (f & 0x2000000) start = r - w / 3;
            else if (f & 0x4000000) start = l + w / 2;
            else if (f & 0x8000000) start = l + w / 4;
            else if (f & 0x100000) start = l + w / 2;
            else if (f & 0x200000) start = r - w / 4;
            else if (f & 0x400000) start = nextMultiple(w / 3);
            else if (f & 0x800000) start = nextMultiple(w / 4);
            else if (f & 0x10000) start = nextMultiple(w / 5);
            else if (f & 0x20000) start = nextMultiple(w / 6);
            else if (f & 0x40000) {
                // The stops are two Chinese characters apart in the font SetTextStyle has just
                // chosen, so they grow with the text.
                const QFontMetricsF fm(canvas->font(), canvas->device());
                start = nextMultiple(fm.horizontalAdvance(QStringLiteral("\u4E2D\u4E2D")));
            }
        } else {
            // A piece without a flag follows directly on the one before, in the base size and not
            // bold.
            SetTextStyle(2);
        }
        // The piece may use the line up to its right edge and is clipped there; one starting
        // beyond the edge has an empty rectangle and is not drawn.
        QRect piece(QPoint(start, line.top()), QPoint(r, line.bottom()));
        DrawTextUnits(canvas, pieces[i], piece, 0);
        const QFontMetricsF fm(canvas->font(), canvas->device());
        // Advances by the full width of the text, even when part of it was clipped.
        x = start + int(std::lround(fm.horizontalAdvance(pieces[i])));
    }
}

double TPrintPreview::TextHeightMM(const QString& text)
{
    QPainter* canvas = GetCanvas();
    const QFontMetricsF fm(canvas->font(), canvas->device());
    Q_UNUSED(text);
    return UnitsToMM(int(std::ceil(fm.height())));
}

double TPrintPreview::TextWidthMM(const QString& text)
{
    QPainter* canvas = GetCanvas();
    const QFontMetricsF fm(canvas->font(), canvas->device());
    return UnitsToMM(int(std::lround(fm.horizontalAdvance(text))));
}

double TPrintPreview::TableHeightMM(ICellSet* cellset)
{
    QPainter* canvas = GetCanvas();
    const QFontMetricsF fm(canvas->font(), canvas->device());
    ComPtr<IInterfaceList> items = cellset ? cellset->GetItems() : nullptr;
    const int rows = items ? items->Count() : 0;
    // One row more than the set has items, so a null or empty set still takes one row. With a font
    // height of 30 units, 8 units for the 2 mm and 4 items, it is 38 * 5 = 190 units.
    return UnitsToMM((int(std::ceil(fm.height())) + MMToUnits(2)) * (rows + 1));
}

void TPrintPreview::GetMarginRect(QRect& rect)
{
    rect = QRect(QPoint(MMToUnits(MarginLeft), MMToUnits(MarginTop)),
                 QPoint(m_paperWidth - MMToUnits(MarginRight), m_paperHeight - MMToUnits(MarginBottom)));
}

void TPrintPreview::GetMarginRectMM(QRectF& rect)
{
    QRect units;
    GetMarginRect(units);
    RectUnitsToMM(units, rect);
}

void TPrintPreview::DrawTable(ICellSet* cellset, QRectF& area, int options, QRect& rows)
{
    // Without a cell set, area and rows go back as they came.
    if (!cellset) return;
    QRect units;
    RectMMToUnits(area, units);
    TTableDraw table(this, GetCanvas(), cellset, options);
    table.Prepare(units, rows.top());
    table.Draw();
    // The area now ends where the table does, so the caller can go on below it.
    area.setBottom(UnitsToMM(table.Bottom));
    // The last row placed, counted inclusively: five rows from row 10 give 14, and none gives 9,
    // which is before the first. The next page starts one row after it.
    rows.setBottom(table.FirstRow + table.RowsPlaced - 1);
}
