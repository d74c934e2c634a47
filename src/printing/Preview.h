#pragma once

// TPrintPreview: the control that records a printed document page by page
// and shows it. Printable objects see it as IPrinter and IPagePaper and
// address the page in millimetres; the pages are pictures in page units
// (Units, tenths of a millimetre by default) kept in the page cache, shown
// at any zoom and printed on the printer later. With DirectPrint the same
// calls draw straight onto the printer and nothing is kept.

#include <functional>
#include <memory>
#include <optional>

#include <QPicture>
#include <QPointer>
#include <QScrollArea>

#include "core/ComObject.h"
#include "interfaces/PrintInterfaces.h"
#include "printing/MetafileList.h"
#include "printing/PaperPreview.h"
#include "printing/PaperTable.h"

class QPrinter;
class TThumbnailPreview;

enum TPrinterOrientation { poPortrait, poLandscape };
enum TPreviewState { psIdle, psComposing, psPrinting };
enum TZoomState { zsZoomOther, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };
enum TGrayscaleOption { gsPreview = 1, gsPrint = 2 };

// One paper size a printer offers, in thousandths of a millimetre.
struct TPrinterForm {
    QString Name;
    int Width = 0;
    int Height = 0;
};

// The printer's paper settings as the preview writes and reads them.
struct TDeviceMode {
    static constexpr quint32 DM_ORIENTATION = 0x1;
    static constexpr quint32 DM_PAPERSIZE = 0x2;
    static constexpr quint32 DM_PAPERLENGTH = 0x4;
    static constexpr quint32 DM_PAPERWIDTH = 0x8;
    static constexpr quint32 DM_FORMNAME = 0x10000;
    quint32 Fields = 0;
    int Orientation = 1;  // 1 portrait, 2 landscape
    int PaperSize = 0;    // paper code; 256 a size of the user's
    int PaperLength = 0;  // tenths of a millimetre, portrait terms
    int PaperWidth = 0;
    QString FormName;
};

class TPrintPreview : public QScrollArea, public Implements<TComponentObject, IPrinter, IPagePaper> {
public:
    explicit TPrintPreview(QWidget* parent = nullptr);
    ~TPrintPreview() override;
    ZELVO_CLASS(TPrintPreview)

    // --- paper and units ---------------------------------------------------
    TUnits Units() const { return m_units; }
    void SetUnits(TUnits units);
    TPaperType PaperType() const { return m_paperType; }
    void SetPaperType(TPaperType type);
    TPrinterOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TPrinterOrientation orientation);
    int PaperWidth() const { return m_paperWidth; }
    int PaperHeight() const { return m_paperHeight; }
    void SetPaperWidth(int width);
    void SetPaperHeight(int height);
    void SetPaperSizeMM(int widthMM, int heightMM);
    // Used when the printer's settings are read back; accepted while printing.
    void SetPaperSizeOrientation(int width, int height, TPrinterOrientation orientation);
    QSize PaperPixels() const { return m_paperPixels; }

    int MarginLeft = 15, MarginTop = 15, MarginRight = 15, MarginBottom = 15;
    QString PrintJobTitle;
    bool DirectPrint = false;
    bool UsePrinterOptions = false;
    // Direct documents between these two go to the printer as one job, one
    // document after the other (a file printer would otherwise keep only the
    // last of them).
    void BeginPrintJob();
    void EndPrintJob();
    int CacheSize() const { return m_pages.CacheSize(); }
    void SetCacheSize(int size) { m_pages.SetCacheSize(size); }

    // The preview's unit conversion at the screen's resolution.
    static int ConvertUnits(int value, TUnits from, TUnits to);

    // --- the document ---------------------------------------------------------
    TPreviewState State() const { return m_state; }
    bool Cancelled() const { return m_cancelled; }
    int PageCount() const { return m_pages.Count(); }
    // Page pageNo (from 1), or none outside 1..PageCount; a use of the page.
    std::optional<QPicture> GetPage(int pageNo);
    void ClearPages();
    bool RemovePage(int pageNo);
    bool MovePage(int fromNo, int toNo);
    void CancelDoc();
    TMetafileList& Pages() { return m_pages; }

    std::function<void()> OnBeginDoc, OnNewPage, OnEndPage, OnEndDoc, OnAbort, OnStateChange, OnPaperChange;
    std::function<void(int)> OnPrintSummaryEvent;

    // --- IPrinter ------------------------------------------------------------
    void SetPageSetup(const TPageSetupRecord& setup) override;
    int CmToUnits(float cm) override;
    float UnitsToCm(int units) override;
    int MMToUnits(int mm) override;
    void RectMMToUnits(const QRectF& mm, QRect& units) override;
    int UnitsToMM(int units) override;
    void RectUnitsToMM(const QRect& units, QRectF& mm) override;
    void BeginDoc() override;
    void EndDoc() override;
    void NewPage() override;
    void GetPagePaper(ComPtr<IPagePaper>& paper) override;
    int GetTotalPages() override;
    void DoPrintSummary(int value) override;

    // --- IPagePaper (drawing in millimetres) -----------------------------------
    void GetMarginRectMM(QRectF& rect) override;
    void GetMarginRect(QRect& rect) override;
    QPainter* GetCanvas() override;
    int MMToUnitsF(double mm) override;
    void SetBaseFontSize(int points) override { m_baseFontSize = points; }
    int GetBaseFontSize() override { return m_baseFontSize; }
    void SetTextStyle(int style) override;
    void DrawTable(ICellSet* cellset, QRectF& area, int options, QRect& rows) override;
    void DrawText(const QString& text, QRectF& rect, int format) override;
    void DrawStyledText(const QString& text, QRectF& rect, int format, int style) override;
    void DrawTabbedLine(const QRectF& rect, const QStringList& pieces, const QList<int>& flags) override;
    void DrawTextInRect(const QString& text, QRectF& rect, int format) override;
    double TextHeightMM(const QString& text) override;
    double TextWidthMM(const QString& text) override;
    double TableHeightMM(ICellSet* cellset) override;

    // DrawText in page units: draws (or with DT_CALCRECT measures into rect)
    // and answers the text's height.
    int DrawTextUnits(QPainter* canvas, const QString& text, QRect& rect, int format);
    // The canvas font's size in points, and setting it (page fonts keep
    // their point size in any unit).
    int CanvasFontPoints(QPainter* canvas) const;
    void SetCanvasFont(QPainter* canvas, int points, bool bold) const;

    // --- the printer -------------------------------------------------------------
    QPrinter& Printer();
    // At least one printer, or a PDF file to print to.
    bool PrinterInstalled();
    void SetPrinterOptions();
    void GetPrinterOptions();
    // The device mode last written to the printer.
    const TDeviceMode& DeviceMode() const { return m_lastWritten; }
    // The forms the printer offers; a stand-in list replaces the printer's.
    QList<TPrinterForm> PrinterForms();
    void SetPrinterForms(std::optional<QList<TPrinterForm>> forms) { m_forms = std::move(forms); }
    QString FormName();
    void Print();
    void PrintPages(int fromPage, int toPage);
    void PrintPageList(const TIntegerList& pages);
    // 0 when the user confirmed and the choices were applied, 1 when cancelled.
    int ShowPageSetup();

    unsigned Grayscale = 0;  // gsPreview, gsPrint
    int GrayBrightness = 0;
    int GrayContrast = 0;
    std::function<void()> OnBeforePrint, OnAfterPrint;
    std::function<void(int page, int percent, bool& abort)> OnPrintProgress;
    std::function<void(int page, QPainter& canvas, const QRect& rect)> OnPrintBackground, OnPrintAnnotation;

    // --- the view ------------------------------------------------------------------
    int CurrentPage() const { return m_currentPage; }
    void SetCurrentPage(int pageNo);
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    TZoomState ZoomState() const { return m_zoomState; }
    void SetZoomState(TZoomState state);
    int ZoomMin() const { return m_zoomMin; }
    int ZoomMax() const { return m_zoomMax; }
    void SetZoomMin(int value);
    void SetZoomMax(int value);
    int ZoomStep = 10;
    bool ZoomSavePos = true;
    bool ShowPrintableArea = false;
    QColor PrintableAreaColor = Qt::lightGray;
    TPaperPreviewOptions& PaperView() { return m_paperView; }
    // Zooms so that the rectangle (paper pixels at 100 percent) fills the view.
    void ZoomToRect(const QRect& rect);
    TPaperPreview* Paper() const { return m_paper; }
    // The part of the page in view, in paper pixels at the current zoom.
    QRect VisiblePaperRect() const;
    void ScrollPaperBy(int dx, int dy);
    void ScrollPaperTo(int x, int y);
    bool CanScroll() const;

    // Draws a page picture into a rectangle of any device; grey when asked.
    void PaintPage(int pageNo, QPainter& canvas, bool gray, const QRect& rect);
    static void DrawPicture(QPainter& canvas, const QPicture& picture, const QRectF& rect);
    // Grey levels from brightness and contrast (-100..100); pixels of the
    // transparent colour stay as they are.
    static void ConvertToGray(QImage& image, int brightness, int contrast, std::optional<QRgb> transparent = {});

    std::function<void()> OnChange, OnZoomChange, OnDblClick;
    std::function<void(int page, QPainter& canvas, const QRect& rect)> OnAnnotation, OnBackground;
    bool Annotation = false, Background = false;

    void AddThumbnailView(TThumbnailPreview* view);
    void RemoveThumbnailView(TThumbnailPreview* view);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TTableDraw;
    void setState(TPreviewState state);
    void setPaperSize(int width, int height);
    void applyPaperChange();
    void updatePaperPixels();
    void openPageMetafile();
    void closePageMetafile();
    void preparePageCanvas(QPainter* canvas);
    void openPrinterCanvas();
    void closePrinterCanvas();
    QPainter* measureCanvas();
    void pagesChanged(int first, int last);
    void pageChanged(int index);

    TDeviceMode readDeviceMode();
    void writeDeviceMode(const TDeviceMode& mode);
    bool startPrinterJob(QPainter& painter);
    void finishPrinterJob(QPainter& painter, bool succeeded);
    void reportPrintProgress(int page, int done, int total);
    void printPageOn(int page, QPainter& painter, const QRect& rect);
    void printRun(const TIntegerList& pages);
    int printerResolution();

    QSize paperBoxSize(TZoomState state, int aw, int ah) const;
    void layOutPaper(std::optional<QPoint> scrollTo = {});
    void paintSheet(QPainter& painter, const QRect& paperRect);
    void updateThumbnailViews(int first, int last);
    void rebuildThumbnailViews();
    void repaintThumbnailViews();
    void wheelStep(bool awayFromUser, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

    // Paper and document.
    TUnits m_units = mmLoMetric;
    TPaperType m_paperType = pA4;
    TPrinterOrientation m_orientation = poPortrait;
    int m_paperWidth = 2100;
    int m_paperHeight = 2970;
    QSize m_paperPixels;
    int m_baseFontSize = 0;
    TPreviewState m_state = psIdle;
    bool m_direct = false;
    bool m_cancelled = false;
    int m_pagesPrinted = 0;
    TMetafileList m_pages;
    std::unique_ptr<QPicture> m_pagePicture;  // the open page while composing
    std::unique_ptr<QPainter> m_canvas;       // its canvas, or the printer's in a direct document
    bool m_inJob = false;
    std::unique_ptr<QPainter> m_jobCanvas;    // the job's printer canvas between its documents
    std::unique_ptr<QPicture> m_measurePicture;
    std::unique_ptr<QPainter> m_measureCanvas;

    // Printer.
    std::unique_ptr<QPrinter> m_printer;
    std::optional<QList<TPrinterForm>> m_forms;
    QString m_formName, m_rotatedFormName;
    QPainter* m_printPainter = nullptr;  // the painter of a running print job
    TDeviceMode m_lastWritten;

    // View.
    TPaperPreview* m_paper = nullptr;
    QWidget* m_sheetHolder = nullptr;
    TPaperPreviewOptions m_paperView;
    int m_currentPage = 0;
    int m_zoom = 100;
    int m_zoomMin = 10;
    int m_zoomMax = 500;
    TZoomState m_zoomState = zsZoomToFit;
    int m_lastZoom = 0;
    bool m_dragging = false;
    QPoint m_lastMouse;
    int m_wheelAccumulator = 0;
    bool m_layingOut = false;
    QList<QPointer<TThumbnailPreview>> m_thumbnails;
};
