#pragma once

#include "engine/platform/DateTime.h"

namespace Engine {

// The process-wide source of the current UTC time. It follows the system clock unless a
// test has set it; a set clock stands still until it is set or advanced again.
class UtcClock {
public:
    static DateTime Now();
    static void Set(DateTime utc);
    static void Advance(TimeSpan span);
    static void UseSystem();
    static bool IsSet();
};

}  // namespace Engine
