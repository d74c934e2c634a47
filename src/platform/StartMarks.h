#pragma once

// Marks of a run's start for the program that started it: with
// ZELVO_START_MARKS naming a file descriptor the starter holds open (the
// write end of a pipe), each mark writes "<name> <ns>\n" to it, the time
// read from the monotonic clock every process of the machine shares, so
// the starter measures from just before it executed the program. Without
// the variable nothing is written and nothing is watched. Header only: the
// bare programs the start is weighed against use it as the program does.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <utility>

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace plat {

inline int StartMarksDescriptor()
{
    static const int fd = [] {
        const char* value = std::getenv("ZELVO_START_MARKS");
        if (!value || !*value) return -1;
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        return end && !*end && n >= 0 && n < 1 << 20 ? int(n) : -1;
    }();
    return fd;
}

inline bool StartMarksWanted() { return StartMarksDescriptor() >= 0; }

inline void StartMark(const char* name)
{
    const int fd = StartMarksDescriptor();
    if (fd < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", name,
                                static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (n > 0 && n < int(sizeof line)) {
        // One write of a short line to a pipe is whole; a starter gone is no fault of the run.
        const ssize_t written = ::write(fd, line, size_t(n));
        (void)written;
    }
}

// Calls `then` with the window once a widget of a top-level window that
// `which` takes has been painted and the whole repaint pass is over (the
// call is queued behind it); once.
class WhenPaintedFilter : public QObject {
public:
    WhenPaintedFilter(std::function<bool(QWidget*)> which, std::function<void(QWidget*)> then)
        : m_which(std::move(which)), m_then(std::move(then))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_fired) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (m_which(window)) {
                m_fired = true;
                QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(window)] {
                    if (target) m_then(target);
                    deleteLater();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QWidget*)> m_which;
    std::function<void(QWidget*)> m_then;
    bool m_fired = false;
};

inline void WhenPainted(std::function<bool(QWidget*)> which, std::function<void(QWidget*)> then)
{
    auto* filter = new WhenPaintedFilter(std::move(which), std::move(then));
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace plat
