/*
 * Keeps one program-wide copy of the printing callbacks, replaced as a whole.
 */
#include "app/PrintServices.h"

namespace {
TPrintServices g_services;
}  // namespace

const TPrintServices& PrintServices() { return g_services; }

void SetPrintServices(const TPrintServices& services) { g_services = services; }
