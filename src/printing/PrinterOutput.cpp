// The preview and the real printer: paper settings handed over and read
// back, the printer's form for the paper, and printing stored pages.

#include <cmath>

#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "core/Errors.h"
#include "printing/Preview.h"

// Creates the printer object on first use and hands out the same one from then on, so settings
// written through one method are read back by the next. Full-page mode is set once, here, before a
// caller can see the object.
QPrinter& TPrintPreview::Printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Pages line up with the paper's edges, not the printable area.
        m_printer->setFullPage(true);
    }
    return *m_printer;
}

// Decides whether there is anything to print to. PDF output needs a file name and no printer at
// all; other output needs at least one printer known to the system. The test itself creates the
// printer object if none exists yet.
bool TPrintPreview::PrinterInstalled()
{
    QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

int TPrintPreview::printerResolution() { return Printer().resolution(); }

// --- device mode -----------------------------------------------------------------------

TDeviceMode TPrintPreview::readDeviceMode()
{
    // The layout turned into a device mode: orientation 2 is landscape and 1 is portrait, lengths
    // are tenths of a millimetre. Width and length come from the page size, not from the layout's
    // turned rectangle, so they are portrait terms whatever the orientation. A4 gives 2100 by 2970
    // in both cases.
    QPrinter& printer = Printer();
    const QPageLayout layout = printer.pageLayout();
    const QPageSize size = layout.pageSize();
    TDeviceMode mode;
    mode.Fields = TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE;
    mode.Orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // A custom size is told apart by the code 256 and then needs its measurements flagged as
    // valid. A standard one goes by its code and name; its width and length are filled in below
    // too, but without their flags.
    if (size.id() == QPageSize::Custom) {
        mode.PaperSize = 256;
        mode.Fields |= TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
    } else {
        mode.PaperSize = size.windowsId();
        mode.Fields |= TDeviceMode::DM_FORMNAME;
        mode.FormName = size.name().left(31);
    }
    mode.PaperWidth = int(std::lround(mm.width() * 10));
    mode.PaperLength = int(std::lround(mm.height() * 10));
    return mode;
}

// Applies only what Fields marks. The paper is looked for by form name first, then by paper code,
// and orientation is set on its own, after the paper.
void TPrintPreview::writeDeviceMode(const TDeviceMode& mode)
{
    QPrinter& printer = Printer();
    // Starts out invalid and stays so until a form or a paper code fits; the tests below rely on
    // that.
    QPageSize size;
    if (mode.Fields & TDeviceMode::DM_FORMNAME) {
        for (const QPageSize& s : QPrinterInfo(printer).supportedPageSizes())
            if (s.name() == mode.FormName) size = s;
    }
    // Reached when no name was given or the printer offers no paper of that name. Code 256 builds
    // the size from tenths of a millimetre, so 2100 by 2970 becomes 210 by 297 mm. ExactMatch
    // keeps a size merely close to a standard one from being turned into that standard.
    if (!size.isValid() && (mode.Fields & TDeviceMode::DM_PAPERSIZE)) {
        if (mode.PaperSize == 256)
            size = QPageSize(QSizeF(mode.PaperWidth / 10.0, mode.PaperLength / 10.0), QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
        else
            size = QPageSize(QPageSize::id(mode.PaperSize));
    }
    // A code Qt does not know leaves the size invalid, and the printer then keeps the paper it
    // had.
    if (size.isValid()) printer.setPageSize(size);
    if (mode.Fields & TDeviceMode::DM_ORIENTATION)
        printer.setPageOrientation(mode.Orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Lists the printer's papers in thousandths of a millimetre, so a width of 210 mm becomes 210000.
// A list held in m_forms takes precedence; otherwise the printer is asked on each call and the
// result is not kept here.
QList<TPrinterForm> TPrintPreview::PrinterForms()
{
    if (m_forms) return *m_forms;
    QList<TPrinterForm> forms;
    for (const QPageSize& s : QPrinterInfo(Printer()).supportedPageSizes()) {
        const QSizeF mm = s.size(QPageSize::Millimeter);
        forms << TPrinterForm{s.name(), int(std::lround(mm.width() * 1000)), int(std::lround(mm.height() * 1000))};
    }
    return forms;
}

// Names the paper, from the cached names if there are any. m_formName holds the name of a form
// that fits the paper upright; m_rotatedFormName holds everything else, a form that fits turned or
// a name composed from the measurements. SetPrinterOptions depends on that split. With neither
// name cached and no printer, the result is empty.
QString TPrintPreview::FormName()
{
    if (!m_formName.isEmpty()) return m_formName;
    bool rotated = m_orientation == poLandscape;
    if (m_rotatedFormName.isEmpty() && PrinterInstalled()) {
        // The paper in whole millimetres, in portrait terms.
        int w, h;
        // Both branches end in whole millimetres by way of hundredths: 21000 becomes 210. A custom
        // paper's width and height are stored as the page lies, so landscape swaps them back to
        // portrait terms.
        if (m_paperType != pCustom) {
            const QSize s = PaperSizeIn(m_paperType, mmHiMetric);
            w = RoundHalfEven(s.width() / 100.0);
            h = RoundHalfEven(s.height() / 100.0);
        } else {
            w = RoundHalfEven(ConvertUnits(rotated ? m_paperHeight : m_paperWidth, m_units, mmHiMetric) / 100.0);
            h = RoundHalfEven(ConvertUnits(rotated ? m_paperWidth : m_paperHeight, m_units, mmHiMetric) / 100.0);
        }
        bool turned = false;
        // An upright fit ends the search at once, without a suffix even for a landscape page. A
        // turned fit is only remembered, because an upright one may still follow in the list.
        for (const TPrinterForm& form : PrinterForms()) {
            const int fw = RoundHalfEven(form.Width / 1000.0);
            const int fh = RoundHalfEven(form.Height / 1000.0);
            if (fw == w && fh == h) {
                m_formName = form.Name;
                m_rotatedFormName.clear();
                return m_formName;
            }
            if (fw == h && fh == w) {
                m_rotatedFormName = form.Name;
                turned = true;
            }
        }
        // The form lies across the paper, which reverses the meaning of landscape. A custom
        // portrait page 297 wide and 210 high matches A4 turned, so rotated goes from false to
        // true and the name becomes "A4 Rotated". A landscape page 210 wide and 297 high also
        // matches turned, but there rotated goes to false and the name is plain "A4".
        if (turned) {
            rotated = !rotated;
        } else {
            // No form fits, so the name is made of the measurements. Metric units give
            // millimetres; pixels, twips and points have no system of their own and follow the
            // system locale; the remaining units give inches.
            const bool metric = m_units == mmLoMetric || m_units == mmHiMetric ||
                                ((m_units == mmPixel || m_units == mmTWIPS || m_units == mmPoints) &&
                                 QLocale::system().measurementSystem() == QLocale::MetricSystem);
            // Back from portrait terms to the page as it lies: a landscape sheet of 210 by 297
            // reads "297mm x 210mm", and gets the suffix below.
            const int a = rotated ? h : w;
            const int b = rotated ? w : h;
            if (metric) {
                m_rotatedFormName = QStringLiteral("%1mm x %2mm").arg(a).arg(b);
            } else {
                // Inches to one decimal: 210 / 25.4 is 8.27 and prints as 8.3, 297 gives 11.7.
                const auto inches = [](int mm) {
                    return QString::number(std::round(mm / 25.4 * 10) / 10, 'g', 15) + QLatin1Char('"');
                };
                m_rotatedFormName = inches(a) + QStringLiteral(" x ") + inches(b);
            }
        }
        if (rotated) m_rotatedFormName += QStringLiteral(" Rotated");
    }
    return m_rotatedFormName;
}

// Sends the preview's paper and orientation to the printer. It starts from the printer's current
// mode, drops the paper and orientation flags, and sets again those that apply, so a stale custom
// size or form name is not written back.
void TPrintPreview::SetPrinterOptions()
{
    if (!PrinterInstalled()) return;
    TDeviceMode mode = readDeviceMode();
    mode.Fields &= ~(TDeviceMode::DM_ORIENTATION | TDeviceMode::DM_PAPERSIZE | TDeviceMode::DM_PAPERLENGTH |
                     TDeviceMode::DM_PAPERWIDTH | TDeviceMode::DM_FORMNAME);
    mode.FormName.clear();
    // Only a real form's name goes to the printer, never a composed one.
    const QString form = FormName();
    // FormName() has to run before this test, since it is what fills m_formName when an upright
    // form is found.
    if (!m_formName.isEmpty()) {
        mode.Fields |= TDeviceMode::DM_FORMNAME;
        mode.FormName = form.left(31);
    }
    // The code goes along even when a form name is sent, so that writeDeviceMode has something to
    // fall back on if the name is not found.
    mode.Fields |= TDeviceMode::DM_PAPERSIZE;
    if (m_paperType == pCustom) {
        mode.PaperSize = 256;
        mode.Fields |= TDeviceMode::DM_PAPERLENGTH | TDeviceMode::DM_PAPERWIDTH;
        // Tenths of a millimetre, as the device mode wants them. A landscape page of 297 by 210 mm
        // gives w 2970 and h 2100, and is stored as width 2100 and length 2970.
        const int w = ConvertUnits(m_paperWidth, m_units, mmLoMetric);
        const int h = ConvertUnits(m_paperHeight, m_units, mmLoMetric);
        // The printer holds the sheet in portrait terms.
        mode.PaperWidth = m_orientation == poLandscape ? h : w;
        mode.PaperLength = m_orientation == poLandscape ? w : h;
    } else {
        mode.PaperSize = PaperInfo(m_paperType).Code;
    }
    mode.Fields |= TDeviceMode::DM_ORIENTATION;
    mode.Orientation = m_orientation == poLandscape ? 2 : 1;
    m_lastWritten = mode;
    writeDeviceMode(mode);
}

// The way back from SetPrinterOptions: the printer's paper, orientation and form name are taken
// over into the preview, in the preview's own units. Without a printer nothing changes.
void TPrintPreview::GetPrinterOptions()
{
    if (!PrinterInstalled()) return;
    const TDeviceMode mode = readDeviceMode();
    TPrinterOrientation orientation = m_orientation;
    if (mode.Fields & TDeviceMode::DM_ORIENTATION) orientation = mode.Orientation == 2 ? poLandscape : poPortrait;
    const TPaperType type = (mode.Fields & TDeviceMode::DM_PAPERSIZE) ? PaperTypeOfCode(mode.PaperSize) : pCustom;
    int width, height;
    // The full sheet in pixels already follows the printer's orientation, so it is converted as it
    // is. The size of a known paper type comes in portrait terms and is swapped by hand for
    // landscape.
    if (type == pCustom) {
        QPrinter& printer = Printer();
        const QRect sheet = printer.pageLayout().fullRectPixels(printer.resolution());
        width = PreviewConvertUnits(sheet.width(), mmPixel, m_units, printer.resolution());
        height = PreviewConvertUnits(sheet.height(), mmPixel, m_units, printer.resolution());
    } else {
        const QSize s = PaperSizeIn(type, m_units);
        width = orientation == poLandscape ? s.height() : s.width();
        height = orientation == poLandscape ? s.width() : s.height();
    }
    SetPaperSizeOrientation(width, height, orientation);
    // Stored after the size is set, so the printer's own name stands whatever the size change does
    // to the cached names. The rotated name is emptied because a real form is now known.
    if (mode.Fields & TDeviceMode::DM_FORMNAME) {
        m_formName = mode.FormName;
        m_rotatedFormName.clear();
    }
}

// --- printing stored pages -------------------------------------------------------------

void TPrintPreview::Print() { PrintPages(1, m_pages.Count()); }

// The range is cut to the stored pages, so 0 to 99 in a document of 5 prints 1 to 5. An empty
// document gives toPage 0, below fromPage, and returns before any event fires.
void TPrintPreview::PrintPages(int fromPage, int toPage)
{
    fromPage = std::max(fromPage, 1);
    toPage = std::min(toPage, m_pages.Count());
    if (m_state != psIdle || !PrinterInstalled() || toPage < fromPage) return;
    TIntegerList pages;
    for (int p = fromPage; p <= toPage; ++p) pages << p;
    printRun(pages);
}

void TPrintPreview::PrintPageList(const TIntegerList& pages)
{
    // Numbers outside the document are skipped: the cache is never asked
    // for a page it does not have.
    TIntegerList valid;
    for (int p : pages)
        if (p >= 1 && p <= m_pages.Count()) valid << p;
    // Order and duplicates are kept as given: a list of 3, 1, 3 prints three sheets in that order.
    if (valid.isEmpty() || m_state != psIdle || !PrinterInstalled()) return;
    printRun(valid);
}

// Everything the job depends on must be in place before painter.begin(), which starts it. The
// event comes first, so a handler can still change the paper or UsePrinterOptions before they are
// used. False means the job did not start.
bool TPrintPreview::startPrinterJob(QPainter& painter)
{
    if (OnBeforePrint) OnBeforePrint();
    if (!UsePrinterOptions) SetPrinterOptions();
    Printer().setDocName(PrintJobTitle);
    return painter.begin(&Printer());
}

// Ends the job on every path out of printRun, including a start that failed. The abort has to come
// before painter.end(), which would otherwise finish the job normally; a painter that never began
// has nothing to abort. OnAfterPrint fires either way, with m_cancelled already telling the
// outcome.
void TPrintPreview::finishPrinterJob(QPainter& painter, bool succeeded)
{
    if (!succeeded) {
        m_cancelled = true;
        if (painter.isActive()) Printer().abort();
    }
    if (painter.isActive()) painter.end();
    Printer().setDocName(QString());
    if (OnAfterPrint) OnAfterPrint();
}

// Called before and after a page, with the number of pages finished. In a run of four, the third
// page reports 50 and then 75. The 64-bit product keeps long runs from overflowing. After a cancel
// no more reports go out.
void TPrintPreview::reportPrintProgress(int page, int done, int total)
{
    if (m_cancelled || !OnPrintProgress) return;
    bool abort = false;
    OnPrintProgress(page, int(qint64(100) * done / total), abort);
    if (abort) CancelDoc();
}

// The order is the stacking order: background under the page, annotations over it.
void TPrintPreview::printPageOn(int page, QPainter& painter, const QRect& rect)
{
    if (OnPrintBackground) OnPrintBackground(page, painter, rect);
    PaintPage(page, painter, Grayscale & gsPrint, rect);
    if (OnPrintAnnotation) OnPrintAnnotation(page, painter, rect);
}

// The one print loop behind PrintPages and PrintPageList, which have already checked the state,
// the printer and the page numbers. The state returns to idle on success, on cancel and on an
// exception from the job.
void TPrintPreview::printRun(const TIntegerList& pages)
{
    m_cancelled = false;
    const int total = int(pages.size());
    setState(psPrinting);
    QPainter painter;
    // Points at a local, so it must be reset on each way out, before the painter goes out of
    // scope.
    m_printPainter = &painter;
    bool succeeded = false;
    try {
        if (startPrinterJob(painter)) {
            QPrinter& printer = Printer();
            const int dpi = printer.resolution();
            QRect rect;
            // With the printer's own options the pages fill its sheet; otherwise they take the
            // preview's paper size at the printer's resolution.
            if (UsePrinterOptions)
                rect = printer.pageLayout().fullRectPixels(dpi);
            else
                rect = QRect(0, 0, PreviewConvertUnits(m_paperWidth, m_units, mmPixel, dpi),
                             PreviewConvertUnits(m_paperHeight, m_units, mmPixel, dpi));
            succeeded = true;
            for (int i = 0; i < total && succeeded; ++i) {
                const int p = pages[i];
                // A handler can cancel in either report. Here that stops the run before a new
                // sheet is started, and after the page it keeps the next one from being drawn.
                reportPrintProgress(p, i, total);
                if (m_cancelled) break;
                // Only between pages: the printer opens the first one itself, and a call after the
                // last would add a blank sheet.
                if (i > 0) printer.newPage();
                printPageOn(p, painter, rect);
                reportPrintProgress(p, i + 1, total);
                if (m_cancelled) break;
            }
            succeeded = succeeded && !m_cancelled;
        }
    } catch (const EAbort&) {
        // EAbort is a quiet cancel and ends in the normal clean-up below. Other exceptions get the
        // same clean-up and then go on to the caller.
        succeeded = false;
    } catch (...) {
        finishPrinterJob(painter, false);
        m_printPainter = nullptr;
        setState(psIdle);
        throw;
    }
    finishPrinterJob(painter, succeeded);
    m_printPainter = nullptr;
    setState(psIdle);
}

// --- painting pages ------------------------------------------------------------------------

void TPrintPreview::DrawPicture(QPainter& canvas, const QPicture& picture, const QRectF& rect)
{
    const QRect paper = picture.boundingRect();
    // An empty recording has no size to scale by; the divisions below would fail on it.
    if (paper.width() <= 0 || paper.height() <= 0) return;
    canvas.save();
    // Nothing beyond the sheet. The clip is the target's page rectangle: set
    // after the scale below, in page units, it would shrink with the
    // resolution factor that only the replay applies (on a printer it cut
    // away everything but the sheet's top-left corner, and with it the first
    // thing drawn on the page - the printouts' titles).
    canvas.setClipRect(QRectF(rect).adjusted(0, 0, 1, 1), Qt::IntersectClip);
    // Moved before it is scaled, so the offset counts in target units and is not multiplied by the
    // scale.
    canvas.translate(rect.topLeft());
    // A picture replays scaled by the device's resolution against the one
    // it was recorded at; the page's own scale comes on top of that.
    const double dpiX = double(picture.logicalDpiX()) / canvas.device()->logicalDpiX();
    const double dpiY = double(picture.logicalDpiY()) / canvas.device()->logicalDpiY();
    // Say a page 794 wide, recorded at 96 dpi, goes to a 600 dpi printer as 4960 pixels. The
    // replay alone enlarges by 6.25; the scale here is 4960 / 794 * 96 / 600, about 1, and both
    // together give 4960.
    canvas.scale(rect.width() / paper.width() * dpiX, rect.height() / paper.height() * dpiY);
    canvas.drawPicture(0, 0, picture);
    canvas.restore();
}

void TPrintPreview::ConvertToGray(QImage& image, int brightness, int contrast, std::optional<QRgb> transparent)
{
    // Four bytes per pixel, which the QRgb cast below requires.
    image = image.convertToFormat(QImage::Format_RGB32);
    const int k = contrast + 100;
    // Contrast turns around mid-grey 128 and brightness adds a percentage of 255. With both 0, k
    // is 100 and the offset 0, so greys stay as they are. With contrast 50, k is 150 and the
    // offset -64: 128 gives 192 - 64 = 128, while white gives 382 - 64 = 318 and is clamped to
    // 255.
    const int offset = (255 * brightness - 128 * k) / 100 + 128;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Compared without the alpha byte; matching pixels keep their colour.
            if (transparent && (c & 0xFFFFFF) == (*transparent & 0xFFFFFF)) continue;
            const int g = std::clamp((30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c)) * k / 10000 + offset, 0, 255);
            line[x] = qRgb(g, g, g);
        }
    }
}

void TPrintPreview::PaintPage(int pageNo, QPainter& canvas, bool gray, const QRect& rect)
{
    const std::optional<QPicture> page = GetPage(pageNo);
    // A page that cannot be had leaves the target untouched.
    if (!page) return;
    if (!gray) {
        DrawPicture(canvas, *page, rect);
        return;
    }
    // On a white bitmap of the page, turned grey, then laid on the target;
    // a printer's page is drawn at twice the screen's resolution, not the
    // printer's, which would take hundreds of megabytes.
    QSize size = rect.size();
    // With paper of 794 by 1123 pixels, a target 4960 wide is drawn at 1588 by 2246 and stretched
    // to the full rectangle by drawImage. Smaller targets keep their own size.
    if (size.width() > 2 * m_paperPixels.width()) size = m_paperPixels * 2;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends this painter before ConvertToGray replaces the image it paints on.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        DrawPicture(p, *page, QRect(QPoint(0, 0), size));
    }
    ConvertToGray(image, GrayBrightness, GrayContrast);
    canvas.drawImage(rect, image);
}
