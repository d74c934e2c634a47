/*
 * Composes a document page by page, either into memory for viewing or straight onto the printer,
 * through one set of calls. BeginDoc opens the first page, NewPage closes one and opens the next,
 * and EndDoc closes the last. A composed page is a QPicture drawn in m_units that joins m_pages
 * when it closes; a direct page is drawn in the same units through a painter scaled to the
 * printer. m_state decides which calls take effect, and paper type, size and orientation are
 * changed together so that they agree.
 */
#include "printing/Preview.h"

#include <QPainter>
#include <QPrinter>

#include "core/Errors.h"
#include "platform/UiSetup.h"
#include "printing/ThumbnailPreview.h"

namespace {

const QString kNoMemoryText = QStringLiteral("There is not enough memory to create a new page");

// Page units per inch; pixels are the screen's.
int unitsPerInch(TUnits units) { return UnitsPerInch(units, ScreenPixelsPerInch()); }

}  // namespace

TPrintPreview::TPrintPreview(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setFocusPolicy(Qt::StrongFocus);
    setWidgetResizable(false);
    m_sheetHolder = new QWidget;
    m_sheetHolder->setObjectName(QStringLiteral("PreviewSheetHolder"));
    m_paper = new TPaperPreview(m_sheetHolder);
    m_paper->hide();
    m_paper->setBackgroundRole(QPalette::Dark);
    m_paper->installEventFilter(this);
    m_paper->OnPaint = [this](QPainter& canvas, const QRect& rect) { paintSheet(canvas, rect); };
    setWidget(m_sheetHolder);
    setBackgroundRole(QPalette::Dark);
    m_paper->ApplyOptions(m_paperView);
    m_pages.OnChange = [this](int first, int last) { pagesChanged(first, last); };
    m_pages.OnItemChange = [this](int index) { pageChanged(index); };
    updatePaperPixels();
}

TPrintPreview::~TPrintPreview()
{
    // A painter kept for a print job is ended first, while the printer is still there to finish
    // it.
    EndPrintJob();
    // The list's callbacks capture this object, so they are cut before the members they would use
    // are torn down.
    m_pages.OnChange = nullptr;
    m_pages.OnItemChange = nullptr;
    for (const auto& view : std::as_const(m_thumbnails))
        if (view) RemoveThumbnailView(view);
    // A painter has to go before the picture it paints on, so both are released here and not left
    // to member order.
    m_canvas.reset();
    m_measureCanvas.reset();
}

int TPrintPreview::ConvertUnits(int value, TUnits from, TUnits to)
{
    return PreviewConvertUnits(value, from, to, ScreenPixelsPerInch());
}

void TPrintPreview::setState(TPreviewState state)
{
    if (m_state == state) return;
    m_state = state;
    if (OnStateChange) OnStateChange();
}

// --- paper -----------------------------------------------------------------------------

void TPrintPreview::SetPaperType(TPaperType type)
{
    // Paper changes are ignored while a document is composed or printed, since its open page was
    // set up for the old size.
    if (type == m_paperType || m_state != psIdle) return;
    m_paperType = type;
    // Choosing pCustom only changes the type: the present width and height stay until a size is
    // set.
    if (type == pCustom) return;
    const QSize size = PaperSizeIn(type, m_units);
    m_paperWidth = m_orientation == poLandscape ? size.height() : size.width();
    m_paperHeight = m_orientation == poLandscape ? size.width() : size.height();
    applyPaperChange();
}

void TPrintPreview::SetOrientation(TPrinterOrientation orientation)
{
    if (orientation == m_orientation || m_state != psIdle) return;
    m_orientation = orientation;
    // The type is kept, because the table knows papers in portrait order and turning the sheet
    // does not make it another paper.
    std::swap(m_paperWidth, m_paperHeight);
    applyPaperChange();
}

void TPrintPreview::SetPaperWidth(int width) { setPaperSize(width, m_paperHeight); }

void TPrintPreview::SetPaperHeight(int height) { setPaperSize(m_paperWidth, height); }

void TPrintPreview::SetPaperSizeMM(int widthMM, int heightMM) { setPaperSize(MMToUnits(widthMM), MMToUnits(heightMM)); }

void TPrintPreview::setPaperSize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    // SetPaperSizeOrientation has no state check of its own, so the width, height and millimetre
    // setters get theirs here.
    if ((width == m_paperWidth && height == m_paperHeight) || m_state != psIdle) return;
    SetPaperSizeOrientation(width, height, m_orientation);
}

void TPrintPreview::SetPaperSizeOrientation(int width, int height, TPrinterOrientation orientation)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == m_paperWidth && height == m_paperHeight && orientation == m_orientation) return;
    m_paperWidth = width;
    m_paperHeight = height;
    m_orientation = orientation;
    // The table is in portrait order.
    m_paperType = orientation == poLandscape ? PaperTypeOfSize(height, width, m_units)
                                             : PaperTypeOfSize(width, height, m_units);
    applyPaperChange();
}

void TPrintPreview::SetUnits(TUnits units)
{
    if (units == m_units) return;
    if (m_paperType == pCustom) {
        m_paperWidth = ConvertUnits(m_paperWidth, m_units, units);
        m_paperHeight = ConvertUnits(m_paperHeight, m_units, units);
    } else {
        // A table paper is read from the table again instead of converted from the current
        // figures, so switching units back and forth adds up no rounding errors.
        const QSize size = PaperSizeIn(m_paperType, units);
        m_paperWidth = m_orientation == poLandscape ? size.height() : size.width();
        m_paperHeight = m_orientation == poLandscape ? size.width() : size.height();
    }
    const TUnits old = m_units;
    m_units = units;
    // Only a page being composed has a picture; a page drawn directly to the printer is not
    // adjusted.
    if (m_canvas && m_pagePicture) {
        // The open page goes on in the new unit: its pen and font follow.
        QPen pen = m_canvas->pen();
        pen.setWidth(ConvertUnits(pen.width(), old, units));
        m_canvas->setPen(pen);
        // This undoes the scaling of SetCanvasFont and must use the old unit, as m_units is
        // already the new one: a stored size of 31.75 at 96 dpi and 254 units per inch gives 12
        // points again.
        const int points = int(std::lround(m_canvas->font().pointSizeF() * m_canvas->device()->logicalDpiY() /
                                           unitsPerInch(old)));
        SetCanvasFont(m_canvas.get(), points, m_canvas->font().bold());
    }
}

void TPrintPreview::updatePaperPixels()
{
    const int dpi = ScreenPixelsPerInch();
    m_paperPixels = QSize(PreviewConvertUnits(m_paperWidth, m_units, mmPixel, dpi),
                          PreviewConvertUnits(m_paperHeight, m_units, mmPixel, dpi));
}

// The common end of the paper changes. OnPaperChange comes last so that its handler finds the
// pixel size and the layout already up to date.
void TPrintPreview::applyPaperChange()
{
    m_formName.clear();
    m_rotatedFormName.clear();
    updatePaperPixels();
    layOutPaper();
    if (OnPaperChange) OnPaperChange();
}

void TPrintPreview::SetPageSetup(const TPageSetupRecord& setup)
{
    SetPaperType(setup.PaperType);
    if (m_paperType == pCustom) {
        // A custom size is taken as given, width first, and the record's Orientation is not used.
        // Turning to portrait has to come before the size, because SetOrientation swaps width and
        // height.
        SetOrientation(poPortrait);
        SetPaperSizeMM(setup.PaperWidthMM, setup.PaperHeightMM);
        // A size of a table paper is that paper, also when the size was
        // already the preview's.
        const TPaperType type = PaperTypeOfSize(m_paperWidth, m_paperHeight, m_units);
        // With a 210 by 297 mm sheet already set, SetPaperSizeMM returns early and the type would
        // stay pCustom; this finds the table paper for it.
        if (type != m_paperType && m_state == psIdle) {
            m_paperType = type;
            applyPaperChange();
        }
    } else {
        SetOrientation(setup.Orientation ? poLandscape : poPortrait);
    }
    MarginLeft = setup.Left;
    MarginTop = setup.Top;
    MarginRight = setup.Right;
    MarginBottom = setup.Bottom;
}

// --- conversions ---------------------------------------------------------------------------

int TPrintPreview::CmToUnits(float cm) { return ConvertUnits(RoundHalfEven(double(cm) * 100), mmLoMetric, m_units); }

float TPrintPreview::UnitsToCm(int units) { return float(ConvertUnits(units, m_units, mmLoMetric) / 100.0); }

int TPrintPreview::MMToUnits(int mm) { return ConvertUnits(mm * 10, mmLoMetric, m_units); }

int TPrintPreview::MMToUnitsF(double mm) { return ConvertUnits(RoundHalfEven(mm * 10), mmLoMetric, m_units); }

// Two roundings happen: 100 in mmHiEnglish gives 25 tenths, then 2.5 and so 2 mm, where a single
// step from 2.54 would give 3.
int TPrintPreview::UnitsToMM(int units) { return RoundHalfEven(ConvertUnits(units, m_units, mmLoMetric) / 10.0); }

void TPrintPreview::RectMMToUnits(const QRectF& mm, QRect& units)
{
    // QRect takes the second point as its last included one, so right() returns the converted edge
    // while width() is one more. RectUnitsToMM reads right() and bottom() and so gets the same
    // corners back.
    units = QRect(QPoint(MMToUnitsF(mm.left()), MMToUnitsF(mm.top())),
                  QPoint(MMToUnitsF(mm.right()), MMToUnitsF(mm.bottom())));
}

void TPrintPreview::RectUnitsToMM(const QRect& units, QRectF& mm)
{
    mm = QRectF(QPointF(UnitsToMM(units.left()), UnitsToMM(units.top())),
                QPointF(UnitsToMM(units.right()), UnitsToMM(units.bottom())));
}

// --- the document --------------------------------------------------------------------------

void TPrintPreview::GetPagePaper(ComPtr<IPagePaper>& paper) { paper = static_cast<IPagePaper*>(this); }

// In direct printing no pages are stored, so the count is of pages already finished; the one being
// drawn is not in it.
int TPrintPreview::GetTotalPages() { return m_direct ? m_pagesPrinted : m_pages.Count(); }

void TPrintPreview::DoPrintSummary(int value)
{
    if (OnPrintSummaryEvent) OnPrintSummaryEvent(value);
}

void TPrintPreview::BeginDoc()
{
    if (m_state != psIdle) return;
    // The painter is dropped before the picture it may still be drawing on.
    m_canvas.reset();
    m_pagePicture.reset();
    m_cancelled = false;
    if (DirectPrint) {
        // Without a printer the state stays psIdle, so the NewPage and EndDoc calls that follow do
        // nothing.
        if (!PrinterInstalled()) return;
        setState(psPrinting);
        m_direct = true;
        m_pagesPrinted = 0;
        if (UsePrinterOptions)
            GetPrinterOptions();
        // A running job keeps the paper and the name it began with.
        if (!m_jobCanvas) {
            if (!UsePrinterOptions) SetPrinterOptions();
            Printer().setDocName(PrintJobTitle);
        }
    } else {
        m_pages.Clear();
        setState(psComposing);
        if (UsePrinterOptions) GetPrinterOptions();
        m_direct = false;
        updatePaperPixels();
    }
    // The handler runs before any page is open; after BeginDoc returns, the first page is ready
    // for drawing.
    if (OnBeginDoc) OnBeginDoc();
    NewPage();
}

void TPrintPreview::NewPage()
{
    const bool direct = m_state == psPrinting && m_direct;
    if (m_state != psComposing && !direct) return;
    // No open canvas means the document's first page, which has no predecessor to finish.
    const bool open = m_canvas != nullptr;
    // OnEndPage runs while the old page is still open, so a handler can add a footer to it.
    if (open && OnEndPage) OnEndPage();
    if (direct) {
        if (open) {
            // A page counts once it is left, and EndDoc counts the last. The same painter goes on,
            // so the scale to page units still holds on the new sheet.
            ++m_pagesPrinted;
            Printer().newPage();
        } else {
            openPrinterCanvas();
        }
    } else {
        if (open) closePageMetafile();
        openPageMetafile();
    }
    if (OnNewPage) OnNewPage();
}

void TPrintPreview::EndDoc()
{
    const bool direct = m_state == psPrinting && m_direct;
    if (m_state != psComposing && !direct) return;
    if (OnEndPage) OnEndPage();
    if (direct) {
        ++m_pagesPrinted;
        closePrinterCanvas();
        m_direct = false;
    } else {
        closePageMetafile();
    }
    // The handler still sees the busy state; psIdle follows only after it, so a BeginDoc called
    // from the handler is ignored.
    if (OnEndDoc) OnEndDoc();
    setState(psIdle);
}

void TPrintPreview::CancelDoc()
{
    // m_cancelled stays set until the next BeginDoc, so a second call made from OnAbort, before
    // the state is idle, returns here.
    if (m_state == psIdle || m_cancelled) return;
    m_cancelled = true;
    if (m_state == psComposing) {
        m_canvas.reset();
        m_pagePicture.reset();
        m_pages.Clear();
    } else if (m_state == psPrinting) {
        if (m_direct) {
            Printer().abort();
            m_canvas.reset();
            // The painter kept for the job goes too, so the job's next document has to begin a new
            // one.
            m_jobCanvas.reset();
            m_direct = false;
        } else if (m_printPainter && m_printPainter->isActive()) {
            Printer().abort();
        }
    }
    if (OnAbort) OnAbort();
    setState(psIdle);
}

void TPrintPreview::openPageMetafile()
{
    auto picture = std::make_unique<QPicture>();
    // Set before painting, so that it travels with the page through the
    // cache: every view and the printer scale the page by it.
    picture->setBoundingRect(QRect(0, 0, m_paperWidth, m_paperHeight));
    auto canvas = std::make_unique<QPainter>();
    // The picture and painter become members only after begin succeeds, so a failure leaves no
    // half-open page.
    if (!canvas->begin(picture.get())) throw Exception(kNoMemoryText);
    m_pagePicture = std::move(picture);
    m_canvas = std::move(canvas);
    preparePageCanvas(m_canvas.get());
}

void TPrintPreview::closePageMetafile()
{
    if (!m_canvas) return;
    // The picture is complete only when its painter has ended, so this comes before it is checked
    // and stored.
    m_canvas->end();
    m_canvas.reset();
    // Moving the picture out first leaves no page open even when the check below throws.
    std::unique_ptr<QPicture> page = std::move(m_pagePicture);
    if (!page || page->isNull()) throw Exception(kNoMemoryText);
    m_pages.Add(*page);
}

void TPrintPreview::preparePageCanvas(QPainter* canvas)
{
    // Page coordinates are Units from the paper's corner; fonts keep their
    // point size in any unit.
    const QFont control = font();
    int points = control.pointSize();
    // Qt reports -1 points for a font sized in pixels; 16 pixels at 96 dpi become 12 points.
    if (points <= 0) points = int(std::lround(control.pixelSize() * 72.0 / ScreenPixelsPerInch()));
    canvas->setFont(control);
    // The font is set before this call because SetCanvasFont derives its print font from the one
    // on the canvas.
    SetCanvasFont(canvas, points, control.bold());
    // Width 0 is Qt's cosmetic pen: one device pixel wide whatever the scale.
    canvas->setPen(QPen(Qt::black, 0));
    canvas->setBrush(Qt::white);
    canvas->setBackground(Qt::white);
    canvas->setBackgroundMode(Qt::TransparentMode);
}

// Documents printed between this and EndPrintJob share one painter and so one printer job. Calls
// do not nest: a job still open is ended first.
void TPrintPreview::BeginPrintJob()
{
    EndPrintJob();
    m_inJob = true;
}

void TPrintPreview::EndPrintJob()
{
    m_inJob = false;
    if (m_jobCanvas && m_jobCanvas->isActive()) m_jobCanvas->end();
    m_jobCanvas.reset();
}

void TPrintPreview::openPrinterCanvas()
{
    QPrinter& printer = Printer();
    std::unique_ptr<QPainter> canvas = std::move(m_jobCanvas);
    // The next document of a job starts on a fresh sheet, with nothing left
    // of the last one's clipping or transformation.
    if (canvas && !(canvas->isActive() && printer.newPage())) canvas.reset();
    if (!canvas) {
        canvas = std::make_unique<QPainter>();
        if (!canvas->begin(&printer)) throw Exception(QStringLiteral("无法开始打印: %1").arg(printer.docName()));
    }
    canvas->setClipping(false);
    canvas->resetTransform();
    // The printer's pixels per page unit, from the paper's corner.
    const double scale = double(printerResolution()) / unitsPerInch(m_units);
    // At 600 dpi and 254 units per inch the factor is about 2.36, so 254 units cover 600 printer
    // pixels.
    canvas->scale(scale, scale);
    m_canvas = std::move(canvas);
    preparePageCanvas(m_canvas.get());
}

void TPrintPreview::closePrinterCanvas()
{
    // Within a job the painter is put aside still active, for openPrinterCanvas to take up again;
    // ending it would send the job off after each document.
    if (m_inJob && m_canvas && m_canvas->isActive()) {
        m_jobCanvas = std::move(m_canvas);
        return;
    }
    if (m_canvas) m_canvas->end();
    m_canvas.reset();
}

QPainter* TPrintPreview::measureCanvas()
{
    if (!m_measureCanvas) {
        m_measurePicture = std::make_unique<QPicture>();
        m_measureCanvas = std::make_unique<QPainter>(m_measurePicture.get());
        preparePageCanvas(m_measureCanvas.get());
    }
    return m_measureCanvas.get();
}

// With no page open, callers get a canvas for measuring text with the page's font scaling;
// whatever is drawn on it ends up in no page.
QPainter* TPrintPreview::GetCanvas() { return m_canvas ? m_canvas.get() : measureCanvas(); }

int TPrintPreview::CanvasFontPoints(QPainter* canvas) const
{
    return int(std::lround(canvas->font().pointSizeF() * canvas->device()->logicalDpiY() / unitsPerInch(m_units)));
}

void TPrintPreview::SetCanvasFont(QPainter* canvas, int points, bool bold) const
{
    // Whatever font a page was given, it prints (and previews) in a print font.
    QFont f = plat::PrintFont(canvas->font());
    // A size of 0 or below has no height; the font takes the smallest.
    const double scaled = double(std::max(points, 1)) * unitsPerInch(m_units) / canvas->device()->logicalDpiY();
    f.setPointSizeF(scaled);
    f.setBold(bold);
    canvas->setFont(f);
}

// --- pages -----------------------------------------------------------------------------------

std::optional<QPicture> TPrintPreview::GetPage(int pageNo)
{
    // Page numbers start at 1 and the list at 0; a number outside the document gives no picture.
    if (pageNo < 1 || pageNo > m_pages.Count()) return std::nullopt;
    return m_pages.Page(pageNo - 1);
}

void TPrintPreview::ClearPages() { m_pages.Clear(); }

bool TPrintPreview::RemovePage(int pageNo)
{
    if (m_state != psIdle || pageNo < 1 || pageNo > m_pages.Count()) return false;
    // The current number drops when an earlier page goes, or when the current page is the last: on
    // page 5 of 5, removing 3 or 5 gives 4. Removing page 3 of 5 while on it keeps 3, now the
    // following page. The number is changed before the deletion so that a handler called by the
    // list finds it valid.
    const bool back = pageNo < m_currentPage || (pageNo == m_currentPage && pageNo == m_pages.Count());
    if (back && m_pages.Count() > 1) --m_currentPage;
    m_pages.Delete(pageNo - 1);
    return true;
}

bool TPrintPreview::MovePage(int fromNo, int toNo)
{
    const int count = m_pages.Count();
    if (m_state != psIdle || fromNo == toNo || fromNo < 1 || fromNo > count || toNo < 1 || toNo > count) return false;
    // Moving the current page takes the view along, from 2 to 5 for example; a page moved onto the
    // current number leaves that number as it is. Other current numbers are not adjusted.
    const bool follow = fromNo == m_currentPage || toNo == m_currentPage;
    if (follow) m_currentPage = toNo;
    m_pages.Move(fromNo - 1, toNo - 1);
    return true;
}
