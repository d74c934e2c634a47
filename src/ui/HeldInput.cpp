#include "ui/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>

namespace {

// The user's doing. ShortcutOverride passes: it only asks the focused
// widget whether it wants a key, and the shortcut or key that follows is
// held. Hovering, entering and leaving pass too: they act on nothing.
bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::Drop:
        return true;
    default:
        return false;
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
    if (event->type() == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton)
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
