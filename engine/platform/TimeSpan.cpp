/*
 * Converts fractional durations to ticks through FromMilliseconds, which rounds halves away from
 * zero, gives zero for NaN and clamps what does not fit.
 */
#include "engine/platform/TimeSpan.h"

#include <cmath>
#include <limits>

namespace Engine {

TimeSpan TimeSpan::FromMilliseconds(double value) {
    if (std::isnan(value)) return TimeSpan();
    constexpr double limit =
        static_cast<double>(std::numeric_limits<std::int64_t>::max() / TicksPerMillisecond);
    // The cast below truncates, so the added half does the rounding: 1.5 becomes 2 and -1.5
    // becomes -2.
    double millis = value + (value >= 0 ? 0.5 : -0.5);
    if (millis >= limit) return TimeSpan(std::numeric_limits<std::int64_t>::max());
    if (millis <= -limit) return TimeSpan(std::numeric_limits<std::int64_t>::min());
    return TimeSpan(static_cast<std::int64_t>(millis) * TicksPerMillisecond);
}

TimeSpan TimeSpan::FromSeconds(double value) {
    return FromMilliseconds(value * 1000.0);
}

TimeSpan TimeSpan::FromDays(double value) {
    return FromMilliseconds(value * 86'400'000.0);
}

}  // namespace Engine
