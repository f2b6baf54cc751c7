/*
 * Pins the exact text of short-form numbers, in 32 and 64 bits, and the results of saturating
 * addition and clamping at their limits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "game/model/NumberExtensions.h"
#include "game/screens/KiloFormatter.h"

namespace {

using Game::Scripts::Helpers::Extensions::KiloFormatter;
namespace NumberExtensions = Game::Scripts::Helpers::Extensions::NumberExtensions;

// Decimals are cut, not rounded: 999999 gives 999.9K instead of moving up to 1M. Numbers through
// 9999 are written out, and a zero decimal is dropped, as in 10K.
TEST(KiloFormat, ShortFormsTruncateAndGroupSeparatorsAreFullStops) {
    struct Case {
        std::int32_t num;
        const char* expected;
    };
    for (const Case& c :
         {Case{0, "0"}, Case{999, "999"}, Case{9999, "9.999"}, Case{10000, "10K"},
          Case{12345, "12.3K"}, Case{999999, "999.9K"}, Case{1000000, "1M"}, Case{1250000, "1.2M"},
          Case{999999999, "999.9M"}, Case{2147483647, "2.1B"}, Case{-9999, "-9.999"},
          Case{-123456, "-123.4K"}, Case{-1, "-1"},
          // The most negative value has no 32-bit magnitude: it is taken
          // unsigned.
          Case{std::numeric_limits<std::int32_t>::min(), "-2.1B"}}) {
        EXPECT_EQ(c.expected, KiloFormatter::KiloFormat(c.num)) << c.num;
    }
}

TEST(KiloFormat, TheWideFormAddsTrillions) {
    struct Case {
        std::int64_t num;
        const char* expected;
    };
    // Trillions are the largest unit, so the lowest value keeps seven digits before the T. Its
    // tenth, from -9223372.036, is zero and goes unwritten.
    for (const Case& c : {Case{999999999999, "999.9B"}, Case{1000000000000, "1T"},
                          Case{1234567890123456, "1234.5T"}, Case{12345, "12.3K"},
                          Case{std::numeric_limits<std::int64_t>::min(), "-9223372T"}}) {
        EXPECT_EQ(c.expected, KiloFormatter::KiloFormat(c.num)) << c.num;
    }
}

TEST(NumberExtensions, SaturatingAddHoldsAtTheEndsAndClampTakesEdgesInEitherOrder) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(kMax, NumberExtensions::SaturatingAdd(kMax, 1));
    // The sum would pass the maximum by 50 and is held there.
    EXPECT_EQ(kMax, NumberExtensions::SaturatingAdd(kMax - 100, 150));
    EXPECT_EQ(kMin, NumberExtensions::SaturatingAdd(kMin, -1));
    EXPECT_EQ(5, NumberExtensions::SaturatingAdd(2, 3));
    // The bounds come larger first: 7 falls to 3, and -2 rises to 1.
    EXPECT_EQ(3, NumberExtensions::Clamp(7, 3, 1));
    EXPECT_EQ(1, NumberExtensions::Clamp(-2, 3, 1));
}

}  // namespace
