/*
 * Widens the labels of a window so that the boxes after them start at one x position. LineUpLabels
 * hangs a helper object on the window, owned by it, which answers each Show event by measuring and
 * setting the widths from a zero timer, back in the event loop. FormLabels gathers the label
 * widgets of one form to pass in.
 */
#include "core/FormLineUp.h"

#include <algorithm>

#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

namespace {

class TLabelLineUp : public QObject {
public:
    TLabelLineUp(QWidget* window, const QList<QWidget*>& labels) : QObject(window), m_window(window)
    {
        for (QWidget* l : labels)
            if (l) m_labels << l;
        window->installEventFilter(this);
        // A window already on screen sends no Show event until it is next shown, so its first run
        // is queued here.
        if (window->isVisible()) QTimer::singleShot(0, this, [this] { lineUp(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { lineUp(); });
        return false;
    }

private:
    void lineUp()
    {
        QList<QWidget*> labels;
        for (QWidget* l : m_labels)
            if (l && !l->isHidden()) labels << l;
        if (m_window->layout()) m_window->layout()->activate();
        // A page of a stack not shown has no place yet: it takes the shown one's.
        for (QWidget* label : labels)
            for (QWidget* w = label; w && w != m_window; w = w->parentWidget())
                if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()); stack && w != stack->currentWidget()) {
                    w->setGeometry(stack->currentWidget()->geometry());
                    if (w->layout()) w->layout()->activate();
                }
        QList<int> lefts;
        int boxes = 0;
        for (QWidget* label : labels) {
            lefts << label->mapTo(m_window, QPoint(0, 0)).x();
            boxes = std::max(boxes, lefts.last() + label->sizeHint().width());
        }
        // Labels at x 10 and 30 with hints of 80 and 70 give boxes = 100, so their widths become
        // 90 and 70.
        for (int i = 0; i < labels.size(); ++i) labels[i]->setMinimumWidth(boxes - lefts[i]);
    }

    QWidget* m_window;
    // A label destroyed later turns null here and is skipped.
    QList<QPointer<QWidget>> m_labels;
};

}  // namespace

void LineUpLabels(QWidget* window, const QList<QWidget*>& labels)
{
    if (window) new TLabelLineUp(window, labels);
}

QList<QWidget*> FormLabels(QFormLayout* form)
{
    QList<QWidget*> labels;
    for (int row = 0; form && row < form->rowCount(); ++row)
        if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget())
            labels << item->widget();
    return labels;
}
