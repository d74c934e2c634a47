#pragma once

// Painting the data cells of an editing grid by their kind: texts, numbers,
// money, check boxes; money optionally the way accounting forms print it,
// one digit per ruled cell with the decimal and thousands rules coloured.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "core/Variant.h"

class QFontMetrics;
class QPainter;

// Display bits of the cell flags read by the painter.
namespace GridCellFlags {
inline constexpr quint32 RuledMoney = 0x00000002u;       // money as ruled digit cells
inline constexpr quint32 CheckCaption = 0x00020000u;     // a check box with a caption
inline constexpr quint32 MarkHighlight = 0x00000020u;    // a wavy underline in the highlight colour
inline constexpr quint32 MarkAttention = 0x00000040u;    // a wavy underline, red in number cells
}  // namespace GridCellFlags

// How ruled money cells look.
struct TCurrencyViewOption {
    TCurrencyViewOption();

    int Decimals = 2;       // digit cells after the decimal rule
    int RuleWidth = 1;      // pen width of the rules, pixels
    int CellCount = 10;     // digit cells across the money cell
    bool ColorNegative = false;
    QColor NegativeColor;   // background of a negative amount when ColorNegative
    QColor BackColor;       // background otherwise (the window colour)
    QColor DecimalRuleColor;
    QColor ThousandRuleColor;  // every third rule left of the decimal rule
    QColor RuleColor;
    bool Reserved = false;  // not read by the painter
    QFont Font;
    bool BlankZero = false;  // an amount of 0 shows only the empty cells
    bool ShowSign = true;    // false: the absolute value of a negative amount
    QString Symbol;          // a currency symbol in a cell of its own
    quint8 VAlignment = 1;   // 0 top, 1 centred, 2 bottom
    bool SymbolInFirstCell = false;
};

// Paints the amount into rect as ruled digit cells. Brush, pen and font of
// the canvas are as they were afterwards.
void DrawRuledMoneyCell(QPainter& canvas, const QRect& rect, const TCurrencyViewOption& options, double amount);

// Paints one data cell of a row set by its flags. caption: the row's caption
// of the cell (beside a check box with a caption). The options are those of
// the grid: ruled money cells set their font and blank-zero flag.
void DrawRowsetCell(QPainter& canvas, const QRect& rect, const Variant& value, quint32 flags, const QString& caption,
                    TCurrencyViewOption& options);

// The width a data cell needs for DrawRowsetCell to show it whole, the
// cell's margins included: the text at fm, or every digit cell of a ruled
// money cell at least a digit wide.
int RowsetCellWidth(const QFontMetrics& fm, const Variant& value, quint32 flags, const TCurrencyViewOption& options);

// The state a check-box cell shows.
enum class TCheckBoxState { Unchecked, Checked, GreyedChecked };
TCheckBoxState CheckBoxStateOf(const Variant& value, bool withCaption);
