#include "platform/EventPump.h"

#include <atomic>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace plat {

bool IsUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseMove:
        return true;
    default:
        return false;
    }
}

namespace {

std::atomic<uint64_t> g_inputCount{0};

class InputWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // One event reaches the filter once per receiver it is offered to
        // (a key goes to the window, then the focus widget): counting each
        // pass only makes the count grow faster, which is all anyone reads.
        if (IsUserInput(event->type())) ++g_inputCount;
        return QObject::eventFilter(watched, event);
    }
};

// Owned by the application object, so it goes with it.
QPointer<InputWatch> g_watch;

bool g_pumping = false;

}  // namespace

void installInputWatch()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_watch) return;
    g_watch = new InputWatch(app);
    app->installEventFilter(g_watch);
}

uint64_t inputEventCount() { return g_inputCount.load(); }

InputActivity::InputActivity()
{
    installInputWatch();
    m_seen = inputEventCount();
}

bool InputActivity::arrivedSinceLastLook()
{
    installInputWatch();
    const uint64_t now = inputEventCount();
    return std::exchange(m_seen, now) != now;
}

void processOneMessage()
{
    if (g_pumping || !QCoreApplication::instance()) return;
    g_pumping = true;
    struct Reset {
        ~Reset() { g_pumping = false; }
    } reset;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace plat
