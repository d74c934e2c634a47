#pragma once

#include <cstdint>
#include <functional>

// The system tick count: milliseconds, 32 bits, wrapping, as the memo cache,
// the idle scheduler and the progress windows measure ages with it. Tests put
// a clock of their own in its place instead of sleeping.
uint32_t GetTickCount();

namespace plat {
using TickSource = std::function<uint32_t()>;
// Replaces the tick source; an empty function restores the real one.
void setTickSource(TickSource source);

// A clock for tests: starts where it is told and moves only when advanced.
class ManualClock {
public:
    explicit ManualClock(uint32_t start = 1000);
    ~ManualClock();
    void advance(uint32_t ms) { m_now += ms; }
    void set(uint32_t ms) { m_now = ms; }
    uint32_t now() const { return m_now; }

private:
    uint32_t m_now;
};
}  // namespace plat
