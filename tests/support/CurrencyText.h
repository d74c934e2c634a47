#pragma once

#include <QLatin1String>

#include "core/Currency.h"

// A money amount written as the tests write it ("12.50").
inline Currency cur(const char* text) { return *Currency::fromString(QLatin1String(text)); }
