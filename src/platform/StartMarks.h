#pragma once

// Marks of a run's start for the program that started it: with
// ZELVO_START_MARKS naming a file descriptor the starter holds open (the
// write end of a pipe), each mark writes "<name> <ns> <process cpu ns>
// <thread cpu ns>\n" to it, the time read from the monotonic clock every
// process of the machine shares, so the starter measures from just before
// it executed the program. Without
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
#include <QPushButton>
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
    // The time, then the processor time the whole process and the marking
    // thread have had by then: on a busy core the time stretches with what
    // else runs there, the processor time is the run's own.
    const auto ns = [](clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%s %lld %lld %lld\n", name, ns(CLOCK_MONOTONIC),
                                ns(CLOCK_PROCESS_CPUTIME_ID), ns(CLOCK_THREAD_CPUTIME_ID));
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

// How a starter that asked for marks answers the log-in dialog. By default
// the run answers it itself with the dialog's OK once it is painted, after
// ZELVO_START_PAUSE_MS milliseconds (a person's look at the dialog; none
// unless set), and closes the window once it is painted with the book. With
// ZELVO_START_DRIVE=outside the starter answers from outside as a person
// does (a key sent through the window system) and watches the screen
// itself: the run then only marks, and closes the window a second and a
// half after its paint, so that the starter sees the window settle.
inline bool StartDrivenFromOutside() { return qEnvironmentVariable("ZELVO_START_DRIVE") == QLatin1String("outside"); }

inline int StartPauseMs() { return qBound(0, qEnvironmentVariableIntValue("ZELVO_START_PAUSE_MS"), 60000); }

// The dialog painted: its OK button (named BtOk) clicked after the pause,
// unless the starter answers it from outside.
inline void AnswerLogInWhenAsked(QWidget* dialog)
{
    if (StartDrivenFromOutside()) return;
    const auto click = [dialog] {
        StartMark("answered");
        if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("BtOk"))) ok->click();
    };
    const int pause = StartPauseMs();
    if (pause == 0) click();
    else QTimer::singleShot(pause, dialog, click);
}

// The window painted with the book: closed at once, or once the starter
// watching from outside has seen it settle.
inline void CloseWhenSeen(QWidget* window)
{
    if (!StartDrivenFromOutside()) {
        window->close();
        return;
    }
    QTimer::singleShot(1500, window, [window] { window->close(); });
}

}  // namespace plat
