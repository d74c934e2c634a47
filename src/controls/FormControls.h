#pragma once

// Hands the program object the dialogs built of the form controls (the
// log-in dialog and the about box, app/FormServices.h). Start-up calls it
// once; calling it again changes nothing.
void InstallFormControls();

// Goods lines read typed formulas (quantities, prices) with the calculator.
void InstallLineCalculator();
