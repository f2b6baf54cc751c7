#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/TimeSpan.h"

namespace Engine {

enum class DateTimeKind { Unspecified, Utc, Local };

enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and time of day: 100-nanosecond ticks since 0001-01-01T00:00:00 in the
// proleptic Gregorian calendar, up to the end of 9999-12-31, plus a kind saying whether
// the value is UTC, local time or unspecified. Values compare by ticks only.
class DateTime {
public:
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;
    // Ticks of 1970-01-01T00:00:00.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // The earliest value, 0001-01-01T00:00:00, unspecified.
    constexpr DateTime() = default;
    // Ticks outside [0, MaxTicks] are clamped to the range.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // A date that does not exist (month 13, 30 February, a second of 60) is logged as an
    // error and gives the earliest value.
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime UnixEpoch() { return DateTime(UnixEpochTicks, DateTimeKind::Utc); }
    // The current time of the process-wide UtcClock, kind Utc.
    static DateTime UtcNow();
    // UtcNow() in the system's time zone, kind Local.
    static DateTime Now();

    static bool IsLeapYear(int year);
    // 0 for a year outside 1..9999 or a month outside 1..12.
    static int DaysInMonth(int year, int month);

    // Reads "22 December 2026" (day, English month name or its three-letter form, year),
    // "December 22, 2026", "2026-12-22" and "12/22/2026", each optionally followed by a
    // time of day "HH:mm" or "HH:mm:ss" (after a blank, or after 'T' for the first
    // form). The result is unspecified; nothing is returned for anything else.
    static std::optional<DateTime> TryParse(std::string_view text);

    std::int64_t Ticks() const { return _ticks; }
    DateTimeKind Kind() const { return _kind; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(_ticks / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(_ticks / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(_ticks / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const {
        return static_cast<int>(_ticks / TimeSpan::TicksPerMillisecond % 1000);
    }
    Engine::DayOfWeek DayOfWeek() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;

    // The Add functions clamp to the representable range. Those taking a double round the
    // amount to the nearest millisecond (halves away from zero), like the engine this
    // layer stands in for.
    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;

    // Conversions through the system's time zone. An unspecified value counts as local
    // for ToUniversalTime and as UTC for ToLocalTime; a value already of the target kind
    // is returned unchanged.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // Formats with a custom pattern in English (en-GB and invariant names alike): d dd ddd
    // dddd, M MM MMM MMMM, y yy yyy yyyy, H HH h hh, m mm, s ss, f to fffffff; text in
    // single or double quotes and characters after a backslash are copied; any other
    // character is copied as it is. "dd MMMM yyyy" gives "22 December 2026".
    std::string ToString(std::string_view format) const;
    // The en-GB long date, "dd MMMM yyyy".
    std::string ToLongDateString() const { return ToString("dd MMMM yyyy"); }

    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a._ticks - b._ticks); }
    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Add(-b); }
    friend bool operator==(DateTime a, DateTime b) { return a._ticks == b._ticks; }
    friend std::strong_ordering operator<=>(DateTime a, DateTime b) {
        return a._ticks <=> b._ticks;
    }

private:
    std::int64_t _ticks = 0;
    DateTimeKind _kind = DateTimeKind::Unspecified;
};

}  // namespace Engine
