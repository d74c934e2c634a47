#pragma once

// The program block: the application title, the main window, the splash,
// the saved placement, the queued start and the event loop.

#include <QStringList>

// The application object must exist and the program be initialised;
// arguments: the program's arguments without its path. The loop's code.
int RunZelvoMain(const QStringList& arguments);

