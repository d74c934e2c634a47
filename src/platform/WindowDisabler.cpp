#include "platform/WindowDisabler.h"

#include <utility>

#include <QApplication>

namespace plat {

WindowDisabler::WindowDisabler(QWidget* keep)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    // Only windows that are enabled now: one disabled by someone else stays
    // that someone's to enable again.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == keep || !w->isVisible() || !w->isEnabled()) continue;
        w->setEnabled(false);
        m_windows.append(w);
    }
}

WindowDisabler::~WindowDisabler() { restore(); }

void WindowDisabler::restore()
{
    const auto windows = std::exchange(m_windows, {});
    for (const QPointer<QWidget>& w : windows)
        if (w) w->setEnabled(true);
}

QList<QWidget*> WindowDisabler::disabled() const
{
    QList<QWidget*> r;
    for (const QPointer<QWidget>& w : m_windows)
        if (w) r.append(w);
    return r;
}

}  // namespace plat
