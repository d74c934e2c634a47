#pragma once

// Registers, once, every service the lower layers reach the higher ones
// through: the form controls' dialogs, the selection dialog and the printing
// services. Start-up and the test fixtures of whole windows call it.
void InstallZelvoServices();
