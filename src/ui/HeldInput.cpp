#include "ui/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

#include "platform/EventPump.h"

namespace {

// The user's doing: the platform's input and what Qt makes of it (a
// shortcut, a context menu, an input method's text, a drop). ShortcutOverride
// passes: it only asks the focused widget whether it wants a key, and the
// shortcut or key that follows is held. Hovering, entering and leaving pass
// too: they act on nothing.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::Drop:
        return true;
    default:
        return plat::IsUserInput(type);
    }
}

}  // namespace

THeldInput::THeldInput() { QCoreApplication::instance()->installEventFilter(this); }

THeldInput::~THeldInput()
{
    if (m_holding) QCoreApplication::instance()->removeEventFilter(this);
}

bool THeldInput::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_holding || !isInput(event->type())) return false;
    // A mouse move with no button down only tracks the pointer.
    if ((event->type() == QEvent::MouseMove || event->type() == QEvent::NonClientAreaMouseMove) &&
        static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
        return false;
    m_held.push_back(Held{watched, std::unique_ptr<QEvent>(event->clone())});
    return true;
}

void THeldInput::Release()
{
    if (!m_holding) return;
    m_holding = false;
    QCoreApplication::instance()->removeEventFilter(this);
    // What a released event does may end the session (a log-out): the rest
    // then goes to a window without it, as it would have.
    std::vector<Held> held = std::move(m_held);
    for (Held& h : held)
        if (h.receiver) QCoreApplication::sendEvent(h.receiver, h.event.get());
}
