#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "core/Variant.h"

// The comparison of one column filter.
enum TCellsetFilterKind : quint8 {
    fkEqual,         // 0
    fkGreater,       // 1
    fkLess,          // 2
    fkGreaterEqual,  // 3
    fkLessEqual,     // 4
    fkNotEqual,      // 5
    fkLike,          // 6  the cell's text contains Text (or its pinyin initials do)
    fkNotLike,       // 7
    fkIn,            // 8  the cell equals one of Items
    fkNotIn,         // 9
    fkInLike,        // 10 the cell's text contains one of Items
    fkNotInLike,     // 11
    fkBetween,       // 12 Low <= cell <= High
    fkNotBetween,    // 13
};

// One column filter, built by the cell view from what the user picks or
// types and applied by the cellset and folder filters.
struct TCellsetFilterData {
    int Column = 0;  // the column whose cell value and flags are tested
    TCellsetFilterKind Kind = fkEqual;
    // The operands are the texts Text, LowText and HighText, read by the
    // column's flags when the filter runs (TextToCellValue); otherwise the
    // values Value, Low and High. The like and list kinds always use Text
    // and Items.
    bool ByText = false;
    Variant RichValue;  // the cell's second value; not read by the test
    Variant Value;
    QString Text;
    quint32 CellFlags = 0;  // the flags of the cell the filter was built on
    QStringList Items;
    QString LowText;
    QString HighText;
    Variant Low;
    Variant High;
};

// Whether a cell value passes the filter under the column's flags. An
// unknown kind fails, and so does a test that raises.
bool MatchCellFilter(const Variant& value, quint32 flags, const TCellsetFilterData& filter);
