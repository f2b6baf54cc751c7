/*
 * Checks DateTime's calendar arithmetic, text forms and time-zone conversion, and the settable
 * UtcClock that DateTime::UtcNow() reads. Tables of literal values feed the constructor, ToString
 * and TryParse. Most expected results are built with that same constructor, so the first test pins
 * it to fixed tick counts that the later tests lean on. Two pieces of state belong to the whole
 * process: the TZ variable, which a fixture replaces and restores, and the clock's set time, which
 * has to be released before the comparison with the system clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/platform/DateTime.h"
#include "engine/platform/Log.h"
#include "engine/platform/UtcClock.h"
#include "tests/support/SkipInBrowser.h"

namespace Engine {
namespace {

struct KnownDate {
    int year, month, day, hour, minute, second;
    // Counted in units of 100 ns from midnight on 1 January of year 1. The 1970 row is 719,162
    // days times 864,000,000,000 ticks per day.
    std::int64_t ticks;
    DayOfWeek dayOfWeek;
};

// Ticks and weekdays computed independently (proleptic Gregorian ordinals).
const KnownDate kKnownDates[] = {
    {1, 1, 1, 0, 0, 0, 0, DayOfWeek::Monday},
    {1900, 3, 1, 0, 0, 0, 599'317'056'000'000'000, DayOfWeek::Thursday},
    {1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000, DayOfWeek::Thursday},
    {2000, 2, 29, 0, 0, 0, 630'873'792'000'000'000, DayOfWeek::Tuesday},
    {2026, 12, 22, 0, 0, 0, 639'334'944'000'000'000, DayOfWeek::Tuesday},
    {2038, 1, 19, 3, 14, 7, 642'830'804'470'000'000, DayOfWeek::Tuesday},
    {9999, 12, 31, 23, 59, 59, 3'155'378'975'990'000'000, DayOfWeek::Friday},
};

// Goes from components to ticks and back again. The fixed tick counts matter because a round trip
// alone would miss an error that both directions share.
TEST(DateTimeTest, KnownDatesHaveTheirTicksAndComponents) {
    for (const auto& d : kKnownDates) {
        // The same checks run for every row, so a failure needs the date to show which row it came
        // from.
        SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
                     std::to_string(d.day));
        const DateTime value(d.year, d.month, d.day, d.hour, d.minute, d.second, DateTimeKind::Utc);
        EXPECT_EQ(value.Ticks(), d.ticks);
        EXPECT_EQ(value.Kind(), DateTimeKind::Utc);
        // Built from the tick count alone, so the components below have to be worked out from it.
        const DateTime back(d.ticks);
        EXPECT_EQ(back.Year(), d.year);
        EXPECT_EQ(back.Month(), d.month);
        EXPECT_EQ(back.Day(), d.day);
        EXPECT_EQ(back.Hour(), d.hour);
        EXPECT_EQ(back.Minute(), d.minute);
        EXPECT_EQ(back.Second(), d.second);
        EXPECT_EQ(back.DayOfWeek(), d.dayOfWeek);
    }
    EXPECT_EQ(DateTime(1970, 1, 1, DateTimeKind::Utc).Ticks(), DateTime::UnixEpoch().Ticks());
}

// The Gregorian calendar repeats after 400 years, or 146,097 days, so one cycle covers every
// pattern of leap years. The ASSERT forms stop at the first bad day instead of reporting each day
// after it.
TEST(DateTimeTest, EveryDayOfFourCenturiesRoundTrips) {
    // 1601..2000 holds every leap-year rule; each day's ticks must be one day after the last.
    std::int64_t previous = DateTime(1600, 12, 31).Ticks();
    for (int y = 1601; y <= 2000; ++y) {
        for (int m = 1; m <= 12; ++m) {
            // A wrong DaysInMonth shows up here too. A count that is too small makes the next
            // first of the month jump by more than a day, and one that is too large asks for an
            // invalid date.
            for (int d = 1; d <= DateTime::DaysInMonth(y, m); ++d) {
                const DateTime value(y, m, d);
                ASSERT_EQ(value.Ticks() - previous, TimeSpan::TicksPerDay) << y << "-" << m;
                ASSERT_EQ(value.Year(), y);
                ASSERT_EQ(value.Month(), m);
                ASSERT_EQ(value.Day(), d);
                previous = value.Ticks();
            }
        }
    }
}

// Each row breaks a single field: 29 February in a common year, month 13, 31 April, hour 24, year
// 0 and second 60. The constructor reports such input with one logged error and MinValue(), not
// with an exception.
TEST(DateTimeTest, InvalidDatesAreLoggedAndGiveTheEarliestValue) {
    const int invalid[][6] = {{2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0},
                              {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0},
                              {0, 1, 1, 0, 0, 0},     {2024, 1, 1, 0, 0, 60}};
    for (const auto& p : invalid) {
        // A new capture for each row keeps the count of one error from including earlier rows.
        LogCapture log;
        const DateTime value(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_EQ(value, DateTime::MinValue());
        EXPECT_EQ(log.Texts(LogChannel::Error).size(), 1u) << p[0] << "-" << p[1] << "-" << p[2];
    }
    // The counterpart of the first row: 2024 is a leap year, so its 29 February must pass without
    // any log line.
    LogCapture log;
    EXPECT_EQ(DateTime(2024, 2, 29).Day(), 29);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(DateTimeTest, AddFunctionsRoundToMillisecondsAndClamp) {
    const DateTime epoch = DateTime::UnixEpoch();
    EXPECT_EQ(epoch.AddSeconds(1000), DateTime(1970, 1, 1, 0, 16, 40));
    EXPECT_EQ(epoch.AddMilliseconds(1000.0), DateTime(1970, 1, 1, 0, 0, 1));
    EXPECT_EQ(epoch.AddMilliseconds(0.4).Ticks(), epoch.Ticks());
    EXPECT_EQ(epoch.AddMilliseconds(1.5).Ticks(),
              epoch.Ticks() + 2 * TimeSpan::TicksPerMillisecond);
    EXPECT_EQ(epoch.AddMilliseconds(-1.5).Ticks(),
              epoch.Ticks() - 2 * TimeSpan::TicksPerMillisecond);
    // 0.0004 s is 0.4 ms, so the rounding to milliseconds applies to seconds as well.
    EXPECT_EQ(epoch.AddSeconds(0.0004).Ticks(), epoch.Ticks());
    EXPECT_EQ(DateTime(2026, 12, 31, 23, 0, 0).AddHours(1.5), DateTime(2027, 1, 1, 0, 30, 0));
    EXPECT_EQ(DateTime(2024, 2, 28).AddDays(1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2023, 2, 28).AddDays(1), DateTime(2023, 3, 1));
    EXPECT_EQ(DateTime(2026, 12, 22).AddMinutes(-1), DateTime(2026, 12, 21, 23, 59, 0));
    // Equality ignores the kind, so the comparisons above could not show that it is carried over.
    EXPECT_EQ(epoch.AddDays(1).Kind(), DateTimeKind::Utc);

    EXPECT_EQ(DateTime::MaxValue().AddSeconds(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddDays(-1), DateTime::MinValue());
    // 1e300 days fits no 64-bit integer, and converting such a double is undefined in C++, so the
    // limit has to be applied before the conversion.
    EXPECT_EQ(epoch.AddDays(1e300), DateTime::MaxValue());
}

TEST(DateTimeTest, DifferencesAndComparisons) {
    const DateTime launch(2026, 12, 22);
    const DateTime now(2026, 12, 23, 1, 0, 0);
    // The difference is 25 hours. Days() drops the part of a day towards zero, giving 1 here and
    // -1, not -2, for the reversed difference below.
    EXPECT_EQ((now - launch).Days(), 1);
    EXPECT_DOUBLE_EQ((now - launch).TotalSeconds(), 25 * 3600.0);
    EXPECT_EQ((launch - now).Days(), -1);
    EXPECT_EQ((DateTime(2026, 12, 22, 23, 0, 0) - launch).Days(), 0);
    EXPECT_EQ(launch + TimeSpan::FromDays(1), DateTime(2026, 12, 23));
    EXPECT_LT(launch, now);
    EXPECT_GT(now, launch);
    // Values compare by ticks only, whatever their kinds.
    EXPECT_EQ(DateTime(launch.Ticks(), DateTimeKind::Utc),
              DateTime(launch.Ticks(), DateTimeKind::Local));
    EXPECT_EQ(now.Date(), DateTime(2026, 12, 23));
}

// Repeating a letter selects the form: 5 January gives "5" for d, "05" for dd, "Jan" for MMM and
// "January" for MMMM. The h forms use a 12-hour clock, so hour 13 gives 1 and hour 0 gives 12.
// Quoted text and a character after a backslash are copied literally, and fff and f show 123 ms as
// "123" and "1".
TEST(DateTimeTest, FormatsCustomPatterns) {
    const struct {
        DateTime value;
        const char* format;
        const char* expected;
    } cases[] = {
        {DateTime(2026, 12, 22), "dd MMMM yyyy", "22 December 2026"},
        {DateTime(2026, 1, 5), "dd MMMM yyyy", "05 January 2026"},
        {DateTime(2026, 1, 5), "d MMM yy", "5 Jan 26"},
        {DateTime(7, 3, 9), "yyyy/M/d", "0007/3/9"},
        {DateTime(2026, 12, 22, 13, 5, 9), "yyyy-MM-ddTHH:mm:ss", "2026-12-22T13:05:09"},
        {DateTime(2026, 12, 22, 13, 5, 9), "h:m:s hh", "1:5:9 01"},
        {DateTime(2026, 12, 22, 0, 30, 0), "hh:mm", "12:30"},
        {DateTime(2026, 12, 22), "dddd, ddd", "Tuesday, Tue"},
        {DateTime(2026, 12, 22), "'day' d \\d \"MMMM\"", "day 22 d MMMM"},
        {DateTime(2026, 12, 22).AddMilliseconds(123), "ss.fff f", "00.123 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.ToString(c.format), c.expected) << c.format;
    EXPECT_EQ(DateTime(2026, 12, 22, 18, 0, 0).ToLongDateString(), "22 December 2026");
}

// Month names match in any case and may be short, and outer spaces are ignored. Slashed dates put
// the month first, so "22/12/2026" fails on month 22. Two-digit years, trailing text and
// impossible dates or times give no value.
TEST(DateTimeTest, ParsesTheStoredForms) {
    const struct {
        const char* text;
        std::optional<DateTime> expected;
    } cases[] = {
        {"22 December 2026", DateTime(2026, 12, 22)},
        {"05 January 2026", DateTime(2026, 1, 5)},
        {"5 jan 2026", DateTime(2026, 1, 5)},
        {"  29 February 2024  ", DateTime(2024, 2, 29)},
        {"22 December 2026 13:05:09", DateTime(2026, 12, 22, 13, 5, 9)},
        {"December 22, 2026", DateTime(2026, 12, 22)},
        {"2026-12-22", DateTime(2026, 12, 22)},
        {"2026-12-22T08:30", DateTime(2026, 12, 22, 8, 30, 0)},
        {"12/22/2026", DateTime(2026, 12, 22)},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"29 February 2023", std::nullopt},
        {"22 Decembre 2026", std::nullopt},
        {"22 December 26", std::nullopt},
        {"22 December 2026 x", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"22 December 2026 25:00", std::nullopt},
        {"22/12/2026", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = DateTime::TryParse(c.text);
        // This has to stop the test on a mismatch, because the block below dereferences c.expected
        // after testing only parsed.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << "'" << c.text << "'";
        if (parsed) {
            EXPECT_EQ(*parsed, *c.expected) << c.text;
            EXPECT_EQ(parsed->Kind(), DateTimeKind::Unspecified);
        }
    }
    const DateTime now(2026, 7, 4, 15, 16, 17);
    // The long form holds no time of day, so 15:16:17 is lost and the text reads back as midnight.
    EXPECT_EQ(DateTime::TryParse(now.ToLongDateString()), now.Date());
}

// Runs each test in a fixed time zone. TZ belongs to the whole process, so the former value is put
// back for the tests that follow.
class TimeZoneTest : public ::testing::Test {
protected:
    // The old value is copied into a string first, since setenv may invalidate the pointer from
    // getenv. POSIX counts hours west of UTC as positive, which is why -2 means two hours east.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) _saved = tz;
        // Two hours east of UTC all year, no database needed.
        setenv("TZ", "XYZ-2", 1);
        // Makes the C library read TZ again; localtime_r is not required to do that by itself.
        tzset();
    }
    void TearDown() override {
        // An unset TZ and an empty one are different states, so a variable that was absent is
        // removed again.
        if (_saved)
            setenv("TZ", _saved->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> _saved;
};

TEST_F(TimeZoneTest, ConvertsBetweenUtcAndLocal) {
    SKIP_IN_BROWSER("TZ variable (local time follows the JavaScript clock's zone)");
    const DateTime local(2026, 12, 22, 1, 0, 0, DateTimeKind::Local);
    // The C library's calendar functions work in whole seconds. The extra 250 ms shows that the
    // fraction survives the conversion in both directions.
    const DateTime utc = local.AddMilliseconds(250).ToUniversalTime();
    EXPECT_EQ(utc.Kind(), DateTimeKind::Utc);
    // 01:00 local time minus two hours is 23:00 on the previous day, so the date has to change as
    // well.
    EXPECT_EQ(utc, DateTime(2026, 12, 21, 23, 0, 0).AddMilliseconds(250));
    EXPECT_EQ(utc.ToLocalTime(), local.AddMilliseconds(250));
    EXPECT_EQ(utc.ToLocalTime().Kind(), DateTimeKind::Local);
    EXPECT_EQ(utc.ToUniversalTime(), utc);
    // An unspecified value counts as local time when converted to UTC.
    EXPECT_EQ(DateTime(2026, 12, 22, 1, 0, 0).ToUniversalTime(), DateTime(2026, 12, 21, 23, 0, 0));
}

TEST(UtcClockTest, CanBeSetAdvancedAndReleased) {
    // The value is marked Local, yet UtcNow() returns the same 23:30 as Utc: Set takes the clock
    // reading as it stands and converts nothing.
    UtcClock::Set(DateTime(2026, 12, 22, 23, 30, 0, DateTimeKind::Local));
    EXPECT_TRUE(UtcClock::IsSet());
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2026, 12, 22, 23, 30, 0));
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
    UtcClock::Advance(TimeSpan::FromSeconds(3600));
    EXPECT_EQ(DateTime::UtcNow(), DateTime(2026, 12, 23, 0, 30, 0));

    // Needed before the comparison below, and it also keeps the set time from reaching later tests
    // in the same process.
    UtcClock::UseSystem();
    EXPECT_FALSE(UtcClock::IsSet());
    const auto system = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const double seconds = (DateTime::UtcNow() - DateTime::UnixEpoch()).TotalSeconds();
    // The two clocks are read one after the other and to_time_t drops the fraction, so an exact
    // match cannot be expected.
    EXPECT_NEAR(seconds, static_cast<double>(system), 5.0);
    EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
}

}  // namespace
}  // namespace Engine
