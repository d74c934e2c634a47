#pragma once

// Hands the application core the makers of the list classes it offers
// (app/ListServices.h). Start-up calls it once, before the first list is
// asked for; calling it again changes nothing.
void InstallListServices();
