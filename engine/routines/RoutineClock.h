#pragma once

#include <cstdint>

namespace Engine {

// The clock values that routine waits are measured on. The world's frame clock (TimeState)
// extends it and keeps it current; the runner only reads it.
struct RoutineClock {
    double time = 0;                  // game time: the sum of scaled deltas
    double realtimeSinceStartup = 0;  // the sum of raw frame durations
    int64_t frameCount = 0;
};

}  // namespace Engine
