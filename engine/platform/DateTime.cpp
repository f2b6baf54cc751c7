/*
 * Stores a moment as a tick count from 0001-01-01 plus a kind, and derives calendar fields from
 * the count when asked. Dates pass through a day number relative to 1970 in both directions,
 * shifted by kEpochDay to match the tick origin. Constructors keep the count between 0 and
 * MaxTicks, and the divisions and remainders elsewhere rely on it not being negative. Conversion
 * between UTC and local time uses the C library's time zone rules.
 */
#include "engine/platform/DateTime.h"

#include <array>
#include <ctime>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/UtcClock.h"

namespace Engine {

namespace {

// Days from 1970-01-01 to 0001-01-01 counted backwards.
constexpr std::int64_t kEpochDay = 719'162;

struct CivilDate {
    int year;
    int month;
    int day;
};

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, so the leap day falls at the very end and January and February
    // belong to the year before. 1970-01-01 therefore has y = 1969.
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    // An era is 400 years, or 146,097 days, after which the calendar repeats. Subtracting 399
    // makes the division round down for negative years, as C++ rounds toward zero.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
    // April, 61 for May.
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

// The inverse of DaysFromCivil, using the same March-based years and eras.
CivilDate CivilFromDays(std::int64_t z) {
    z += 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const std::int64_t doe = z - era * 146'097;
    // Takes out the leap days so that dividing by 365 gives the year of the era. On the last day,
    // doe = 146,096, this is (146,096 - 100 + 4 - 1) / 365 = 399; without the last term it would
    // be 400, one year too far.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get the year back.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

// Tick 0 becomes day -719,162, which is 0001-01-01.
CivilDate DateOf(std::int64_t ticks) {
    return CivilFromDays(ticks / TimeSpan::TicksPerDay - kEpochDay);
}

bool IsValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::int64_t TicksOf(int year, int month, int day, int hour, int minute, int second) {
    return (DaysFromCivil(year, month, day) + kEpochDay) * TimeSpan::TicksPerDay +
           hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TimeSpan::TicksPerSecond;
}

std::int64_t ValidTicks(int year, int month, int day, int hour, int minute, int second) {
    // DaysInMonth is 0 for a year or month out of range, so no day passes and this one test covers
    // the whole date. 2023-02-29 fails as 29 > 28.
    if (day >= 1 && day <= DateTime::DaysInMonth(year, month) && IsValidTime(hour, minute, second))
        return TicksOf(year, month, day, hour, minute, second);
    Log::Error("DateTime: " + std::to_string(year) + "-" + std::to_string(month) + "-" +
               std::to_string(day) + " " + std::to_string(hour) + ":" + std::to_string(minute) +
               ":" + std::to_string(second) + " is not a valid date and time; using 0001-01-01");
    return 0;
}

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

// The width is a minimum and digits are never cut: 7 at width 2 gives "07", 123 stays "123".
void AppendPadded(std::string& out, long long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

// Three letters in the format give the short name, "Mon"; longer runs give the full one.
void AppendName(std::string& out, const char* name, int count) {
    out += count == 3 ? std::string(name, 3) : std::string(name);
}

}  // namespace

// Out-of-range ticks are clamped to the nearest limit without a message, unlike invalid calendar
// fields, which are logged and become tick 0.
DateTime::DateTime(std::int64_t ticks, DateTimeKind kind)
    : _ticks(ticks < 0 ? 0 : (ticks > MaxTicks ? MaxTicks : ticks)), _kind(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second,
                   DateTimeKind kind)
    : _ticks(ValidTicks(year, month, day, hour, minute, second)), _kind(kind) {}

DateTime DateTime::UtcNow() {
    return UtcClock::Now();
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

bool DateTime::IsLeapYear(int year) {
    // 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12) return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int DateTime::Year() const {
    return DateOf(_ticks).year;
}

int DateTime::Month() const {
    return DateOf(_ticks).month;
}

int DateTime::Day() const {
    return DateOf(_ticks).day;
}

// Day 0 gives (0 + 1) % 7 = 1, which is Monday in the Sunday-first order that kDayNames also
// follows.
DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<Engine::DayOfWeek>((_ticks / TimeSpan::TicksPerDay + 1) % 7);
}

// Dropping the remainder of the day leaves midnight, with the kind unchanged.
DateTime DateTime::Date() const {
    return DateTime(_ticks - _ticks % TimeSpan::TicksPerDay, _kind);
}

// The limits are compared before adding, so a huge argument cannot overflow the sum; the result
// stops at the nearest end of the range.
DateTime DateTime::AddTicks(std::int64_t ticks) const {
    if (ticks > MaxTicks - _ticks) return DateTime(MaxTicks, _kind);
    if (ticks < -_ticks) return DateTime(0, _kind);
    return DateTime(_ticks + ticks, _kind);
}

DateTime DateTime::AddMilliseconds(double value) const {
    return Add(TimeSpan::FromMilliseconds(value));
}

DateTime DateTime::AddSeconds(double value) const {
    return Add(TimeSpan::FromSeconds(value));
}

DateTime DateTime::AddMinutes(double value) const {
    // Goes through milliseconds: 1.5 minutes is 90,000.
    return Add(TimeSpan::FromMilliseconds(value * 60'000.0));
}

DateTime DateTime::AddHours(double value) const {
    return Add(TimeSpan::FromMilliseconds(value * 3'600'000.0));
}

DateTime DateTime::AddDays(double value) const {
    return Add(TimeSpan::FromDays(value));
}

DateTime DateTime::ToUniversalTime() const {
    // Any kind other than Utc is read as local time.
    if (_kind == DateTimeKind::Utc) return *this;
    const CivilDate date = DateOf(_ticks);
    std::tm fields{};
    // The C struct counts years from 1900 and months from 0.
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = Hour();
    fields.tm_min = Minute();
    fields.tm_sec = Second();
    // A negative value lets mktime work out whether daylight saving applies on that date.
    fields.tm_isdst = -1;
    const std::time_t utcSeconds = std::mktime(&fields);
    const std::int64_t wholeSecondTicks =
        TicksOf(date.year, date.month, date.day, Hour(), Minute(), Second());
    // mktime knows whole seconds only, so the ticks below a second are set aside and added back to
    // the result.
    const std::int64_t fraction = _ticks - wholeSecondTicks;
    return DateTime(UnixEpochTicks +
                        static_cast<std::int64_t>(utcSeconds) * TimeSpan::TicksPerSecond + fraction,
                    DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    const std::int64_t sinceEpoch = _ticks - UnixEpochTicks;
    std::time_t seconds = static_cast<std::time_t>(sinceEpoch / TimeSpan::TicksPerSecond);
    // Division rounds toward zero, but the second must be the one that began before the moment:
    // half a second before 1970 gives 0 and has to become -1.
    if (sinceEpoch < 0 && sinceEpoch % TimeSpan::TicksPerSecond != 0) --seconds;
    std::tm fields{};
    // When the C library cannot convert the time, the ticks stay as they are and only the kind
    // changes.
    if (localtime_r(&seconds, &fields) == nullptr) return DateTime(_ticks, DateTimeKind::Local);
    // tm_gmtoff is the offset in seconds east of UTC, 7200 at UTC+2. Adding it to the original
    // ticks keeps the fraction of a second, and AddTicks keeps the sum in range.
    return DateTime(AddTicks(fields.tm_gmtoff * TimeSpan::TicksPerSecond).Ticks(),
                    DateTimeKind::Local);
}

std::string DateTime::ToString(std::string_view format) const {
    const CivilDate date = DateOf(_ticks);
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = format.find(c, i + 1);
            // A quote that is never closed takes the rest of the format as literal text.
            const std::size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (c == '\\') {
            // The next character is copied as it is; a backslash at the very end adds nothing.
            if (i + 1 < format.size()) out += format[i + 1];
            i += 2;
            continue;
        }
        // A run of the same letter is one field and its length picks the form, so "yyyy" is read
        // as a whole.
        int count = 1;
        while (i + count < format.size() && format[i + count] == c)
            ++count;
        i += count;
        switch (c) {
            case 'd':
                if (count <= 2)
                    AppendPadded(out, date.day, count);
                else
                    AppendName(out, kDayNames[static_cast<int>(DayOfWeek())], count);
                break;
            case 'M':
                if (count <= 2)
                    AppendPadded(out, date.month, count);
                else
                    AppendName(out, kMonthNames[date.month - 1], count);
                break;
            case 'y':
                // Two digits at most: 2007 gives "7" for y and "07" for yy. Longer runs write the
                // full year, padded to the run's length.
                if (count <= 2)
                    AppendPadded(out, date.year % 100, count);
                else
                    AppendPadded(out, date.year, count);
                break;
            case 'H':
                AppendPadded(out, Hour(), count >= 2 ? 2 : 1);
                break;
            case 'h':
                // The 12-hour clock has no 0: hours 0 and 12 both show 12, and 13 shows 1.
                AppendPadded(out, Hour() % 12 == 0 ? 12 : Hour() % 12, count >= 2 ? 2 : 1);
                break;
            case 'm':
                AppendPadded(out, Minute(), count >= 2 ? 2 : 1);
                break;
            case 's':
                AppendPadded(out, Second(), count >= 2 ? 2 : 1);
                break;
            case 'f': {
                std::string fraction;
                // Padded to seven digits before cutting, so leading zeros count: a remainder of
                // 500,000 becomes "0500000", and fff writes "050". Digits are cut off, not
                // rounded.
                AppendPadded(fraction, _ticks % TimeSpan::TicksPerSecond, 7);
                out += fraction.substr(0, count > 7 ? 7 : count);
                break;
            }
            default:
                // Anything else, such as dashes, colons and letters without a case above, is
                // copied as often as it was written.
                out.append(count, c);
                break;
        }
    }
    return out;
}

}  // namespace Engine
