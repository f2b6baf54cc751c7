/*
 * Reads a stored time if there is one and the steady clock otherwise. Advance stores a time, which
 * freezes the clock, and UseSystem drops it again.
 */
#include "engine/platform/MonotonicClock.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace Engine {

namespace {

std::optional<TimeSpan>& Fixed() {
    static std::optional<TimeSpan> fixed;
    return fixed;
}

TimeSpan SystemNow() {
    using namespace std::chrono;
    // One tick is 100 ns, so 1.5 s becomes 15,000,000.
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(
        steady_clock::now().time_since_epoch());
    return TimeSpan(ticks.count());
}

}  // namespace

TimeSpan MonotonicClock::Now() {
    return Fixed() ? *Fixed() : SystemNow();
}

void MonotonicClock::Advance(TimeSpan span) {
    const TimeSpan now = Now();
    // A zero or negative span still stores now, which stops the clock.
    Fixed() = span > TimeSpan() ? now + span : now;
}

void MonotonicClock::AdvanceSeconds(double seconds) {
    // Written as a negation so that NaN also ends here and never reaches llround.
    if (!(seconds > 0)) return Advance(TimeSpan());
    Advance(TimeSpan(static_cast<std::int64_t>(std::llround(seconds * TimeSpan::TicksPerSecond))));
}

void MonotonicClock::UseSystem() {
    Fixed().reset();
}

bool MonotonicClock::IsSet() {
    return Fixed().has_value();
}

}  // namespace Engine
