/*
 * Reads milliseconds from a replaceable source, or from the steady clock while none is set.
 */
#include "core/Clock.h"

#include <chrono>

namespace {
plat::TickSource& source()
{
    static plat::TickSource s;
    return s;
}
}  // namespace

uint32_t GetTickCount()
{
    if (source()) return source()();
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace plat {
void setTickSource(TickSource s) { source() = std::move(s); }

ManualClock::ManualClock(uint32_t start) : m_now(start)
{
    setTickSource([this] { return m_now; });
}
// The installed lambda holds this object's address, so it must not outlive it.
ManualClock::~ManualClock() { setTickSource({}); }
}  // namespace plat
