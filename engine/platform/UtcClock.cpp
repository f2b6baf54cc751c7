/*
 * Gives the current UTC time from one optional held value, or from the system clock while that is
 * empty. Advancing stores the current time plus a span, so it also freezes a clock that was
 * following the system.
 */
#include "engine/platform/UtcClock.h"

#include <chrono>
#include <optional>

namespace Engine {

namespace {

std::optional<DateTime>& Fixed() {
    static std::optional<DateTime> fixed;
    return fixed;
}

}  // namespace

DateTime UtcClock::Now() {
    if (Fixed()) return *Fixed();
    using namespace std::chrono;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch);
    return DateTime(DateTime::UnixEpochTicks + ticks.count(), DateTimeKind::Utc);
}

void UtcClock::Set(DateTime utc) {
    Fixed() = DateTime(utc.Ticks(), DateTimeKind::Utc);
}

void UtcClock::Advance(TimeSpan span) {
    Set(Now().Add(span));
}

void UtcClock::UseSystem() {
    Fixed().reset();
}

bool UtcClock::IsSet() {
    return Fixed().has_value();
}

}  // namespace Engine
