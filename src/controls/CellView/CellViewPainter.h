#pragma once

// How a cell of a list is painted: the row's selection shading, the sort
// column's shade, and each cell by its flags (text colours, alignment,
// percent bars, check boxes, red money, hot link and button cells). The cell
// view paints every cell through here; a grid over a cellset paints its cells
// with the same PaintCell so that both read the flags alike.

#include <QColor>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

#include "core/Variant.h"

class QFontMetrics;
class QPainter;
class TCellView;

// Display bits of the cell flags beyond the value kinds of core/CellValues.h.
namespace CellViewBits {
inline constexpr quint32 LinkCell = 0x00100000u;
inline constexpr quint32 ButtonCell = 0x00400000u;
inline constexpr quint32 WideColumn = 0x00080000u;
// The list's main text column (a record's name): it takes the room the
// other columns leave.
inline constexpr quint32 MainText = 0x00040000u;
inline constexpr quint32 LineFilters = 0x00200000u;
inline constexpr quint32 Centred = 0x00008000u;
inline constexpr quint32 RightAligned = 0x00000100u;
inline constexpr quint32 OliveText = 0x00000800u;
inline constexpr quint32 GreyText = 0x00000400u;
inline constexpr quint32 RedText = 0x00000200u;
inline constexpr quint32 PurpleText = 0x00000010u;
inline constexpr quint32 PercentBar = 0x00000008u;
}  // namespace CellViewBits

// The state of a hot cell under the pointer; cells that are neither link
// nor button cells are hsNone.
enum THotState : quint8 {
    hsNone,
    hsLinkIdle,
    hsLinkHover,
    hsLinkPressed,
    hsButtonIdle,
    hsButtonHover,
    hsButtonPressed,
};

// The colours the painting uses, as the list's look gives them.
namespace CellViewColours {
inline const QColor SelectedFrame(0x99, 0xDE, 0xFD);
inline const QColor SelectedTop(0xF6, 0xFB, 0xFD);
inline const QColor SelectedBottom(0xE7, 0xF5, 0xFD);
inline const QColor InactiveFrame(0xD9, 0xD9, 0xD9);
inline const QColor InactiveTop(0xFA, 0xFA, 0xFB);
inline const QColor InactiveBottom(0xF0, 0xF0, 0xF0);
inline const QColor SortColumn(0xF7, 0xF7, 0xF7);
inline const QColor BarBackTop(0xE0, 0xE0, 0xE0);
inline const QColor BarBackBottom(0xFA, 0xFA, 0xFA);
inline const QColor BarTop(0xDD, 0xEE, 0xFF);
inline const QColor BarBottom(0x5E, 0xAE, 0xFF);
inline const QColor Olive(0x80, 0x80, 0x00);
inline const QColor Purple(0xCC, 0x33, 0xFF);
}  // namespace CellViewColours

// The text colour of a cell before the money rule (money is always red).
QColor CellTextColour(quint32 flags, THotState state);
// Where a cell's text goes in its inset rectangle.
Qt::Alignment CellTextAlignment(quint32 flags);
// The rectangle a cell's text takes as PaintCell draws it (the hit area of
// a link cell's text).
QRect CellTextRect(const QFontMetrics& metrics, const QRect& cell, const QString& text, quint32 flags);
// Whether the text surely fits in `width` pixels in the painter's font, by
// a bound on its width taken without shaping it: false when the bound is
// over the width or the text holds a character the bound does not cover.
bool CellTextSurelyFits(const QPainter& painter, const QString& text, int width);
// One line of a cell's text in the rectangle by the alignment, cut short
// with an ellipsis when it is wider than the rectangle.
void DrawCellLine(QPainter& painter, const QRect& rect, Qt::Alignment align, const QString& text);
// The part of a button cell that reacts to the pointer.
QRect CellButtonRect(const QRect& cell);

// The background of a selected row: a frame of one pixel and a vertical
// gradient inside, blue in a focused list and grey otherwise.
void PaintSelectedRow(QPainter& painter, const QRect& row, bool focused);
// A percent bar over the rectangle, filled to round(value x 100) percent,
// with the text right-aligned over it.
void PaintPercentBar(QPainter& painter, const QRect& rect, double value, const QString& text);
// The two lists that paint cells: the cell view paints money red and link
// text by its hot state; the grid view keeps link text one dark blue (the
// state shows in the underline), paints money in its text colour (red only
// below zero) and makes bit 0x1 bold.
enum class TCellLook : quint8 { CellView, GridView };
inline const QColor GridLinkColour(0x1F, 0x3A, 0x87);

// One cell's content by its flags and hot state; the background is already
// filled. The painter's font is the list's font.
void PaintCell(QPainter& painter, const QRect& cell, THotState state, const Variant& value, quint32 flags,
               TCellLook look = TCellLook::CellView);

// The cell view's painting: every cell of a row through PaintCell over the
// row's shading. Rows beyond the set's rows paint nothing.
class TCellViewPainter : public QStyledItemDelegate {
public:
    explicit TCellViewPainter(TCellView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TCellView* m_view;
};
