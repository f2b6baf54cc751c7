/*
 * Tests single stats on their own, without a store. Setting a value clamps it into the range,
 * compares it with the current one and, if it differs, marks the stat dirty and raises Changed
 * once. A table runs that rule over the value types, and the later tests cover constructors, type
 * checks and the dirty flag itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <typeinfo>

#include "engine/platform/DateTime.h"
#include "foundation/stats/Stats.h"

using namespace Plugins::VelStats;
using Engine::DateTime;

namespace {

// What one Set did to a stat.
struct Outcome {
    bool changed;
    int changedEvents;
    bool dirty;
};

// Counts the Changed events of one set. The handler stays attached and refers to a local, so the
// stat may only be read after this returns.
Outcome SetAndWatch(BaseStat& stat, const std::function<bool(BaseStat&)>& set) {
    int events = 0;
    stat.Changed.Add([&] { ++events; });
    const bool changed = set(stat);
    return {changed, events, stat.IsDirty()};
}

}  // namespace

TEST(Stat, SetClampsIntoTheRangeAndOnlyAChangeMakesTheStatDirty) {
    struct Case {
        const char* name;
        std::function<bool(BaseStat&)> set;
        // A factory rather than a stat, so each case starts from a new one that is not dirty and
        // has no handlers.
        std::function<std::unique_ptr<BaseStat>()> make;
        std::function<bool(const BaseStat&)> holds;
        bool changed;
    };
    // Being constexpr lets a lambda that captures nothing use it.
    constexpr auto kLongMax = std::numeric_limits<std::int64_t>::max();
    const DateTime y2000(2000, 1, 1), y2026(2026, 3, 4, 5, 6, 7);
    // Two of the int cases show that the comparison follows the clamping: 5 set to 5, and 99
    // clamped to a current 10, are both no change. Text is compared exactly, so "name" and "Name"
    // differ.
    const Case cases[] = {
        {"int above max stores max", [](BaseStat& s) { return s.Set<std::int32_t>(20); },
         [] { return std::make_unique<IntStat>(1, 10, 5); },
         [](const BaseStat& s) { return s.Get<std::int32_t>() == 10; }, true},
        {"int below min stores min", [](BaseStat& s) { return s.Set<std::int32_t>(-3); },
         [] { return std::make_unique<IntStat>(1, 10, 5); },
         [](const BaseStat& s) { return s.Get<std::int32_t>() == 1; }, true},
        {"int set to its value", [](BaseStat& s) { return s.Set<std::int32_t>(5); },
         [] { return std::make_unique<IntStat>(1, 10, 5); },
         [](const BaseStat& s) { return s.Get<std::int32_t>() == 5; }, false},
        {"int clamped to the value it has", [](BaseStat& s) { return s.Set<std::int32_t>(99); },
         [] { return std::make_unique<IntStat>(1, 10, 10); },
         [](const BaseStat& s) { return s.Get<std::int32_t>() == 10; }, false},
        {"long above max", [](BaseStat& s) { return s.Set<std::int64_t>(kLongMax); },
         [] { return std::make_unique<LongStat>(0, 5'000'000'000LL); },
         [](const BaseStat& s) { return s.Get<std::int64_t>() == 5'000'000'000LL; }, true},
        {"float above max", [](BaseStat& s) { return s.Set<float>(1.5f); },
         [] { return std::make_unique<FloatStat>(0.0f, 1.0f, 0.5f); },
         [](const BaseStat& s) { return s.Get<float>() == 1.0f; }, true},
        {"date", [&](BaseStat& s) { return s.Set<DateTime>(y2026); },
         [] { return std::make_unique<DateStat>(); },
         [&](const BaseStat& s) { return s.Get<DateTime>() == y2026; }, true},
        {"date before a raised minimum",
         [&](BaseStat& s) { return s.Set<DateTime>(DateTime(1990, 5, 5)); },
         [&] {
             // The range of a DateStat is in ticks. This one starts at y2026 with Min raised to
             // y2000, so setting 1990 gives y2000, which differs from the start and counts as a
             // change.
             auto stat = std::make_unique<DateStat>(y2026.Ticks());
             stat->Min = y2000.Ticks();
             return stat;
         },
         [&](const BaseStat& s) { return s.Get<DateTime>() == y2000; }, true},
        {"string differing in case", [](BaseStat& s) { return s.Set<std::string>("Name"); },
         [] { return std::make_unique<StringStat>("name"); },
         [](const BaseStat& s) { return s.Get<std::string>() == "Name"; }, true},
        {"string set to its value", [](BaseStat& s) { return s.Set<std::string>("name"); },
         [] { return std::make_unique<StringStat>("name"); },
         [](const BaseStat& s) { return s.Get<std::string>() == "name"; }, false},
        {"bool", [](BaseStat& s) { return s.Set<bool>(false); },
         [] { return std::make_unique<BoolStat>(true); },
         [](const BaseStat& s) { return !s.Get<bool>(); }, true},
    };
    for (const Case& c : cases) {
        auto stat = c.make();
        const Outcome outcome = SetAndWatch(*stat, c.set);
        EXPECT_EQ(c.changed, outcome.changed) << c.name;
        EXPECT_EQ(c.changed ? 1 : 0, outcome.changedEvents) << c.name;
        EXPECT_EQ(c.changed, outcome.dirty) << c.name;
        EXPECT_TRUE(c.holds(*stat)) << c.name;
    }
}

TEST(Stat, ConstructorsKeepTheirArgumentsAsGiven) {
    // Clamping is left to Set: 50 stays although the range ends at 10. Without a third argument
    // the value starts at the minimum, 3 in the next case.
    const IntStat outOfRange(1, 10, 50);
    EXPECT_EQ(50, outOfRange.Get<std::int32_t>());
    const IntStat atMinimum(3, 10);
    EXPECT_EQ(3, atMinimum.Current);
    EXPECT_EQ(0, DateStat().Get<DateTime>().Ticks());
    EXPECT_EQ(DateTime::MaxTicks, DateStat().Max);
}

TEST(Stat, OnlyTheExactValueTypeIsAccepted) {
    IntStat stat(0, 10, 5);
    EXPECT_THROW(stat.Get<float>(), std::bad_cast);
    EXPECT_THROW(stat.Get<std::int64_t>(), std::bad_cast);
    // Types are not converted, although 3 would fit. The failed Set leaves both value and flag
    // untouched.
    EXPECT_THROW(stat.Set<std::int64_t>(3), std::bad_cast);
    EXPECT_EQ(5, stat.Current);
    EXPECT_FALSE(stat.IsDirty());
}

TEST(Stat, ClearingTheDirtyFlagRaisesNothing) {
    BoolStat stat(false);
    int events = 0;
    stat.Changed.Add([&] { ++events; });
    // Setting the flag raises Changed even without a new value; clearing it is silent, so the
    // count stays at 1.
    stat.SetIsDirty(true);
    stat.SetIsDirty(false);
    EXPECT_EQ(1, events);
    EXPECT_FALSE(stat.IsDirty());
}
