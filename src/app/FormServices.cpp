/*
 * Holds one shared TFormServices, made on first use, read by reference and replaced whole.
 */
#include "app/FormServices.h"

namespace {
TFormServices& services()
{
    static TFormServices s;
    return s;
}
}  // namespace

const TFormServices& FormServices() { return services(); }

void SetFormServices(const TFormServices& s) { services() = s; }
