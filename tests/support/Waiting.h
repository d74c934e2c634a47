#pragma once

// Waiting for what another thread or process of the test run brings about
// (a server session started or ended in the background).

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// How long a window test waits for what it needs (a list read, a dialog
// offered, threads ended): a guard against a hang, not a measure. A loaded
// machine's sanitizer build may take many times a quiet one's minute, and
// CTest's hour still stops a test that truly hangs.
constexpr int kWaitLimitMs = 5 * 60 * 1000;
constexpr int kWaitLimitSeconds = kWaitLimitMs / 1000;

// Asks until the condition holds, at most `seconds`; whether it did.
inline bool holdsWithin(int seconds, const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace testsupport
