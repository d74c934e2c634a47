#pragma once

#include <QList>
#include <QString>

// One column of a column set, one record per source column. The order of a
// TCellColumns array is the display order (the n-th visible record is
// display column n); SourceIndex stays with its record when records move.
struct TCellColumn {
    QString SourceCaption;   // the caption the list's source gives the column
    QString DisplayCaption;  // the caption the user gave it; empty when none
    int SourceIndex = 0;
    bool Visible = true;

    friend bool operator==(const TCellColumn&, const TCellColumn&) = default;
};
using TCellColumns = QList<TCellColumn>;

// Exchanges two records; out-of-range indices change nothing.
void SwapCellColumns(TCellColumns& columns, int a, int b);
TCellColumns CopyCellColumns(const TCellColumns& columns);
QList<int> CopyIntegerArray(const QList<int>& values);
