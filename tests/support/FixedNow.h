#pragma once

// The program's wall clock (Now(), Date()) stopped at one moment for the
// object's life, then the real clock again. A test that reads today's date
// on both sides of a call sees one day with it: on the real clock a run
// across midnight would see two and fail.

#include "core/DateTime.h"

class FixedNow {
public:
    explicit FixedNow(TDateTime at) { plat::setNowSource([at] { return at; }); }
    ~FixedNow() { plat::setNowSource({}); }
    FixedNow(const FixedNow&) = delete;
    FixedNow& operator=(const FixedNow&) = delete;
};
