#pragma once

// The print preview's document as the printable objects see it: a printer
// that collects pages, and the drawing surface of the current page, addressed
// in millimetres. The preview implements both.

#include <QRect>
#include <QRectF>
#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "interfaces/ListInterfaces.h"

class QPainter;
class QWidget;

// Text-drawing format bits of DrawText (the Windows values, passed through).
inline constexpr int DT_LEFT = 0x0;
inline constexpr int DT_TOP = 0x0;
inline constexpr int DT_CENTER = 0x1;
inline constexpr int DT_RIGHT = 0x2;
inline constexpr int DT_VCENTER = 0x4;
inline constexpr int DT_BOTTOM = 0x8;
inline constexpr int DT_WORDBREAK = 0x10;
inline constexpr int DT_SINGLELINE = 0x20;
inline constexpr int DT_CALCRECT = 0x400;
inline constexpr int DT_END_ELLIPSIS = 0x8000;

// Table options of DrawTable: a serial-number column, a sum row per page,
// grid lines (either bit); the plain table the lists print.
inline constexpr int TABLE_SERIAL = 0x1;
inline constexpr int TABLE_PAGE_SUM = 0x10;
inline constexpr int TABLE_GRID = 0x3000;
inline constexpr int TABLE_PLAIN = 0x3101;

// Rectangles in millimetres are measured from the paper's top-left corner
// and hold whole millimetres; rectangles in page units have their right
// and bottom edges on right() and bottom() (build them from two corners).
struct IPagePaper : IInterface {
    ZELVO_INTERFACE(IInterface, "{3E0B8C52-7D41-4F7A-9B61-2C5D8E0A4F13}");
    virtual void GetMarginRectMM(QRectF& rect) = 0;
    virtual void GetMarginRect(QRect& rect) = 0;
    virtual QPainter* GetCanvas() = 0;
    // Pages finished so far: 0 while the first page is drawn.
    virtual int GetTotalPages() = 0;
    virtual int MMToUnits(int mm) = 0;
    virtual void RectMMToUnits(const QRectF& mm, QRect& units) = 0;
    virtual int UnitsToMM(int units) = 0;
    virtual void RectUnitsToMM(const QRect& units, QRectF& mm) = 0;
    virtual int MMToUnitsF(double mm) = 0;
    virtual void SetBaseFontSize(int points) = 0;
    virtual int GetBaseFontSize() = 0;
    // 1 the title font (18 points, bold), 2 the body font (the base size),
    // 4 the bold body font; see the preview for the rest.
    virtual void SetTextStyle(int style) = 0;
    // Draws the visible columns from row rows.top() down as far as area
    // allows, under a header row. On return area's bottom is the table's
    // bottom and rows.bottom() the last row drawn (below top when none fit).
    virtual void DrawTable(ICellSet* cellset, QRectF& area, int options, QRect& rows) = 0;
    // With DT_CALCRECT only measures and writes the measured rectangle back.
    virtual void DrawText(const QString& text, QRectF& rect, int format) = 0;
    virtual void DrawStyledText(const QString& text, QRectF& rect, int format, int style) = 0;
    // Pieces left to right; each flag holds the piece's style and where it starts.
    virtual void DrawTabbedLine(const QRectF& rect, const QStringList& pieces, const QList<int>& flags) = 0;
    // The text on its own background box, aligned in the rectangle.
    virtual void DrawTextInRect(const QString& text, QRectF& rect, int format) = 0;
    virtual double TextHeightMM(const QString& text) = 0;
    virtual double TextWidthMM(const QString& text) = 0;
    // The height of the whole list as a table of one-line rows.
    virtual double TableHeightMM(ICellSet* cellset) = 0;
};

struct IPrinter : IInterface {
    ZELVO_INTERFACE(IInterface, "{9A7F2D14-6B3C-4E85-A0D9-5F1E7C3B8264}");
    virtual void SetPageSetup(const TPageSetupRecord& setup) = 0;
    virtual int CmToUnits(float cm) = 0;
    virtual float UnitsToCm(int units) = 0;
    virtual int MMToUnits(int mm) = 0;
    virtual void RectMMToUnits(const QRectF& mm, QRect& units) = 0;
    virtual int UnitsToMM(int units) = 0;
    virtual void RectUnitsToMM(const QRect& units, QRectF& mm) = 0;
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    // Finishes the current page (it then counts) and starts the next.
    virtual void NewPage() = 0;
    virtual void GetPagePaper(ComPtr<IPagePaper>& paper) = 0;
    // Pages finished so far: 0 while the first page is drawn.
    virtual int GetTotalPages() = 0;
    virtual void DoPrintSummary(int value) = 0;
};

// A printable object with print-layer settings the preview shows.
struct IPrintAble2 : IPrintAble {
    ZELVO_INTERFACE(IPrintAble, "{C54A1E07-3D92-4B6F-8E21-7A0F9B5D3C48}");
    virtual bool GetPrintLayer(ComPtr<ISynchronizationAble>& layer) = 0;
    // Kept by the printable object; the preview only hosts it.
    virtual QWidget* GetPrintLayerFrame() = 0;
    virtual int SavePrintLayer() = 0;
    virtual int PageSetup() = 0;
    virtual int AssignPageSettings(IPrinter* target) = 0;
};
