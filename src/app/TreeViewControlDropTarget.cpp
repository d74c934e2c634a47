/*
 * Passes a tree viewport's drag events to a reference-counted drop target and carries its answers
 * back to Qt. The event filter translates between Qt actions and drop effects and repeats
 * DragOver() from a timer while a drag is inside. DragOver() records the node under the pointer,
 * and Drop() delivers to that recorded node. Filter and target point at each other, so whichever
 * ends first must clear the other's pointer. The registration owns one reference, given back once,
 * by Revoke() or when the viewport destroys the filter.
 */
#include "app/TreeViewControlDropTarget.h"

#include <QDragMoveEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "core/Clock.h"

namespace {
constexpr uint32_t kExpandDelayMs = 800;
constexpr uint32_t kScrollIntervalMs = 80;
// The window system repeats DragOver while the pointer rests; Qt sends a
// move only when it moves, so the filter repeats the last one itself, or a
// resting pointer would never open a folder or keep scrolling.
constexpr int kRepeatMs = 50;

Qt::DropAction toAction(int effect)
{
    switch (effect) {
    case DROPEFFECT_COPY: return Qt::CopyAction;
    case DROPEFFECT_MOVE: return Qt::MoveAction;
    default: return Qt::IgnoreAction;
    }
}

int toEffect(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction: return DROPEFFECT_MOVE;
    default: return DROPEFFECT_NONE;
    }
}
}  // namespace

// Lives on the tree's viewport (a child of it, so it goes with the tree) and
// turns the viewport's drag events into the drop target's calls.
class TTreeDropEventFilter : public QObject {
public:
    TTreeDropEventFilter(TTreeViewControlDropTarget* target, QWidget* viewport) : QObject(viewport), m_target(target)
    {
        viewport->installEventFilter(this);
        m_repeat.setInterval(kRepeatMs);
        // The effect of a repeated call is dropped: a timer tick has no event to answer, so the
        // answer to the last real move stands.
        QObject::connect(&m_repeat, &QTimer::timeout, this, [this] {
            int effect = DROPEFFECT_NONE;
            if (m_target) m_target->DragOver(m_lastPoint, effect);
        });
    }
    // m_target is still set here only when the viewport deletes its child filter. Revoke() and the
    // target's destructor call detach() first, so the reference is not released twice.
    ~TTreeDropEventFilter() override
    {
        if (m_target) m_target->registrationEnded();
    }
    void detach() { m_target = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_target) return false;
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* e = static_cast<QDragEnterEvent*>(event);
            int effect = toEffect(e->proposedAction());
            m_target->DragEnter(e->mimeData(), e->position().toPoint(), effect);
            // Accepted whatever the node, because Qt sends moves only to a widget that accepted
            // the enter. Each move then decides for its own position.
            e->acceptProposedAction();
            m_repeat.start();
            return true;
        }
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            m_lastPoint = e->position().toPoint();
            int effect = DROPEFFECT_NONE;
            m_target->DragOver(m_lastPoint, effect);
            e->setDropAction(toAction(effect));
            if (effect == DROPEFFECT_NONE) e->ignore();
            else e->accept();
            return true;
        }
        case QEvent::DragLeave:
            m_repeat.stop();
            m_target->DragLeave();
            return true;
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            m_repeat.stop();
            int effect = toEffect(e->dropAction());
            m_target->Drop(e->mimeData(), e->position().toPoint(), effect);
            e->setDropAction(toAction(effect));
            e->accept();
            return true;
        }
        default: return QObject::eventFilter(watched, event);
        }
    }

private:
    TTreeViewControlDropTarget* m_target;
    QTimer m_repeat;
    QPoint m_lastPoint;
};

TTreeViewControlDropTarget::TTreeViewControlDropTarget(QTreeView* tree, TNodeElement nodeElement)
    : m_tree(tree), m_nodeElement(std::move(nodeElement))
{
    // The registration's reference.
    AddRef();
    tree->setAcceptDrops(true);
    tree->viewport()->setAcceptDrops(true);
    // The viewport owns the filter as its parent. m_filter is a plain pointer, valid until
    // registrationEnded() or Revoke() clears it.
    m_filter = new TTreeDropEventFilter(this, tree->viewport());
}

TTreeViewControlDropTarget::~TTreeViewControlDropTarget()
{
    // Both ways of ending the registration clear m_filter before Release(), so this covers a
    // target destroyed while still registered. Without detach() the filter's destructor would call
    // back into this object.
    if (m_filter) {
        m_filter->detach();
        delete m_filter;
    }
}

void TTreeViewControlDropTarget::Revoke()
{
    // A second call, or one after the tree has gone, stops here and releases nothing.
    if (!m_filter) return;
    TTreeDropEventFilter* filter = std::exchange(m_filter, nullptr);
    filter->detach();
    if (m_tree) m_tree->viewport()->removeEventFilter(filter);
    delete filter;
    // Must stay last: it may drop the final reference and destroy this object.
    Release();
}

void TTreeViewControlDropTarget::registrationEnded()
{
    // Runs inside the filter's destructor. Cleared before Release(), or the target's destructor
    // could delete the same filter again.
    m_filter = nullptr;
    Release();
}

ComPtr<IDropTargetContainer> TTreeViewControlDropTarget::containerAt(const QModelIndex& node)
{
    if (!node.isValid() || !m_nodeElement) return nullptr;
    return query<IDropTargetContainer>(m_nodeElement(node));
}

HRESULT TTreeViewControlDropTarget::DragEnter(const QMimeData* data, const QPoint&, int&)
{
    // Borrowed for the length of the drag: DragOver() hands it to the container, and DragLeave()
    // and Drop() clear it.
    m_data = data;
    return S_OK;
}

HRESULT TTreeViewControlDropTarget::DragOver(const QPoint& point, int& effect)
{
    effect = DROPEFFECT_NONE;
    if (!m_tree) return S_OK;
    const uint32_t now = GetTickCount();
    const QModelIndex node = m_tree->indexAt(point);
    // Hover time builds up only on the same node with children; another node, a leaf or empty
    // space restarts it.
    if (node.isValid() && node == QModelIndex(m_dropTarget) && m_tree->model()->hasChildren(node)) {
        if (!m_tree->isExpanded(node)) {
            // Strictly more than the delay: entered at tick 1000, a node stays closed at 1800 and
            // opens at 1850. The unsigned difference stays right when the tick count wraps past
            // zero.
            if (now - m_hoverTime > kExpandDelayMs) {
                m_tree->expand(node);  // one level
                m_hoverTime = now;
            }
        } else {
            m_hoverTime = now;
        }
    } else {
        m_hoverTime = now;
        m_dropTarget = node;
    }
    // The node was looked up before this scroll, so effect speaks of the row that was under the
    // pointer; the next call looks again.
    autoScroll(point, now);
    if (ComPtr<IDropTargetContainer> container = containerAt(node)) effect = container->GetDropEffect(m_data);
    return S_OK;
}

void TTreeViewControlDropTarget::autoScroll(const QPoint& point, uint32_t now)
{
    // After a pass at tick 1000, a call at 1050 is skipped and one at 1100 goes through.
    if (now - m_scrollTime < kScrollIntervalMs) return;
    // The edge zone is one text line deep. With a height of 16 in a viewport 300 high, y below 16
    // scrolls up and y above 284 scrolls down; a corner scrolls both ways.
    const int margin = QFontMetrics(m_tree->font()).height();
    const QSize area = m_tree->viewport()->size();
    QScrollBar* v = m_tree->verticalScrollBar();
    QScrollBar* h = m_tree->horizontalScrollBar();
    if (point.y() < margin) v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() > area.height() - margin) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (point.x() < margin) h->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.x() > area.width() - margin) h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_scrollTime = now;
}

HRESULT TTreeViewControlDropTarget::DragLeave()
{
    m_dropTarget = QModelIndex();
    m_data = nullptr;
    return S_OK;
}

// Ignores the point and uses the node of the last DragOver(). Without a container there nothing is
// delivered and the result is S_OK. The container gets effect by value, so the caller's value
// comes back unchanged.
HRESULT TTreeViewControlDropTarget::Drop(const QMimeData* data, const QPoint&, int& effect)
{
    HRESULT result = S_OK;
    if (ComPtr<IDropTargetContainer> container = containerAt(m_dropTarget)) result = container->Drop(data, effect);
    m_dropTarget = QModelIndex();
    m_data = nullptr;
    return result;
}
