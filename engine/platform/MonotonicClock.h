#pragma once

#include "engine/platform/TimeSpan.h"

namespace Engine {

// The process-wide monotonic clock that stopwatches read: the time since an arbitrary start,
// never going back. It follows the system's steady clock unless a test has set it; a set
// clock stands still until it is advanced, and starts from where the system clock was.
class MonotonicClock {
public:
    static TimeSpan Now();
    // Sets the clock (if it follows the system) and moves it forward; a negative span is
    // ignored, so the clock never goes back.
    static void Advance(TimeSpan span);
    static void AdvanceSeconds(double seconds);
    static void UseSystem();
    static bool IsSet();
};

}  // namespace Engine
