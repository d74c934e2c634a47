#pragma once

// Hands the layers below the printing services they ask for: the program
// object's page-setup dialog. Called once at start-up.
void InstallPrintingServices();
