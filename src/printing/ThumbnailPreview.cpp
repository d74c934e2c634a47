/*
 * Shows the pages of a print preview as a list of small pictures and steers the preview from
 * there. The items hold just page numbers; the delegate has each one painted from the preview's
 * stored page, so a change of content needs a repaint and a change of page count a rebuild.
 * Selecting an item moves the preview to that page, and a page change in the preview moves the
 * selection, with m_rebuilding keeping the one from setting off the other. On the current page a
 * marker shows the visible part; dragging it scrolls the preview, and dragging its corner zooms.
 */
#include "printing/ThumbnailPreview.h"

#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "printing/Preview.h"

// Draws each page's thumbnail when its item comes into view.
class TThumbnailDelegate : public QStyledItemDelegate {
public:
    // The view is also the parent, so it deletes the delegate and m_view stays valid for the
    // delegate's life.
    explicit TThumbnailDelegate(TThumbnailPreview* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int page = index.row() + 1;
        const bool current = m_view->m_preview && m_view->m_preview->CurrentPage() == page;
        m_view->paintItem(*painter, option.rect, page, current);
        QRect caption = option.rect;
        // The number stands just under the picture's box, inside the extra height that sizeHint
        // adds.
        caption.setTop(option.rect.top() + m_view->BoxSize().height() + 2);
        painter->setPen(option.palette.color(QPalette::Text));
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(caption, option.palette.highlight());
            painter->setPen(option.palette.color(QPalette::HighlightedText));
        }
        painter->drawText(caption, Qt::AlignHCenter | Qt::AlignTop, QString::number(page));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return m_view->BoxSize() + QSize(0, option.fontMetrics.height() + 4);
    }

private:
    TThumbnailPreview* m_view;
};

TThumbnailPreview::TThumbnailPreview(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("ThumbView"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TThumbnailDelegate(this));
    // Needed for the cursor changes over the marker, which happen with no button pressed.
    setMouseTracking(true);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { selectionChangedTo(); });
}

TThumbnailPreview::~TThumbnailPreview()
{
    // The preview must not keep a pointer to a view that is gone.
    if (m_preview) m_preview->RemoveThumbnailView(this);
}

// The new preview is stored before the old one is told, so a call back during the change already
// meets the new one. Passing null detaches the view and leaves the list empty.
void TThumbnailPreview::SetPrintPreview(TPrintPreview* preview)
{
    if (preview == m_preview) return;
    TPrintPreview* old = m_preview;
    m_preview = preview;
    if (old) old->RemoveThumbnailView(this);
    if (preview) preview->AddThumbnailView(this);
    Rebuild();
}

void TThumbnailPreview::SetZoom(int zoom)
{
    // Zero must stay out, because the mouse handlers divide by the zoom.
    if (zoom <= 0 || zoom == m_zoom) return;
    m_zoom = zoom;
    Rebuild();
}

void TThumbnailPreview::SetAllowReorder(bool allow)
{
    m_allowReorder = allow;
    setDragDropMode(allow ? QAbstractItemView::InternalMove : QAbstractItemView::NoDragDrop);
    setMovement(allow ? QListView::Snap : QListView::Static);
}

// The page at the thumbnail's zoom plus border on both sides and one shadow. A page of 794 by 1123
// at 10 percent, with border 1 and shadow 3, gives 79 + 5 by 112 + 5. PaperRectOf and paintItem
// take the same frame off again.
QSize TThumbnailPreview::BoxSize() const
{
    const QSize paper = m_preview ? m_preview->PaperPixels() : QSize(210, 297);
    const int frame = 2 * m_paperView.BorderWidth + m_paperView.ShadowWidth;
    return QSize(paper.width() * m_zoom / 100 + frame, paper.height() * m_zoom / 100 + frame);
}

void TThumbnailPreview::Rebuild()
{
    // Clearing the list and setting the current row both change the selection; the flag keeps
    // selectionChangedTo from passing that on to the preview.
    m_rebuilding = true;
    clear();
    const QSize box = BoxSize();
    setIconSize(box);
    setSpacing(std::max(SpacingHorizontal, SpacingVertical) / 2);
    setGridSize(box + QSize(SpacingHorizontal, SpacingVertical + fontMetrics().height() + 4));
    const int count = m_preview ? m_preview->PageCount() : 0;
    for (int i = 1; i <= count; ++i) {
        auto* item = new QListWidgetItem(QString::number(i), this);
        item->setSizeHint(box + QSize(0, fontMetrics().height() + 4));
    }
    if (m_preview && m_preview->CurrentPage() > 0) {
        setCurrentRow(m_preview->CurrentPage() - 1);
        scrollToItem(item(m_preview->CurrentPage() - 1));
    }
    // Brought in line with the preview, so that the next selection is compared with the right
    // page.
    m_selectedPage = m_preview ? m_preview->CurrentPage() : 0;
    m_rebuilding = false;
}

void TThumbnailPreview::UpdatePages(int, int)
{
    // Pages may have come or gone: the items follow the page count.
    if (!m_preview || count() != m_preview->PageCount()) {
        Rebuild();
        return;
    }
    viewport()->update();
}

void TThumbnailPreview::CurrentPageChanged()
{
    if (!m_preview) return;
    const int page = m_preview->CurrentPage();
    // Moves the row only when it differs. When the change began with a click in this list, the row
    // is already right and the user's selection is left alone.
    if (page > 0 && currentRow() != page - 1) {
        m_rebuilding = true;
        setCurrentRow(page - 1);
        scrollToItem(item(page - 1));
        m_rebuilding = false;
        m_selectedPage = page;
    }
    // Also without a change of row, since the current-page marker has to be drawn anew.
    viewport()->update();
}

void TThumbnailPreview::selectionChangedTo()
{
    if (m_rebuilding || !m_preview) return;
    const int page = currentRow() + 1;
    // The current item can be unselected, for instance by a Ctrl+click; that does not move the
    // preview.
    if (page < 1 || !currentItem() || !currentItem()->isSelected()) return;
    if (page == m_selectedPage) return;
    const int old = m_selectedPage;
    // Set before the handlers and the preview are called, so a nested selection change for the
    // same page stops at the test above. The order outside is: old page unselected, preview moved,
    // new page selected.
    m_selectedPage = page;
    if (old > 0 && OnPageUnselect) OnPageUnselect(old);
    m_preview->SetCurrentPage(page);
    if (OnPageSelect) OnPageSelect(page);
}

TIntegerList TThumbnailPreview::SelectedPages() const
{
    TIntegerList pages;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) pages << index.row() + 1;
    // The selection model promises no order; PrintSelected relies on this one to print in page
    // order.
    std::sort(pages.begin(), pages.end());
    return pages;
}

void TThumbnailPreview::DeleteSelected()
{
    // A copy taken before the first removal, because a rebuild on the way would clear the
    // selection. With pages 2 and 5 selected, removing 2 first would turn 5 into 4.
    TIntegerList pages = SelectedPages();
    // The highest page first, so the numbers of the others stay.
    std::sort(pages.begin(), pages.end(), std::greater<int>());
    for (int p : pages) {
        if (m_preview)
            m_preview->RemovePage(p);
        else
            delete takeItem(p - 1);
    }
}

void TThumbnailPreview::PrintSelected()
{
    if (m_preview) m_preview->PrintPageList(SelectedPages());
}

// The paper within the item, without border and shadow, in viewport coordinates. It has to follow
// the same geometry as paintItem, or the marker and the mouse would miss the drawn page. Null for
// a page without an item.
QRect TThumbnailPreview::PaperRectOf(int pageNo) const
{
    QListWidgetItem* it = item(pageNo - 1);
    if (!it) return QRect();
    const QRect itemRect = visualItemRect(it);
    const QSize box = BoxSize();
    const int left = itemRect.left() + (itemRect.width() - box.width()) / 2;
    const int b = m_paperView.BorderWidth;
    return QRect(left + b, itemRect.top() + b, box.width() - 2 * b - m_paperView.ShadowWidth,
                 box.height() - 2 * b - m_paperView.ShadowWidth);
}

QRect TThumbnailPreview::MarkerRect() const
{
    if (!m_preview || m_preview->CurrentPage() < 1) return QRect();
    const QRect paper = PaperRectOf(m_preview->CurrentPage());
    const QRect visible = m_preview->VisiblePaperRect();
    // From the preview's zoom to the thumbnail's.
    const double scale = double(m_zoom) / std::max(1, m_preview->Zoom());
    // At preview zoom 100 and thumbnail zoom 10 the scale is 0.1, so a visible part of 400 by 300
    // is marked as 40 by 30. At least one pixel is kept each way.
    return QRect(paper.left() + int(visible.left() * scale), paper.top() + int(visible.top() * scale),
                 std::max(1, int(visible.width() * scale)), std::max(1, int(visible.height() * scale)));
}

void TThumbnailPreview::paintItem(QPainter& painter, const QRect& itemRect, int pageNo, bool current)
{
    const QSize box = BoxSize();
    const QRect boxRect(itemRect.left() + (itemRect.width() - box.width()) / 2, itemRect.top(), box.width(),
                        box.height());
    const int b = m_paperView.BorderWidth;
    const int s = m_paperView.ShadowWidth;
    const QRect paper(boxRect.left() + b, boxRect.top() + b, box.width() - 2 * b - s, box.height() - 2 * b - s);
    painter.save();
    // Two strips, right and below, each starting a shadow's width in from the corner so the shadow
    // looks offset.
    if (s > 0) {
        painter.fillRect(QRect(paper.right() + 1 + b, boxRect.top() + s, s, box.height() - s), m_paperView.ShadowColor);
        painter.fillRect(QRect(boxRect.left() + s, paper.bottom() + 1 + b, box.width() - s, s), m_paperView.ShadowColor);
    }
    painter.fillRect(paper, m_paperView.PaperColor);
    if (m_preview) {
        // The thumbnails can be grey regardless of the preview, or follow the preview's own grey
        // setting.
        const bool gray = Grayscale == tgsAlways ||
                          (Grayscale == tgsPreview && (m_preview->Grayscale & gsPreview));
        m_preview->PaintPage(pageNo, painter, gray, paper);
    }
    if (b > 0) {
        painter.setPen(QPen(m_paperView.BorderColor, b));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(paper.adjusted(-b, -b, b - 1, b - 1));
    }
    // No marker when the whole page is in view. During a resize the rectangle under the mouse is
    // shown, as the preview has not changed yet.
    if (current && m_preview && m_preview->CanScroll()) {
        const QRect marker = m_dragMode == dmResize ? m_resizeRect : MarkerRect();
        painter.setPen(QPen(MarkerColor, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(marker);
        painter.fillRect(QRect(marker.right() - 2, marker.bottom() - 2, 5, 5), MarkerColor);
    }
    painter.restore();
}

int TThumbnailPreview::pageAt(const QPoint& pos) const
{
    QListWidgetItem* it = itemAt(pos);
    return it ? row(it) + 1 : 0;
}

void TThumbnailPreview::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QRect marker = MarkerRect();
    if (event->button() == Qt::LeftButton && m_preview && m_preview->CanScroll() && !marker.isNull()) {
        // The corner is tested before the inside, since it belongs to both. These presses do not
        // reach the list, so grabbing the marker leaves the selection as it is.
        if ((pos - marker.bottomRight()).manhattanLength() <= 8) {
            m_dragMode = dmResize;
            m_resizeRect = marker;
            return;
        }
        if (marker.contains(pos)) {
            m_dragMode = dmMove;
            m_lastMouse = pos;
            return;
        }
    }
    QListWidget::mousePressEvent(event);
    // After the list has handled the press, so the handler finds the selection up to date.
    if (const int page = pageAt(pos); page > 0 && OnPageClick) OnPageClick(page);
}

void TThumbnailPreview::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragMode == dmMove && m_preview) {
        const QPoint moved = pos - m_lastMouse;
        m_lastMouse = pos;
        // The reverse of MarkerRect's scale: at preview zoom 100 and thumbnail zoom 10, three
        // pixels of mouse travel scroll the paper by 30.
        const double scale = double(m_preview->Zoom()) / m_zoom;
        m_preview->ScrollPaperBy(int(moved.x() * scale), int(moved.y() * scale));
        return;
    }
    if (m_dragMode == dmResize && m_preview) {
        const QRect paper = PaperRectOf(m_preview->CurrentPage());
        // The corner stays on the paper and at least 8 pixels from the marker's top left, so the
        // rectangle cannot turn inside out.
        QPoint corner(std::clamp(pos.x(), m_resizeRect.left() + 8, paper.right()),
                      std::clamp(pos.y(), m_resizeRect.top() + 8, paper.bottom()));
        m_resizeRect.setBottomRight(corner);
        viewport()->update();
        return;
    }
    const QRect marker = MarkerRect();
    if (!marker.isNull() && (pos - marker.bottomRight()).manhattanLength() <= 8)
        viewport()->setCursor(Qt::SizeFDiagCursor);
    else if (marker.contains(pos) && m_preview && m_preview->CanScroll())
        viewport()->setCursor(m_paperView.DragCursor);
    else
        viewport()->setCursor(m_paperView.Cursor);
    QListWidget::mouseMoveEvent(event);
}

void TThumbnailPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragMode == dmResize && m_preview) {
        // Reset before zooming, so that a repaint uses the preview's new visible part instead of
        // the dragged rectangle.
        m_dragMode = dmNone;
        // The marked part, in paper pixels at 100 percent.
        const QRect paper = PaperRectOf(m_preview->CurrentPage());
        // At thumbnail zoom 10 the factor is 10: a part at 20, 30 sized 40 by 50 becomes 200, 300
        // sized 400 by 500.
        const double scale = 100.0 / m_zoom;
        const QRect part = m_resizeRect.translated(-paper.topLeft());
        m_preview->ZoomToRect(QRect(int(part.left() * scale), int(part.top() * scale), int(part.width() * scale),
                                    int(part.height() * scale)));
        viewport()->update();
        return;
    }
    if (m_dragMode == dmMove) {
        m_dragMode = dmNone;
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void TThumbnailPreview::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (const int page = pageAt(event->position().toPoint()); page > 0 && OnPageDblClick) OnPageDblClick(page);
}

void TThumbnailPreview::dropEvent(QDropEvent* event)
{
    // A page dropped on another page's place moves there.
    if (!m_allowReorder || !m_preview || event->source() != this) {
        event->ignore();
        return;
    }
    const int from = currentRow() + 1;
    int to = pageAt(event->position().toPoint());
    // Dropped where there is no item, the page goes to the end.
    if (to == 0) to = m_preview->PageCount();
    // Keeps Qt from moving or removing list items itself; the preview does the move, and the list
    // shows its pages. Only the current page moves, even if several are selected.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    m_preview->MovePage(from, to);
}
