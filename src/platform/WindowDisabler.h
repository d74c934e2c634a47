#pragma once

// Disables the program's other windows while something works in front of
// them (a progress window), and gives them back their input afterwards.
// The windows come back when restore() is called or when the guard dies,
// whichever is first: work that throws half-way unwinds through the guard,
// so no window is ever left dead.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace plat {

class WindowDisabler {
public:
    // Disables every visible, enabled top-level window except `keep`.
    explicit WindowDisabler(QWidget* keep = nullptr);
    ~WindowDisabler();
    WindowDisabler(const WindowDisabler&) = delete;
    WindowDisabler& operator=(const WindowDisabler&) = delete;

    // Re-enables the windows this guard disabled (those still alive). Once.
    void restore();
    // The windows it disabled and has not yet given back.
    QList<QWidget*> disabled() const;

private:
    QList<QPointer<QWidget>> m_windows;
};

}  // namespace plat
