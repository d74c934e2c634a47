/*
 * Swaps records in place and returns implicitly shared list copies.
 */
#include "core/CellColumn.h"

void SwapCellColumns(TCellColumns& columns, int a, int b)
{
    // QList::swapItemsAt requires both indices to be in range.
    if (a < 0 || b < 0 || a >= columns.size() || b >= columns.size()) return;
    columns.swapItemsAt(a, b);
}

TCellColumns CopyCellColumns(const TCellColumns& columns) { return columns; }

QList<int> CopyIntegerArray(const QList<int>& values) { return values; }
