/*
 * Checks the conversion of Unix timestamps to date-times, where the integer's width decides the
 * unit: 32 bits for seconds, 64 bits for milliseconds. One table covers positive values up to both
 * limits, and a second list covers zero and negative input.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "engine/platform/DateTime.h"
#include "foundation/device/DateTimeExtensions.h"

using Engine::DateTime;
using Engine::DateTimeKind;
using KorvexUtils::DateTimeExtensions;

namespace {

// Milliseconds are part of the format, so a lost fraction shows up in the comparison.
std::string Format(DateTime t) {
    return t.ToString("yyyy-MM-dd HH:mm:ss.fff");
}

}  // namespace

TEST(DateTimeExtensions, WidthChoosesTheUnit) {
    struct Case {
        const char* name;
        DateTime result;
        const char* expected;
    };
    // The explicit integer types pick the overload: 1000 is 16 minutes 40 seconds as seconds, but
    // one second as milliseconds. The largest 64-bit value lies far past year 9999 and is held at
    // the last moment instead of overflowing.
    const Case cases[] = {
        {"32-bit seconds", DateTimeExtensions::FromUnixTimestamp(std::int32_t{1000}),
         "1970-01-01 00:16:40.000"},
        {"64-bit milliseconds", DateTimeExtensions::FromUnixTimestamp(std::int64_t{1000}),
         "1970-01-01 00:00:01.000"},
        {"milliseconds keep their fraction",
         DateTimeExtensions::FromUnixTimestamp(std::int64_t{1767225600123}),
         "2026-01-01 00:00:00.123"},
        {"largest 32-bit timestamp",
         DateTimeExtensions::FromUnixTimestamp(std::numeric_limits<std::int32_t>::max()),
         "2038-01-19 03:14:07.000"},
        {"milliseconds beyond the calendar end at its last day",
         DateTimeExtensions::FromUnixTimestamp(std::numeric_limits<std::int64_t>::max()),
         "9999-12-31 23:59:59.999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Format(c.result)) << c.name;
        EXPECT_EQ(DateTimeKind::Utc, c.result.Kind()) << c.name;
    }
}

TEST(DateTimeExtensions, ZeroOrNegativeGivesTheEarliestDateTimeNotTheEpoch) {
    const DateTime results[] = {
        DateTimeExtensions::FromUnixTimestamp(std::int32_t{0}),
        DateTimeExtensions::FromUnixTimestamp(std::int32_t{-1}),
        DateTimeExtensions::FromUnixTimestamp(std::numeric_limits<std::int32_t>::min()),
        DateTimeExtensions::FromUnixTimestamp(std::int64_t{0}),
        DateTimeExtensions::FromUnixTimestamp(std::int64_t{-1000}),
    };
    for (const DateTime& result : results) {
        // Zero ticks with an unspecified kind sets these results apart from converted ones, which
        // are UTC. So -1 does not give the second before the epoch.
        EXPECT_EQ(0, result.Ticks());
        EXPECT_EQ(DateTimeKind::Unspecified, result.Kind());
    }
}
