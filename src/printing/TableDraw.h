#pragma once

// One call of table printing: the rows of a cellset from FirstRow down as
// far as the rectangle allows, under a bold header row, with an optional
// serial-number column and a sum row for the page. Page units throughout.

#include <QList>
#include <QRect>

#include "core/ComObject.h"

class QPainter;
class TPrintPreview;
struct ICellSet;

class TTableDraw {
public:
    TTableDraw(TPrintPreview* preview, QPainter* canvas, ICellSet* cellset, int options);

    void Prepare(const QRect& rect, int firstRow);
    void Draw();

    // The cell's value as printed.
    static QString CellText(const class Variant& value, quint32 flags);
    // The DrawText format of a cell.
    static int CellFormat(quint32 flags);

    int LineHeight = 1;
    bool SerialColumn = false, PageSum = false, GridLines = false;
    int ColumnCount = 0;
    QList<int> NaturalWidths;
    QList<quint32> ColumnFlags;
    int FirstRow = 0;
    int RowsPlaced = 0;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QList<int> ColumnWidths;
    QList<int> RowHeights;

private:
    int textHeight(const QString& text, int width, int format);
    int textWidth(const QString& text);
    void drawShrunk(const QString& text, const QRect& cell, int format);
    int mm(int value) const;

    TPrintPreview* m_preview;
    QPainter* m_canvas;
    ICellSet* m_cellset;
    int m_options;
};
