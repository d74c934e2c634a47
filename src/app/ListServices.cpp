/*
 * Holds one process-wide table of makers, which SetListServices replaces whole.
 */
#include "app/ListServices.h"

namespace {
TListServices g_services;
}  // namespace

const TListServices& ListServices() { return g_services; }

void SetListServices(const TListServices& services) { g_services = services; }
