/*
 * Lays out and paints one page's worth of a table. Prepare measures the columns and as many rows
 * as fit, and leaves the result in the public fields; Draw then paints from those fields alone
 * plus the cell contents, so Prepare has to run first, with the same canvas font. RowHeights ties
 * the two together: the header first, then the placed rows, then the sum row if there is one.
 * RowsPlaced tells how far the page got, and the drawn height ends at Bottom.
 */
#include "printing/TableDraw.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "core/Format.h"
#include "core/Variant.h"
#include "interfaces/ListInterfaces.h"
#include "printing/Preview.h"

namespace {

// Bits of a cell's flags as this code reads them. Several can be set at once, so the order in
// which CellText and CellFormat test them decides.
constexpr quint32 kDate = 0x80000000;
constexpr quint32 kNumber = 0x40000000;
constexpr quint32 kMoney = 0x20000000;
constexpr quint32 kMultiLine = 0x10000000;
constexpr quint32 kSummed = 0x4000000;
constexpr quint32 kWithheld = 0x2000000;
constexpr quint32 kKeepWidth = 0x1000;
constexpr quint32 kRight = 0x100;
constexpr quint32 kCentre = 0x8000;
constexpr quint32 kLeft = 0x4000;

const QString kPageSum = QStringLiteral("本页合计");

}  // namespace

TTableDraw::TTableDraw(TPrintPreview* preview, QPainter* canvas, ICellSet* cellset, int options)
    : m_preview(preview), m_canvas(canvas), m_cellset(cellset), m_options(options)
{
}

int TTableDraw::mm(int value) const { return m_preview->MMToUnits(value); }

// Measured with the canvas's device, so the width is in its resolution, and rounded up so the text
// is not a fraction too wide for its column.
int TTableDraw::textWidth(const QString& text)
{
    const QFontMetricsF fm(m_canvas->font(), m_canvas->device());
    return int(std::ceil(fm.horizontalAdvance(text)));
}

// Measures without drawing. The width is at least 1, so a column squeezed to nothing still gives a
// usable rectangle.
int TTableDraw::textHeight(const QString& text, int width, int format)
{
    QRect r(0, 0, std::max(width, 1), 1);
    return m_preview->DrawTextUnits(m_canvas, text, r, format | DT_CALCRECT);
}

QString TTableDraw::CellText(const Variant& value, quint32 flags)
{
    // Number is tested before money, and money before withheld. A value that is not numeric is
    // printed as plain text instead of being forced into a number format.
    if (flags & kNumber) {
        if (!value.isNumeric()) return VarToStr(value);
        // Either bit makes it a percentage of the stored fraction: 0.1234567 becomes 1234.567,
        // rounds to 1235 and gives 12.35.
        if (flags & (4 | 8)) {
            // Halves away from zero, on the percentage with two decimals.
            const double percent = std::round(value.toDouble() * 100 * 100) / 100;
            return Format(QStringLiteral("%f%%"), {Variant(percent)});
        }
        return FormatCurr(QStringLiteral(",0.########"), value.toCurrency());
    }
    if (flags & kMoney) {
        if (!value.isNumeric()) return VarToStr(value);
        return FormatFloat(QStringLiteral(",0.00"), value.toDouble());
    }
    // Stars appear only when the value comes as empty text; any other value is shown as it is.
    if (flags & kWithheld) {
        const QString text = VarToStr(value);
        return text.isEmpty() ? QStringLiteral("***") : text;
    }
    return VarToStr(value);
}

// Multi-line wins over any alignment, then an explicit right, centre or left; without one, numbers
// and money stand right and the rest left. The three numeric formats differ only in their lowest
// two bits, 2 for right, 1 for centre, 0 for left, which Draw reads for the header.
int TTableDraw::CellFormat(quint32 flags)
{
    if (flags & kMultiLine) return DT_WORDBREAK;
    if (flags & kRight) return 0x8026;
    if (flags & kCentre) return 0x8025;
    if ((flags & kLeft) || !(flags & (kNumber | kMoney))) return 0x8024;
    return 0x8026;
}

// Works out everything Draw needs. The incoming rectangle gives the limits; Bottom is then pulled
// to where the table really ends.
void TTableDraw::Prepare(const QRect& rect, int firstRow)
{
    const QFontMetricsF fm(m_canvas->font(), m_canvas->device());
    LineHeight = std::max(1, int(std::ceil(fm.height())));
    SerialColumn = m_options & TABLE_SERIAL;
    PageSum = m_options & TABLE_PAGE_SUM;
    GridLines = m_options & TABLE_GRID;
    Left = rect.left();
    Top = rect.top();
    Right = rect.right();
    Bottom = rect.bottom();
    FirstRow = firstRow;
    RowsPlaced = 0;
    const int W = Right - Left;
    const int H = Bottom - Top;

    ComPtr<IColumnsAble> columns = m_cellset->GetColumnsAble();
    ComPtr<IInterfaceList> items = m_cellset->GetItems();
    ComPtr<ICellsetFunc> func = m_cellset->GetCellsetFunc();
    const int rowCount = items ? items->Count() : 0;
    const int visible = columns ? columns->GetVisibleCount() : 0;

    // Columns and their natural widths.
    ColumnCount = visible + (SerialColumn ? 1 : 0);
    NaturalWidths.clear();
    ColumnFlags.clear();
    if (SerialColumn) {
        // Wide enough for the heading and for the highest serial number of the whole cellset, not
        // just of this page.
        NaturalWidths << std::max(textWidth(QStringLiteral("序号1")), textWidth(QString::number(rowCount)));
        ColumnFlags << kNumber;
    }
    const QFont font(m_canvas->font(), m_canvas->device());
    for (int c = 0; c < visible; ++c) {
        NaturalWidths << (func ? func->CalcColumnWidthMultiLine(font, c) : 0);
        // Read from the cellset's first row, not from FirstRow, so which columns keep their width
        // does not change from page to page.
        ColumnFlags << (rowCount > 0 ? m_cellset->GetCellFlags(c, 0) : 0u);
    }

    // Fitted to the width: stretched when there is room; when there is not,
    // the columns that keep their width keep it while they leave room.
    qint64 S = 0;
    for (int w : NaturalWidths) S += w;
    ColumnWidths.clear();
    const float ratio = S > 0 ? float(W) / float(S) : 0.f;
    qint64 K = 0;
    for (int i = 0; i < ColumnCount; ++i)
        if (ColumnFlags[i] & kKeepWidth) K += NaturalWidths[i];
    // Applies only when the columns are too wide together and the keepers alone leave room. With W
    // 1000 and widths 300 (kept), 900 and 300, S is 1500 and K 300, so rest is 700 / 1200 and the
    // others become 525 and 175. In other cases all columns share one ratio, keepers included.
    const bool keep = W < S && K < W;
    const float rest = keep && S > K ? float(W - K) / float(S - K) : ratio;
    for (int i = 0; i < ColumnCount; ++i) {
        if (keep && (ColumnFlags[i] & kKeepWidth))
            ColumnWidths << NaturalWidths[i];
        else
            ColumnWidths << RoundHalfEven(double(float(NaturalWidths[i]) * (keep ? rest : ratio)));
    }

    // Rows.
    RowHeights.clear();
    int header = LineHeight;
    for (int c = 0; c < visible; ++c) {
        const int col = c + (SerialColumn ? 1 : 0);
        header = std::max(header, textHeight(columns->GetColumnCaption(c), ColumnWidths[col], DT_WORDBREAK));
    }
    // One millimetre above and one below, the inset Draw takes off every cell; rows and sum row
    // add the same.
    header += mm(2);
    RowHeights << header;
    const int sumHeight =
        std::max(int(std::ceil(fm.height())),
                 textHeight(kPageSum, ColumnWidths.value(0), DT_WORDBREAK)) + mm(2);
    // The sum row's height is set aside before any row is placed, so rows cannot use up its space.
    int used = header + (PageSum ? sumHeight : 0);
    Bottom = Top + used;
    // Where a whole page could not hold a row under the header.
    QRect page;
    m_preview->GetMarginRect(page);
    const int pageRoom = page.height() - header - (PageSum ? sumHeight : 0);
    for (int row = FirstRow; row < rowCount && used <= H; ++row) {
        int height = LineHeight;
        for (int c = 0; c < visible; ++c) {
            const quint32 flags = m_cellset->GetCellFlags(c, row);
            // Other cells count as one line, which LineHeight already covers.
            if (!(flags & kMultiLine)) continue;
            Variant value;
            m_cellset->GetCellValue(c, row, value);
            height = std::max(height, textHeight(CellText(value, flags), ColumnWidths[c + (SerialColumn ? 1 : 0)],
                                                 DT_WORDBREAK));
        }
        height += mm(2);
        // An exact fit still counts: with 40 used, H 100 and rows of 30, two rows reach 100 and
        // the third is left for the next page. Rows are not split.
        if (used + height > H) {
            // A row no page can hold is placed alone and clipped to the
            // area, or the caller would ask for it on every new page.
            if (RowsPlaced == 0 && height > pageRoom) {
                const int room = std::max(0, H - used);
                RowHeights << room;
                used += room;
                Bottom = Top + used;
                ++RowsPlaced;
            }
            break;
        }
        used += height;
        RowHeights << height;
        Bottom = Top + used;
        ++RowsPlaced;
    }
    // Must stay the last entry, because Draw recognises the sum row by its position.
    if (PageSum) RowHeights << sumHeight;
}

// Lowers the font a point at a time until the text fits the cell, by height if it wraps and by
// width if not. At 5 points it draws without measuring again, and text starting at 5 or less is
// not shrunk. The original size is put back for the next cell.
void TTableDraw::drawShrunk(const QString& text, const QRect& cell, int format)
{
    const int points = m_preview->CanvasFontPoints(m_canvas);
    const bool bold = m_canvas->font().bold();
    int size = points;
    QRect work = cell;
    while (size > 5) {
        QRect measured = work;
        if (format & DT_WORDBREAK) {
            m_preview->DrawTextUnits(m_canvas, text, measured, DT_CALCRECT | DT_WORDBREAK);
            if (measured.bottom() <= cell.bottom()) break;
        } else {
            m_preview->DrawTextUnits(m_canvas, text, measured, DT_CALCRECT | DT_SINGLELINE);
            if (measured.right() <= cell.right()) break;
        }
        work = measured;
        m_preview->SetCanvasFont(m_canvas, --size, bold);
    }
    QRect r = cell;
    m_preview->DrawTextUnits(m_canvas, text, r, format);
    m_preview->SetCanvasFont(m_canvas, points, bold);
}

// Row 0 is the header, the last row is the sum if PageSum is set, and row r in between shows
// cellset row FirstRow + r - 1.
void TTableDraw::Draw()
{
    ComPtr<IColumnsAble> columns = m_cellset->GetColumnsAble();
    ComPtr<ICellsetFunc> func = m_cellset->GetCellsetFunc();
    const int points = m_preview->CanvasFontPoints(m_canvas);
    const int serial = SerialColumn ? 1 : 0;
    const int lastRow = int(RowHeights.size()) - 1;
    int y = Top;
    for (int r = 0; r <= lastRow; ++r) {
        const bool headerRow = r == 0;
        const bool sumRow = PageSum && r == lastRow;
        m_preview->SetCanvasFont(m_canvas, points, headerRow || sumRow);
        bool countShown = false;
        int x = Left;
        for (int c = 0; c < ColumnCount; ++c) {
            QRect cell(QPoint(x, y), QPoint(x + ColumnWidths[c], y + RowHeights[r]));
            x += ColumnWidths[c];
            cell.adjust(mm(1), mm(1), -mm(1), -mm(1));
            // The serial column takes the first place and comes out as -1; cellset columns count
            // from 0 behind it.
            const int col = c - serial;
            if (headerRow) {
                QRect rc = cell;
                if (col < 0)
                    m_preview->DrawTextUnits(m_canvas, QStringLiteral("序号"), rc, 21);
                else {
                    // An amount's caption stands right, over its figures.
                    const quint32 flags =
                        func && RowsPlaced > 0 ? func->GetCellInteger(QPoint(col, FirstRow)) : 0u;
                    // Only the alignment is taken from the cell's format, since captions wrap.
                    const int align = (CellFormat(flags) & 0x3) == DT_RIGHT ? DT_RIGHT : 0;
                    m_preview->DrawTextUnits(m_canvas, columns->GetColumnCaption(col), rc, DT_WORDBREAK | align);
                }
            } else if (sumRow) {
                QRect rc = cell;
                // The first column always holds the label, so a sum belonging to it is not shown.
                if (c == 0) {
                    m_preview->DrawTextUnits(m_canvas, kPageSum, rc, DT_WORDBREAK);
                    continue;
                }
                // A page without rows has no first row to read the flags of.
                const quint32 flags =
                    col >= 0 && func && RowsPlaced > 0 ? func->GetCellInteger(QPoint(col, FirstRow)) : 0u;
                if (flags & kSummed) {
                    Variant sum;
                    // Both ends are included: FirstRow 10 with 5 rows placed sums rows 10 to 14.
                    func->SumSelection(QRect(QPoint(col, FirstRow), QPoint(col, FirstRow + RowsPlaced - 1)), sum);
                    drawShrunk(CellText(sum, flags), cell, CellFormat(flags));
                } else if (!(flags & kSummed) && !countShown) {
                    // The row count goes into the first column without a sum, once per page.
                    countShown = true;
                    m_preview->DrawTextUnits(m_canvas, Format(QStringLiteral("%d 行"), {Variant(RowsPlaced)}), rc, 37);
                }
            } else {
                const int row = FirstRow + r - 1;
                QRect rc = cell;
                if (col < 0) {
                    // Counts through the whole cellset, so a page with FirstRow 20 starts at 21.
                    m_preview->DrawTextUnits(m_canvas, QString::number(row + 1), rc, 37);
                    continue;
                }
                Variant value;
                m_cellset->GetCellValue(col, row, value);
                const quint32 flags = m_cellset->GetCellFlags(col, row);
                const QString text = CellText(value, flags);
                // A figure or date cut off at the cell's edge could be misread, so these shrink to
                // fit; other text keeps its size.
                if (flags & (kDate | kNumber | kMoney))
                    drawShrunk(text, cell, CellFormat(flags));
                else
                    m_preview->DrawTextUnits(m_canvas, text, rc, CellFormat(flags));
            }
        }
        y += RowHeights[r];
    }
    m_preview->SetCanvasFont(m_canvas, points, false);

    if (!GridLines) return;
    int x = Left;
    for (int c = 0; c < ColumnCount; ++c) {
        m_canvas->drawLine(x, Top, x, Bottom);
        x += ColumnWidths[c];
    }
    // Drawn at the area's edge rather than at the running x, because the rounded column widths
    // need not add up to exactly W.
    m_canvas->drawLine(Right, Top, Right, Bottom);
    y = Top;
    for (int h : RowHeights) {
        m_canvas->drawLine(Left, y, Right, y);
        y += h;
    }
    // Bottom equals Top plus all row heights, so this closes the grid under the last row.
    m_canvas->drawLine(Left, Bottom, Right, Bottom);
}
