#pragma once

// Why a list's last read failed. A list that could not be read is never
// shown as if the book held nothing: whoever shows it tells the user that
// it failed and why, in these words.

#include <QString>

#include "core/Interfaces.h"

struct IReadFailure : IInterface {
    ZELVO_INTERFACE(IInterface, "{E40F1AC1-2669-4CEE-A79F-0C6604223312}");
    // The engine's own words where the engine refused, else the reader's;
    // empty after a read that worked.
    virtual QString ReadFailure() = 0;
};
