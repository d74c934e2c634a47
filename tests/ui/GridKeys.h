#pragma once

// A clerk's typing into a voucher's goods grid: a cell's text typed over what
// it held, and a ware's number typed into the ware cell and confirmed with
// Enter, which looks the ware up and moves on to the quantity.

#include <QTest>

#include <gtest/gtest.h>

#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"

inline void TypeIntoCell(TAdvDrawGrid* grid, int column, int row, const QString& text)
{
    ASSERT_TRUE(grid->SetCurrentCell(column, row));
    grid->ShowEditor();
    ASSERT_TRUE(grid->Editor());
    grid->Editor()->selectAll();
    QTest::keyClicks(grid->Editor(), text);
    grid->PostEditor();
}

inline void TypeWareNumber(TAdvDrawGrid* grid, int row, const QString& number)
{
    grid->setFocus();
    ASSERT_TRUE(grid->SetCurrentCell(1, row));
    grid->ShowEditor();
    ASSERT_TRUE(grid->Editor());
    QTest::keyClicks(grid->Editor(), number);
    QTest::keyClick(grid->Editor(), Qt::Key_Return);
}
