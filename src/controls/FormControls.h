#pragma once

// Registers the dialogs built of the form controls that the program object
// offers (the log-in dialog and the about box, interfaces/FormService.h).
// Calling it again changes nothing.
void InstallFormControls();

