/*
 * Lays out direct child widgets through two optional callbacks, one sorting them and one setting
 * each rectangle, again after every resize or change of parent.
 */
#include "controls/SmallEdits/Layer.h"

#include <QEvent>

#include <algorithm>

TLayer::TLayer(QWidget* parent) : QWidget(parent) {}

void TLayer::Realign()
{
    if (!OnCustomAlignPosition && !OnCustomAlignInsertBefore) return;
    // Direct children only; the stable sort keeps their existing order where the handler prefers
    // neither.
    QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (OnCustomAlignInsertBefore)
        std::stable_sort(children.begin(), children.end(), [this](QWidget* a, QWidget* b) {
            return OnCustomAlignInsertBefore(a, b);
        });
    // One rectangle shared by all calls: if the first handler call cuts 30 from a width of 100,
    // the next child sees 70.
    QRect free = contentsRect();
    for (QWidget* child : children) {
        QRect bounds = child->geometry();
        if (OnCustomAlignPosition) OnCustomAlignPosition(child, bounds, free);
        child->setGeometry(bounds);
    }
}

void TLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Realign();
}

bool TLayer::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // A new parent places the children at once.
    if (event->type() == QEvent::ParentChange) Realign();
    return handled;
}
