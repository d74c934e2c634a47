#pragma once

// Where the user's events enter the program, and how the commands they
// choose run.
//
// One guard for the user's events: an exception that escapes a command, a
// slot or a paint is caught, logged under "zelvo.events" with the command's
// name (or the event and its receiver), and shown in an error box with its
// text once the event is done; the program goes on. Commands are guarded
// where they are dispatched (RunCommand), everything else where the
// application dispatches the event. It is the last resort: a fault it
// reports is fixed where it arises.
//
// A command chosen in a menu runs after the menu has finished with the
// click or key that chose it. A command may let events through (a progress
// window does); done inside the menu's own handler, that could free the
// menu while its code is still running.

#include <functional>

#include <QApplication>
#include <QString>

namespace plat {

// The program's application, and every GUI test program's.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs the user's command named name (its caption): at once, or, while a
// menu or menu bar handles the event that chose it, queued on context until
// that event is done. A queued command is dropped when context goes first
// (null: the application). A command that fails is reported by its name
// and the program goes on.
void RunCommand(QObject* context, const QString& name, std::function<void()> command);

// Whether a menu or menu bar is handling an event on this thread now.
bool InMenuEvent();

}  // namespace plat
