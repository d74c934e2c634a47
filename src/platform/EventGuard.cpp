#include "platform/EventGuard.h"

#include <exception>

#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMetaEnum>
#include <QPointer>

#include "platform/AppTitle.h"
#include "platform/MsgBox.h"

namespace plat {

namespace {

Q_LOGGING_CATEGORY(lcEvents, "zelvo.events")

// Depth of menu events on this thread's stack.
thread_local int t_menuDepth = 0;
// One error box at a time: a fault that repeats (a paint) while its box
// waits or shows is logged only.
bool g_boxPending = false;

bool isMenuReceiver(QObject* receiver)
{
    if (!receiver || !receiver->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(receiver);
    return qobject_cast<QMenu*>(widget->window()) || qobject_cast<QMenuBar*>(widget);
}

class TMenuDepth {
public:
    explicit TMenuDepth(bool menu) : m_menu(menu)
    {
        if (m_menu) ++t_menuDepth;
    }
    ~TMenuDepth()
    {
        if (m_menu) --t_menuDepth;
    }
    TMenuDepth(const TMenuDepth&) = delete;
    TMenuDepth& operator=(const TMenuDepth&) = delete;

private:
    bool m_menu;
};

QString describeEvent(QObject* receiver, QEvent* event)
{
    const char* type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    QString text = type ? QString::fromLatin1(type) : QString::number(int(event->type()));
    if (receiver) {
        text += QStringLiteral(" on ") + QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty()) text += QStringLiteral(" \"%1\"").arg(receiver->objectName());
    }
    return text;
}

// Logs the fault under what failed and shows its text in an error box
// once the failed event is done: the box's own loop must not run inside a
// paint or a menu.
void report(const QString& what, const std::exception& fault)
{
    const QString text = QString::fromUtf8(fault.what());
    qCCritical(lcEvents).noquote() << what << "failed:" << text;
    if (g_boxPending || !qApp) return;
    g_boxPending = true;
    QMetaObject::invokeMethod(
        qApp,
        [text] {
            messageBox(text, AppTitle(), MB_OK | MB_ICONERROR);
            g_boxPending = false;
        },
        Qt::QueuedConnection);
}

}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    TMenuDepth depth(isMenuReceiver(receiver));
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& fault) {
        report(QStringLiteral("event ") + describeEvent(receiver, event), fault);
        return true;
    }
}

void RunCommand(QObject* context, const QString& name, std::function<void()> command)
{
    if (!command) return;
    // Caught here rather than at the dispatch: the fault does not unwind
    // through the toolkit's frames, which would leave their state behind.
    auto run = [name, command = std::move(command)] {
        try {
            command();
        } catch (const std::exception& fault) {
            report(QStringLiteral("command ") + name, fault);
        }
    };
    if (!InMenuEvent()) {
        run();
        return;
    }
    QObject* owner = context ? context : qApp;
    if (owner) QMetaObject::invokeMethod(owner, std::move(run), Qt::QueuedConnection);
}

bool InMenuEvent() { return t_menuDepth > 0; }

}  // namespace plat
