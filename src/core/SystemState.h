#pragma once

#include <QString>

// Whether the machine has a network connection other than loopback.
bool IsInternetConnected();
// The program's work-offline mode: while on, the program does not reach out
// to the network on its own. Off at start.
bool IsWorkOffline();
void SetWorkOffline(bool offline);
// The user's application-data folder.
QString GetAppDataFolder();
