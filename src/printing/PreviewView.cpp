// What the user sees of a stored document: one page on a sheet, zoomed or
// fitted to the window, moved with the scroll bars, keys, the wheel and by
// dragging, and the thumbnail views that follow it.

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include "printing/Preview.h"
#include "printing/ThumbnailPreview.h"

namespace {
// Space between the sheet and the edges of the view.
constexpr int kMargin = 10;
}  // namespace

// Pages count from 1, and a number outside the document is moved to the nearest page, so callers
// may pass the current page plus or minus one without checking. Asking for the page already shown
// ends before OnChange, so handlers hear only of real changes.
void TPrintPreview::SetCurrentPage(int pageNo)
{
    // With no pages the range below would be 1 to 0, which std::clamp does not allow.
    if (m_pages.Count() == 0) return;
    pageNo = std::clamp(pageNo, 1, m_pages.Count());
    if (pageNo == m_currentPage) return;
    m_currentPage = pageNo;
    m_paper->InvalidatePage();
    for (const auto& view : std::as_const(m_thumbnails))
        if (view) view->CurrentPageChanged();
    if (OnChange) OnChange();
}

void TPrintPreview::SetZoom(int zoom)
{
    zoom = std::clamp(zoom, m_zoomMin, m_zoomMax);
    // An equal percentage still goes through when the zoom was a fitted one, because the state has
    // to change to zsZoomOther.
    if (zoom == m_zoom && m_zoomState == zsZoomOther) return;
    m_zoom = zoom;
    m_zoomState = zsZoomOther;
    m_lastZoom = 0;  // announced once, even when only the state changed
    layOutPaper();
}

// Only the state is set here; layOutPaper works out the percentage. Going from a fitted state to
// zsZoomOther keeps the percentage the last fit arrived at.
void TPrintPreview::SetZoomState(TZoomState state)
{
    if (state == m_zoomState) return;
    m_zoomState = state;
    m_lastZoom = 0;  // a new state is announced even when the percentage stays
    layOutPaper();
}

// Values of zero or less, or above the maximum, are ignored. This keeps the limits in the order
// that std::clamp in SetZoom needs. A fitted zoom is left alone, since it follows the window and
// not the limits.
void TPrintPreview::SetZoomMin(int value)
{
    if (value <= 0 || value > m_zoomMax) return;
    m_zoomMin = value;
    if (m_zoomState == zsZoomOther && m_zoom < value) SetZoom(value);
}

void TPrintPreview::SetZoomMax(int value)
{
    if (value < m_zoomMin) return;
    m_zoomMax = value;
    if (m_zoomState == zsZoomOther && m_zoom > value) SetZoom(value);
}

// Gives the outer size of the paper control, frame included, for a room of aw by ah pixels. The
// frame is taken off first and added back last, so that the proportions are those of the paper
// alone. zsZoomOther ignores the room and uses m_zoom.
QSize TPrintPreview::paperBoxSize(TZoomState state, int aw, int ah) const
{
    const int pw = std::max(1, m_paperPixels.width());
    const int ph = std::max(1, m_paperPixels.height());
    const int frame = m_paper->FrameWidth();
    aw = std::max(1, aw - frame);
    ah = std::max(1, ah - frame);
    switch (state) {
    case zsZoomOther: return QSize(MulDiv(pw, m_zoom, 100) + frame, MulDiv(ph, m_zoom, 100) + frame);
    case zsZoomToWidth: return QSize(aw, MulDiv(aw, ph, pw)) + QSize(frame, frame);
    case zsZoomToHeight: return QSize(MulDiv(ah, pw, ph), ah) + QSize(frame, frame);
    case zsZoomToFit:
        // The tighter direction decides. For a 210 by 297 paper in a 600 by 600 room, 1.0 is not
        // above 1.41, so the height fills the room and the width becomes 600 * 210 / 297, or 424.
        if (double(ah) / aw > double(ph) / pw) return QSize(aw, MulDiv(aw, ph, pw)) + QSize(frame, frame);
        return QSize(MulDiv(ah, pw, ph), ah) + QSize(frame, frame);
    }
    return QSize();
}

// Sizes and places the sheet, restores or sets the scroll position and then announces a changed
// zoom. scrollTo is a point in paper pixels at 100 percent that should come to the top left of the
// view.
void TPrintPreview::layOutPaper(std::optional<QPoint> scrollTo)
{
    // Resizing the holder can show or hide scroll bars, which changes the viewport and leads
    // through resizeEvent back to here.
    if (m_layingOut) return;
    if (m_pages.Count() == 0) {
        if (m_zoom != m_lastZoom) {
            m_lastZoom = m_zoom;
            if (OnZoomChange) OnZoomChange();
        }
        return;
    }
    m_layingOut = true;
    // This is the size without scroll bars, so the result does not depend on whether they happen
    // to be visible now.
    const QSize view = maximumViewportSize();
    int aw = view.width() - 2 * kMargin;
    int ah = view.height() - 2 * kMargin;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Positions are kept as fractions because the ranges change below: 150 of 300 is 0.5 and
    // becomes 400 when the new maximum is 800.
    const double keepX = h->maximum() > 0 ? double(h->value()) / h->maximum() : 0;
    const double keepY = v->maximum() > 0 ? double(v->value()) / v->maximum() : 0;
    QSize box = paperBoxSize(m_zoomState, aw, ah);
    // A direction that scrolls takes a scroll bar's room from the other.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (m_zoomState == zsZoomToWidth && box.height() > ah) box = paperBoxSize(m_zoomState, aw - bar, ah);
    if (m_zoomState == zsZoomToHeight && box.width() > aw) box = paperBoxSize(m_zoomState, aw, ah - bar);
    // The percentage follows from the height that was fitted: 562 pixels for a paper 1123 high
    // gives 50. It is not held to m_zoomMin and m_zoomMax.
    if (m_zoomState != zsZoomOther && m_paperPixels.height() > 0)
        m_zoom = RoundHalfEven(double(box.height() - m_paper->FrameWidth()) * 100 / m_paperPixels.height());
    // Holds back painting so that the resize, the move and the scrolling appear as one step.
    setUpdatesEnabled(false);
    m_paper->resize(box);
    const int holderW = std::max(view.width(), box.width() + 2 * kMargin);
    const int holderH = std::max(view.height(), box.height() + 2 * kMargin);
    // The holder must have its new size before the scroll bars are set, because setValue cuts
    // values to the range the bars have at that moment.
    m_sheetHolder->resize(holderW, holderH);
    // Smaller than the view: centred; larger: at the margin.
    m_paper->move(box.width() + 2 * kMargin < holderW ? (holderW - box.width()) / 2 : kMargin,
                  box.height() + 2 * kMargin < holderH ? (holderH - box.height()) / 2 : kMargin);
    m_paper->show();
    if (scrollTo) {
        // The point is scaled to the new zoom and counted from the paper's edge inside the holder:
        // x = 200 at 150 percent lies 300 pixels right of that edge.
        h->setValue(m_paper->x() + m_paper->PaperRect().left() + scrollTo->x() * m_zoom / 100);
        v->setValue(m_paper->y() + m_paper->PaperRect().top() + scrollTo->y() * m_zoom / 100);
    } else if (ZoomSavePos) {
        h->setValue(int(std::lround(keepX * h->maximum())));
        v->setValue(int(std::lround(keepY * v->maximum())));
    }
    m_paper->setCursor(CanScroll() ? m_paperView.DragCursor : m_paperView.Cursor);
    m_paper->InvalidatePage();
    setUpdatesEnabled(true);
    // Released before the callbacks, so that an OnZoomChange handler that sets another zoom gets a
    // full layout.
    m_layingOut = false;
    // m_lastZoom is the percentage last announced. Callers set it to 0, which no valid zoom
    // equals, to force the announcement.
    if (m_zoom != m_lastZoom) {
        m_lastZoom = m_zoom;
        repaintThumbnailViews();
        if (OnZoomChange) OnZoomChange();
    }
}

void TPrintPreview::ZoomToRect(const QRect& rect)
{
    const QSize view = maximumViewportSize();
    const int aw = view.width() - 2 * kMargin;
    const int ah = view.height() - 2 * kMargin;
    const int frame = m_paper->FrameWidth();
    // The lower bound of 1 keeps an empty rectangle from causing a division by zero.
    const int bw = std::max(1, rect.width() + frame);
    const int bh = std::max(1, rect.height() + frame);
    // The smaller of the two ratios wins, so the whole rectangle stays in view. Without a frame, a
    // 200 by 100 rectangle in an 800 by 600 room could grow 4 times in width and 6 times in
    // height, which gives 400 percent.
    const int zoom = double(ah) / bh > double(aw) / bw ? MulDiv(100, aw, bw) : MulDiv(100, ah, bh);
    m_zoom = std::clamp(zoom, m_zoomMin, m_zoomMax);
    m_zoomState = zsZoomOther;
    m_lastZoom = 0;
    layOutPaper(rect.topLeft());
}

bool TPrintPreview::CanScroll() const
{
    return horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
}

// The view and the paper are both expressed in holder coordinates, intersected, and the result
// moved to the paper's own origin. With the paper's left edge at 10 and the bar at 100, the
// visible part starts at 90.
QRect TPrintPreview::VisiblePaperRect() const
{
    const QRect viewInHolder(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), viewport()->size());
    const QRect paper = m_paper->PaperRect().translated(m_paper->pos());
    return viewInHolder.intersected(paper).translated(-paper.topLeft());
}

// A move past either end stops there, as the scroll bars limit their own values.
void TPrintPreview::ScrollPaperBy(int dx, int dy)
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
}

// The coordinates are scroll bar values, measured in the holder with its margin, not positions on
// the paper.
void TPrintPreview::ScrollPaperTo(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

void TPrintPreview::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    repaintThumbnailViews();
}

// A fitted state gets a new percentage for the new window size; a fixed zoom is only centred and
// scrolled again.
void TPrintPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    layOutPaper();
}

// Draws in layers: the background handler, the page, the annotation handler and last the printable
// area lines, so each later one covers the earlier.
void TPrintPreview::paintSheet(QPainter& canvas, const QRect& rect)
{
    if (m_currentPage < 1) return;
    if (Background && OnBackground) OnBackground(m_currentPage, canvas, rect);
    // Only the gsPreview bit turns the screen grey; gsPrint has no effect here.
    PaintPage(m_currentPage, canvas, Grayscale & gsPreview, rect);
    if (Annotation && OnAnnotation) OnAnnotation(m_currentPage, canvas, rect);
    if (ShowPrintableArea) {
        // The printable area's edges; without a printer the whole paper.
        QRectF area(0, 0, m_paperWidth, m_paperHeight);
        if (PrinterInstalled()) {
            QPrinter& printer = Printer();
            const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
            // Millimetres times ten are mmLoMetric units, with the fraction dropped, and are then
            // brought to the page units that m_paperWidth and m_paperHeight use.
            area = QRectF(ConvertUnits(int(mm.left() * 10), mmLoMetric, m_units),
                          ConvertUnits(int(mm.top() * 10), mmLoMetric, m_units),
                          ConvertUnits(int(mm.width() * 10), mmLoMetric, m_units),
                          ConvertUnits(int(mm.height() * 10), mmLoMetric, m_units));
        }
        // Pixels per page unit: a sheet 420 pixels wide for a paper of 2100 gives 0.2, so an edge
        // at 60 units is drawn 12 pixels in.
        const double sx = double(rect.width()) / m_paperWidth;
        const double sy = double(rect.height()) / m_paperHeight;
        canvas.save();
        // A pen of width 0 stays one pixel wide at any scale.
        canvas.setPen(QPen(PrintableAreaColor, 0, Qt::DotLine));
        const double l = rect.left() + area.left() * sx, r = rect.left() + area.right() * sx;
        const double t = rect.top() + area.top() * sy, b = rect.top() + area.bottom() * sy;
        canvas.drawLine(QPointF(l, rect.top()), QPointF(l, rect.bottom()));
        canvas.drawLine(QPointF(r, rect.top()), QPointF(r, rect.bottom()));
        canvas.drawLine(QPointF(rect.left(), t), QPointF(rect.right(), t));
        canvas.drawLine(QPointF(rect.left(), b), QPointF(rect.right(), b));
        canvas.restore();
    }
}

// first and last are indexes from 0, while m_currentPage counts from 1 and is 0 when there is no
// page. A negative last means that the document is empty.
void TPrintPreview::pagesChanged(int first, int last)
{
    if (last < 0) {
        m_currentPage = 0;
        m_paper->hide();
        // Makes the next document's first layout announce its zoom again.
        m_lastZoom = 0;
        rebuildThumbnailViews();
        viewport()->update();
        if (OnChange) OnChange();
        return;
    }
    if (m_currentPage == 0) {
        // The first page has arrived. It becomes current before the layout, so that an
        // OnZoomChange handler already finds a valid page.
        m_currentPage = 1;
        layOutPaper();
        m_paper->show();
        rebuildThumbnailViews();
    } else {
        // Removing pages can leave the number past the end: page 5 of 5 becomes page 4 when one
        // goes.
        m_currentPage = std::min(m_currentPage, m_pages.Count());
        if (m_currentPage >= first + 1 && m_currentPage <= last + 1) m_paper->InvalidatePage();
        updateThumbnailViews(first, last);
    }
    if (OnChange) OnChange();
}

// index counts from 0. OnChange is called even when the changed page is not the one on show.
void TPrintPreview::pageChanged(int index)
{
    if (index + 1 == m_currentPage) m_paper->InvalidatePage();
    updateThumbnailViews(index, index);
    if (OnChange) OnChange();
}

// --- keys, wheel and mouse ----------------------------------------------------------------

void TPrintPreview::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The keypad flag is masked out so that keypad arrows and paging keys act like the others. The
    // plus and minus cases look at the unmasked modifiers, because they answer to the keypad only.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool none = mods == Qt::NoModifier;
    // Shift moves by one pixel, Ctrl by a page of the view, and anything else by the bar's normal
    // step.
    auto step = [&](QScrollBar* bar, int sign) {
        bar->setValue(bar->value() + sign * (shift ? 1 : ctrl ? bar->pageStep() : bar->singleStep()));
    };
    switch (event->key()) {
    case Qt::Key_Home:
        if (none) h->setValue(h->minimum());
        else if (ctrl) v->setValue(v->minimum());
        else break;
        return;
    case Qt::Key_End:
        if (none) h->setValue(h->maximum());
        else if (ctrl) v->setValue(v->maximum());
        else break;
        return;
    case Qt::Key_Left: step(h, -1); return;
    case Qt::Key_Right: step(h, 1); return;
    case Qt::Key_Up: step(v, -1); return;
    case Qt::Key_Down: step(v, 1); return;
    case Qt::Key_PageDown:
        // SetCurrentPage limits the number, so paging past the last page does nothing.
        if (none) SetCurrentPage(m_currentPage + 1);
        else if (ctrl) SetCurrentPage(m_pages.Count());
        else break;
        return;
    case Qt::Key_PageUp:
        if (none) SetCurrentPage(m_currentPage - 1);
        else if (ctrl) SetCurrentPage(1);
        else break;
        return;
    case Qt::Key_Plus:
        if (none && (event->modifiers() & Qt::KeypadModifier)) {
            SetZoom(m_zoom + ZoomStep);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (none && (event->modifiers() & Qt::KeypadModifier)) {
            SetZoom(m_zoom - ZoomStep);
            return;
        }
        break;
    default: break;
    }
    QScrollArea::keyPressEvent(event);
}

void TPrintPreview::wheelStep(bool awayFromUser, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Away from the user means up, to the previous page, or larger. The zoom subtracts the sign
    // for this reason: 100 with a step of 10 becomes 110.
    const int sign = awayFromUser ? -1 : 1;
    if (modifiers == Qt::ControlModifier)
        SetZoom(m_zoom - sign * ZoomStep);
    else if (modifiers == Qt::ShiftModifier || (modifiers == Qt::NoModifier && (buttons & Qt::MiddleButton)))
        SetCurrentPage(m_currentPage + sign);
    else
        verticalScrollBar()->setValue(verticalScrollBar()->value() + sign * verticalScrollBar()->singleStep());
}

void TPrintPreview::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier && mods != Qt::ShiftModifier) {
        event->ignore();
        return;
    }
    // Shift turns the wheel sideways on some systems.
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    // Fine wheels and touchpads send small deltas, and 120 is one notch. Three deltas of 50 make
    // 150, which is one step with 30 left for the next event.
    m_wheelAccumulator += delta;
    while (std::abs(m_wheelAccumulator) >= 120) {
        const bool away = m_wheelAccumulator > 0;
        m_wheelAccumulator += away ? -120 : 120;
        wheelStep(away, mods, event->buttons());
    }
    event->accept();
}

bool TPrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Only the paper's mouse events are handled here. Returning false lets the paper receive the
    // event as well; true ends it.
    if (watched != m_paper) return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        setFocus();
        if (e->button() == Qt::LeftButton && CanScroll()) {
            m_dragging = true;
            // Global positions are used because the paper itself moves under the mouse during a
            // drag, which would shift local ones.
            m_lastMouse = e->globalPosition().toPoint();
            m_paper->setCursor(m_paperView.GrabCursor);
        }
        return false;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (m_dragging && (e->buttons() & Qt::LeftButton)) {
            const QPoint now = e->globalPosition().toPoint();
            const QPoint moved = now - m_lastMouse;
            m_lastMouse = now;
            // The page follows the mouse, so the scroll bars go the other way.
            ScrollPaperBy(-moved.x(), -moved.y());
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            m_paper->setCursor(m_paperView.DragCursor);
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (OnDblClick) OnDblClick();
        return true;
    case QEvent::ContextMenu:
        if (m_paperView.PopupMenu) {
            m_paperView.PopupMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        return false;
    default: return false;
    }
}

// --- thumbnail views --------------------------------------------------------------------------

void TPrintPreview::AddThumbnailView(TThumbnailPreview* view)
{
    // The list holds QPointers and does not own the views. A destroyed view turns null in it,
    // which is why the loops below test each entry.
    if (!view || m_thumbnails.contains(view)) return;
    m_thumbnails << view;
}

void TPrintPreview::RemoveThumbnailView(TThumbnailPreview* view)
{
    // The view leaves the list before its link is cleared, and a view that already belongs to
    // another preview keeps that link. A null argument drops the entries of destroyed views.
    m_thumbnails.removeAll(view);
    if (view && view->PrintPreview() == this) view->SetPrintPreview(nullptr);
}

void TPrintPreview::rebuildThumbnailViews()
{
    for (const auto& view : std::as_const(m_thumbnails))
        if (view) view->Rebuild();
}

void TPrintPreview::updateThumbnailViews(int first, int last)
{
    for (const auto& view : std::as_const(m_thumbnails))
        if (view) view->UpdatePages(first, last);
}

void TPrintPreview::repaintThumbnailViews()
{
    // Scroll areas paint on their viewport, so that is what gets updated. update() only schedules
    // the painting, so many calls during a scroll merge.
    for (const auto& view : std::as_const(m_thumbnails))
        if (view) view->viewport()->update();
}
