#pragma once

// Two questions long loops and the idle scheduler ask of the event loop:
// has the user been busy, and please let one round of events through.
//
// Qt cannot look into its queue the way a Windows program peeks at its
// messages. Instead an application event filter counts user input (keys,
// mouse, wheel, touch) as it passes by, and a consumer asks whether any
// arrived since it last looked. A user typing or dragging produces a steady
// stream, so a periodic look finds input exactly while the user is busy.

#include <cstdint>

#include <QEvent>

namespace plat {

// Whether an event of this kind is the user's own input (a key, a button,
// the mouse, the wheel, touch, a tablet) as the platform delivers it.
bool IsUserInput(QEvent::Type type);

// Installs the input watch on the application (once; later calls do
// nothing). Making an InputActivity installs it too.
void installInputWatch();

// The number of user input events the watch has seen.
uint64_t inputEventCount();

// One consumer's view of the input stream (each consumer keeps its own, so
// one looking does not hide the input from another).
class InputActivity {
public:
    InputActivity();
    // True when input arrived since the previous call (or since construction).
    bool arrivedSinceLastLook();

private:
    uint64_t m_seen;
};

// Lets the pending events through once (a short processEvents that does not
// wait for new ones). A call made while one is already running does nothing,
// so a handler reached from inside cannot recurse into the pump without end.
void processOneMessage();

}  // namespace plat
