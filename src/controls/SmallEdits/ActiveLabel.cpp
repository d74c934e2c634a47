/*
 * Mirrors an action's text, tool tip and enabled state into a label and sends a left click back to
 * the action. With no icon the plain label paints and measures itself; with one, painting and
 * sizeHint must use the same offsets or the caption is cut off. The guarded pointer turns null
 * when the action is destroyed, after which the last text stays and clicks do nothing.
 */
#include "controls/SmallEdits/ActiveLabel.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TActiveLabel::TActiveLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setCursor(Qt::PointingHandCursor);
}

void TActiveLabel::SetAction(QAction* action)
{
    // Without this a former action would go on refreshing the label, and setting the same one
    // twice would connect it twice.
    if (m_action) disconnect(m_action, nullptr, this, nullptr);
    m_action = action;
    if (action) connect(action, &QAction::changed, this, &TActiveLabel::actionChanged);
    actionChanged();
}

void TActiveLabel::actionChanged()
{
    if (m_action) {
        setText(m_action->text());
        setToolTip(m_action->toolTip());
        setEnabled(m_action->isEnabled());
    }
    updateGeometry();
    update();
}

bool TActiveLabel::hasImage() const { return m_action && !m_action->icon().isNull(); }

QRect TActiveLabel::CaptionRect(const QRect& area) const
{
    if (!hasImage()) return area;
    // Top and bottom move together, so the height stays: a picture 32 high moves the caption down
    // by 18.
    return area.adjusted(ImageSize.width() + 3, ImageSize.height() - 14, 0, ImageSize.height() - 14);
}

QSize TActiveLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    if (!hasImage()) return s;
    // The measured box follows the moved text and is at least as tall as the picture.
    s.rwidth() += ImageSize.width() + 3;
    // A text 15 high beside a picture 16 high gives max(15 + 2, 16) = 17.
    s.rheight() = std::max(s.height() + std::max(0, ImageSize.height() - 14), ImageSize.height());
    return s;
}

void TActiveLabel::paintEvent(QPaintEvent* event)
{
    if (!hasImage()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QIcon::Mode mode = m_action->isEnabled() ? QIcon::Normal : QIcon::Disabled;
    m_action->icon().paint(&p, QRect(QPoint(0, 0), ImageSize), Qt::AlignCenter, mode);
    const QRect r = CaptionRect(contentsRect());
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(), text(), foregroundRole());
}

void TActiveLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action &&
        m_action->isEnabled())
        m_action->trigger();
}

void TActiveLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    Q_EMIT mouseEntered();
}

void TActiveLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    Q_EMIT mouseLeft();
}
