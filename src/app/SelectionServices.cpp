/*
 * Holds the program-wide table of selection makers, null until a table is set whole.
 */
#include "app/SelectionServices.h"

namespace {
TSelectionServices g_services;
}  // namespace

const TSelectionServices& SelectionServices() { return g_services; }

void SetSelectionServices(const TSelectionServices& services) { g_services = services; }
