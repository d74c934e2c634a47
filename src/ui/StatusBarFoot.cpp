/*
 * Draws a status bar in panels whose widths and contents come from two callbacks set by the owner,
 * Widths and PaintPanel. PanelRect and PanelAt both add up the widths from the left, so painting
 * and double clicks agree on where a panel lies. With no Widths set there are no panels, just the
 * background and the line on top.
 */
#include "ui/StatusBarFoot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

TStatusBarFoot::TStatusBarFoot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SBarFoot"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TStatusBarFoot::sizeHint() const { return QSize(400, fontMetrics().height() + 8); }

QRect TStatusBarFoot::PanelRect(int panel) const
{
    const QList<int> widths = Widths ? Widths() : QList<int>();
    int left = 0;
    for (int i = 0; i < widths.size(); ++i) {
        if (i == panel) return QRect(left, 0, widths[i], height());
        left += widths[i];
    }
    return {};
}

int TStatusBarFoot::PanelAt(int x) const
{
    const QList<int> widths = Widths ? Widths() : QList<int>();
    int left = 0;
    for (int i = 0; i < widths.size(); ++i) {
        // The right edge belongs to the next panel: with widths 100 and 50, x = 99 is panel 0, x =
        // 100 is panel 1, and x = 150 gives -1, which the double click ignores.
        if (x >= left && x < left + widths[i]) return i;
        left += widths[i];
    }
    return -1;
}

void TStatusBarFoot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QList<int> widths = Widths ? Widths() : QList<int>();
    for (int i = 0; i < widths.size(); ++i) {
        const QRect r = PanelRect(i);
        if (PaintPanel) {
            painter.save();
            painter.setClipRect(r);
            PaintPanel(painter, i, r.adjusted(2, 1, -2, -1));
            painter.restore();
        }
        // A thin divider between panels.
        if (i + 1 < widths.size()) {
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawLine(r.right(), r.top() + 3, r.right(), r.bottom() - 3);
        }
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
}

void TStatusBarFoot::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int panel = PanelAt(int(event->position().x()));
    if (panel >= 0) emit panelDoubleClicked(panel);
}
