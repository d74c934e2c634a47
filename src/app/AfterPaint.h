#pragma once

// Work a log-in does that the first screen does not need (the settings it
// writes, each new value a wait for the disk), kept until the window that
// shows the book has painted it. Each piece runs once: one event-loop turn
// after that paint, or when its owner flushes what still waits (a log-out
// or a closing that comes first), so nothing deferred is lost.

#include <functional>
#include <memory>
#include <vector>

#include "core/ComObject.h"

class TAfterPaint {
public:
    TAfterPaint() = default;
    TAfterPaint(const TAfterPaint&) = delete;
    TAfterPaint& operator=(const TAfterPaint&) = delete;
    // Runs what still waits.
    ~TAfterPaint() { Flush(); }
    // Keeps `work` for the first paint of a window showing a book where
    // `window` is a view window; runs it at once for any other.
    void Defer(IInterface* window, std::function<void()> work);
    // Runs every piece not run yet, in the order they were deferred.
    void Flush();

private:
    std::vector<std::shared_ptr<std::function<void()>>> m_waiting;
};
