/*
 * Wraps a single signed tick count, with conversions, arithmetic and comparison defined on it.
 * Nearly all of it is constexpr; the factories taking a double are defined in the source file. The
 * component functions split a duration into days, hours, minutes and seconds, while the Total
 * functions express the whole of it in one unit.
 */
#pragma once

#include <compare>
#include <cstdint>

namespace Engine {

// A signed duration in 100-nanosecond ticks, the unit of DateTime.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    // Each unit builds on the one before, so a second is 10,000,000 ticks and a day
    // 864,000,000,000.
    static constexpr std::int64_t TicksPerSecond = 1'000 * TicksPerMillisecond;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    // Explicit, so that a bare number is not taken for a duration by accident: TimeSpan(1000) is
    // 100 microseconds.
    explicit constexpr TimeSpan(std::int64_t ticks) : _ticks(ticks) {}

    // The double-valued factories round to the nearest millisecond, as DateTime's Add
    // functions do.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromDays(double value);

    constexpr std::int64_t Ticks() const { return _ticks; }

    // Whole components, truncated toward zero (Days() of -1.5 days is -1).
    constexpr int Days() const { return static_cast<int>(_ticks / TicksPerDay); }
    // The remainder leaves out full days: 36 hours give Days() 1 and Hours() 12. It keeps the
    // sign, so -90 minutes give Hours() -1 and Minutes() -30.
    constexpr int Hours() const { return static_cast<int>(_ticks / TicksPerHour % 24); }
    constexpr int Minutes() const { return static_cast<int>(_ticks / TicksPerMinute % 60); }
    constexpr int Seconds() const { return static_cast<int>(_ticks / TicksPerSecond % 60); }

    // The cast comes before the division to keep the fraction: 36 hours give 1.5.
    constexpr double TotalDays() const { return static_cast<double>(_ticks) / TicksPerDay; }
    constexpr double TotalHours() const { return static_cast<double>(_ticks) / TicksPerHour; }
    constexpr double TotalSeconds() const { return static_cast<double>(_ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const {
        return static_cast<double>(_ticks) / TicksPerMillisecond;
    }

    constexpr TimeSpan operator-() const { return TimeSpan(-_ticks); }
    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) {
        return TimeSpan(a._ticks + b._ticks);
    }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) {
        return TimeSpan(a._ticks - b._ticks);
    }
    friend constexpr bool operator==(TimeSpan, TimeSpan) = default;
    // Compares the signed ticks, so a negative duration sorts before zero.
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;

private:
    std::int64_t _ticks = 0;
};

}  // namespace Engine
