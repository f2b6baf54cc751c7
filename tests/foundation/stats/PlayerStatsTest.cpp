/*
 * Checks how player stats are declared, loaded, read, changed and written to the engine's
 * preferences. A test usually passes a fresh declaration to Initialize, acts through the static
 * PlayerStats calls, and then compares the value held in memory with the one in the preferences.
 * The two may differ on purpose, since a change stays in memory until a save. Periodic saves are
 * reached by stepping the fixture's world at 0.02 s a frame, and errors and warnings are read back
 * from its log. The preferences have to be opened on the test's folder before Initialize, which
 * loads from them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/platform/DateTime.h"
#include "engine/platform/Preferences.h"
#include "foundation/log/KorLog.h"
#include "foundation/stats/PlayerStats.h"
#include "tests/support/EngineTest.h"

using namespace Plugins::VelStats;
using Engine::DateTime;
using Engine::Preferences;

namespace {

constexpr float kFrame = 0.02f;

// Builds a new map at each call because Initialize swaps live stats into the map it is given, so a
// shared map would carry values from one launch into the next. The bounds come before the default:
// Coins runs from 0 to 1000 and starts at 50. Level names no default and starts at its minimum, 1.
std::shared_ptr<StatMap> Declaration() {
    auto stats = std::make_shared<StatMap>();
    stats->Add<IntStat>("Level", 1, 100);
    stats->Add<IntStat>("Coins", 0, 1000, 50);
    stats->Add<LongStat>("Score", 0, std::numeric_limits<std::int64_t>::max());
    stats->Add<FloatStat>("Volume", 0.0f, 1.0f, 0.5f);
    stats->Add<BoolStat>("Music", true);
    stats->Add<StringStat>("Name", "player");
    stats->Add<DateStat>("LastSeen");
    return stats;
}

// The engine fixture with the game's preferences in the test's data folder and the loggers on.
class Store : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        // Has to come before any Initialize, which reads stored values from the shared preferences
        // and writes the defaults there.
        Preferences::OpenShared(dataDir.path());
        KorvexLog::KorLog::IsDebugModeOn = true;
    }
    // The switch is static, so it would otherwise stay on for later tests in the same process.
    void TearDown() override { KorvexLog::KorLog::IsDebugModeOn = false; }

    // Looked up at each call instead of being kept, since a test may open the shared preferences
    // again halfway.
    static Preferences& Prefs() { return Preferences::Shared(); }
    // 1 / kFrame is 50 frames a second, so Seconds(1) steps 50 frames and Seconds(0.02f) a single
    // one.
    void Seconds(float seconds) { world.RunFor(seconds, 1 / kFrame); }
    std::vector<std::string> Lines(Engine::LogChannel channel) const { return log.Texts(channel); }
};

}  // namespace

TEST_F(Store, FirstLaunchStoresEveryDefault) {
    PlayerStats::Initialize(Declaration());

    // Each fallback differs from the declared default, such as -1 against 1 for Level, so a key
    // that was never written fails its check instead of passing by accident.
    EXPECT_EQ(1, Prefs().GetInt("Level", -1));
    EXPECT_EQ(50, Prefs().GetInt("Coins", -1));
    EXPECT_EQ(0, Prefs().GetLong("Score", -1));
    EXPECT_EQ(0.5f, Prefs().GetFloat("Volume", -1));
    EXPECT_TRUE(Prefs().GetBool("Music", false));
    EXPECT_EQ("player", Prefs().GetString("Name", "-"));
    // A date is kept as a long, and one that was never set is stored as 0.
    EXPECT_EQ(0, Prefs().GetLong("LastSeen", -1));

    EXPECT_EQ(1, PlayerStats::Get<std::int32_t>("Level"));
    EXPECT_EQ(50, PlayerStats::Get<std::int32_t>("Coins"));
    EXPECT_EQ("player", PlayerStats::Get<std::string>("Name"));
    EXPECT_TRUE(PlayerStats::HasStat("Music"));
    // Keys are matched with their case.
    EXPECT_FALSE(PlayerStats::HasStat("music"));
    EXPECT_TRUE(Lines(Engine::LogChannel::Error).empty());
    EXPECT_TRUE(Lines(Engine::LogChannel::Warning).empty());
}

TEST_F(Store, SavedValuesSurviveARestart) {
    const DateTime seen(2026, 5, 17, 8, 30, 0);
    PlayerStats::Initialize(Declaration());
    PlayerStats::Set<std::int32_t>("Level", 7);
    PlayerStats::Set<std::int32_t>("Coins", 1234);  // clamped to 1000
    // Nine billion does not fit in 32 bits, so this fails if the value passes through an int on
    // its way to the preferences or back.
    PlayerStats::Set<std::int64_t>("Score", 9'000'000'000LL);
    PlayerStats::Set<float>("Volume", 0.25f);
    PlayerStats::Set<bool>("Music", false);
    PlayerStats::Set<std::string>("Name", "Zoë");
    PlayerStats::Set<DateTime>("LastSeen", seen);
    // Pausing is what saves here; until this call the values set above are only in memory.
    PlayerStats::OnPauseStateChanged(true);

    // A new launch: a fresh world and a store opened again from the same folder.
    Engine::World relaunch;
    Preferences::OpenShared(dataDir.path());
    // Stops the test if the reopened store is not persistent, because the checks below would then
    // say nothing about a restart.
    ASSERT_TRUE(Prefs().IsPersistent());
    PlayerStats::Initialize(Declaration());

    EXPECT_EQ(7, PlayerStats::Get<std::int32_t>("Level"));
    EXPECT_EQ(1000, PlayerStats::Get<std::int32_t>("Coins"));
    EXPECT_EQ(9'000'000'000LL, PlayerStats::Get<std::int64_t>("Score"));
    EXPECT_EQ(0.25f, PlayerStats::Get<float>("Volume"));
    EXPECT_FALSE(PlayerStats::Get<bool>("Music"));
    EXPECT_EQ("Zoë", PlayerStats::Get<std::string>("Name"));
    EXPECT_EQ(seen, PlayerStats::Get<DateTime>("LastSeen"));
    // Loaded stats keep their declared range.
    EXPECT_EQ(100, PlayerStats::GetMax<std::int32_t>("Level"));
    EXPECT_TRUE(Lines(Engine::LogChannel::Warning).empty());
}

TEST_F(Store, SetChangesOnlyMemoryUntilASave) {
    PlayerStats::Initialize(Declaration());
    PlayerStats::Set<std::int32_t>("Coins", 70);
    EXPECT_EQ(70, PlayerStats::Get<std::int32_t>("Coins"));
    // Initialize already stored the default, so the preferences still show 50 while memory holds
    // 70.
    EXPECT_EQ(50, Prefs().GetInt("Coins"));

    // Only going into a pause saves. Coming out of one, with false, leaves the preferences as they
    // are.
    PlayerStats::OnPauseStateChanged(false);
    EXPECT_EQ(50, Prefs().GetInt("Coins"));
    PlayerStats::OnAppQuit();
    EXPECT_EQ(70, Prefs().GetInt("Coins"));
}

TEST_F(Store, PeriodicSaveWritesOnlyDirtyStatsEveryFifteenSeconds) {
    PlayerStats::Initialize(Declaration());
    Seconds(1);  // the first periodic save ran at frame 1, with nothing dirty

    PlayerStats::Set<std::int32_t>("Coins", 70);
    // Changed behind the store's back: a clean stat must not be written over it.
    Prefs().SetInt("Level", 42);
    // 1 s and 14 s make 750 frames. The first save ran at frame 1 and the next comes 750 frames
    // later, at frame 751, which the single frame below reaches.
    Seconds(14);  // 15.00 s: the next save is due at 15.02 s
    EXPECT_EQ(50, Prefs().GetInt("Coins"));
    Seconds(0.02f);
    EXPECT_EQ(70, Prefs().GetInt("Coins"));
    // Level is clean, so 42 stays; a save that wrote every stat would put back 1.
    EXPECT_EQ(42, Prefs().GetInt("Level"));

    // Saved once: not written again until it changes.
    Prefs().SetInt("Coins", 99);
    // A full period covers the next periodic save, at about 30.02 s. Coins became clean when 70
    // was written, so 99 is left alone.
    Seconds(15);
    EXPECT_EQ(99, Prefs().GetInt("Coins"));

    // An explicit save comes first when it is earlier.
    PlayerStats::Set<std::int32_t>("Coins", 71);
    // An explicit save also makes the stat clean, which is why the periodic save that follows does
    // not replace 98 with 71.
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(71, Prefs().GetInt("Coins"));
    Prefs().SetInt("Coins", 98);
    Seconds(15);
    EXPECT_EQ(98, Prefs().GetInt("Coins"));
}

// A reward set while saves are held waits through the periodic, pause and quit saves, then
// reaches the preferences with the level set later.
TEST_F(Store, HeldSavesWaitAndTheHeldStatsAreSavedTogether) {
    PlayerStats::Initialize(Declaration());
    Seconds(1);
    PlayerStats::HoldSaves();
    PlayerStats::Set<std::int32_t>("Coins", 190);
    // Thirty seconds span two periodic saves. Neither they nor the pause, quit and explicit saves
    // below may let 190 through.
    Seconds(30);
    PlayerStats::OnPauseStateChanged(true);
    PlayerStats::OnAppQuit();
    PlayerStats::SaveDirtyStats();
    EXPECT_EQ(50, Prefs().GetInt("Coins"));
    PlayerStats::Set<std::int32_t>("Level", 2);
    // One call writes both stats changed during the hold and ends it.
    PlayerStats::SaveHeld();
    EXPECT_EQ(190, Prefs().GetInt("Coins"));
    EXPECT_EQ(2, Prefs().GetInt("Level"));
    // The hold is over: the periodic save works again.
    PlayerStats::Set<std::int32_t>("Coins", 200);
    // Slightly more than one period, so that a periodic save falls inside it wherever the earlier
    // frames left the timer.
    Seconds(15.1f);
    EXPECT_EQ(200, Prefs().GetInt("Coins"));
}

TEST_F(Store, StoredValueOutsideTheRangeIsLoadedAsItIsAndClampedByTheNextSet) {
    Prefs().SetInt("Level", 500);
    PlayerStats::Initialize(Declaration());
    EXPECT_EQ(500, PlayerStats::Get<std::int32_t>("Level"));
    // The range is applied by Set and not by loading, so even setting the number already held
    // brings 500 down to 100.
    PlayerStats::Set<std::int32_t>("Level", 500);
    EXPECT_EQ(100, PlayerStats::Get<std::int32_t>("Level"));
}

TEST_F(Store, LoadingPutsTheLiveStatsIntoTheDeclaration) {
    Prefs().SetInt("Coins", 300);
    auto declaration = Declaration();
    // Kept only to compare addresses. Initialize puts another object under the key, so a pointer
    // taken before it must not be used to reach the stat afterwards.
    const BaseStat* declared = declaration->Find("Coins");
    PlayerStats::Initialize(declaration);

    BaseStat* live = declaration->Find("Coins");
    EXPECT_NE(declared, live);
    int changes = 0;
    // Added after loading, so the count covers just the Set from 300 to 301.
    live->Changed.Add([&] { ++changes; });
    PlayerStats::Set<std::int32_t>("Coins", 301);
    EXPECT_EQ(1, changes);
    EXPECT_EQ(301, live->Get<std::int32_t>());
}

TEST_F(Store, WrongTypeOrUnknownKeyIsLoggedAndThrownToTheCaller) {
    PlayerStats::Initialize(Declaration());
    // Callers tell the two failures apart by the exception: bad_cast for a stat of another type,
    // out_of_range for a key that is not declared.
    EXPECT_THROW(PlayerStats::Get<float>("Level"), std::bad_cast);
    EXPECT_THROW(PlayerStats::Get<std::int32_t>("Lives"), std::out_of_range);
    EXPECT_THROW(PlayerStats::Set<std::int64_t>("Coins", 5), std::bad_cast);
    EXPECT_EQ((std::vector<std::string>{
                  "[PlayerStats] : Level does NOT exist in DefaultPlayerStats.",
                  "[PlayerStats] : Lives does NOT exist in DefaultPlayerStats.",
                  "[PlayerStats] : Coins does NOT exist in DefaultPlayerStats.",
              }),
              Lines(Engine::LogChannel::Error));
    // The refused Set left the value untouched.
    EXPECT_EQ(50, PlayerStats::Get<std::int32_t>("Coins"));
}

TEST_F(Store, BeforeInitializeEveryAccessFails) {
    EXPECT_FALSE(PlayerStats::HasStat("Level"));
    EXPECT_THROW(PlayerStats::Get<std::int32_t>("Level"), std::out_of_range);
    // With no stats loaded a save writes nothing and does not throw.
    PlayerStats::SaveDirtyStats();
    EXPECT_FALSE(Prefs().HasKey("Level"));
}

TEST_F(Store, RangeOfNumberStats) {
    PlayerStats::Initialize(Declaration());
    // Cleared so that the last check covers the range queries alone. Unlike Get and Set, they
    // throw without logging.
    log.Clear();
    EXPECT_EQ(1, PlayerStats::GetMin<std::int32_t>("Level"));
    EXPECT_EQ(100, PlayerStats::GetMax<std::int32_t>("Level"));
    EXPECT_EQ(1.0f, PlayerStats::GetMax<float>("Volume"));
    EXPECT_EQ(std::numeric_limits<std::int64_t>::max(), PlayerStats::GetMax<std::int64_t>("Score"));
    EXPECT_THROW(PlayerStats::GetMin<std::int64_t>("Level"), std::bad_cast);
    EXPECT_THROW(PlayerStats::GetMax<std::int32_t>("Lives"), std::out_of_range);
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        PlayerStats::GetMin<bool>("Music");
        ADD_FAILURE() << "no exception";
    } catch (const CustomStatException& e) {
        EXPECT_STREQ("Given Type: Boolean is NOT numerical", e.what());
    }
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Store, SecondInitializeIsRefusedItsPeriodicSave) {
    PlayerStats::Initialize(Declaration());
    PlayerStats::Initialize(Declaration());
    // The periodic save is a coroutine with a fixed key, so starting it a second time is refused
    // with this one error.
    EXPECT_EQ(
        std::vector<std::string>{
            "[CoroutineController] : Coroutine ALREADY exists! Key: "
            "PlayerStatsSavePlayerStatsCoroutine\nHint: You can override it or if you want "
            "multiple instances then give this coroutine a key!"},
        Lines(Engine::LogChannel::Error));
}

TEST_F(Store, StoredValueOfAnotherKindKeepsTheDeclaredValue) {
    // The kinds are crossed both ways: a string under an int stat and an int under a string stat.
    Prefs().SetString("Level", "seven");
    Prefs().SetInt("Name", 3);
    // The declared default is 50, so a loader that took 0 for a missing value would give 50 below.
    Prefs().SetInt("Coins", 0);
    PlayerStats::Initialize(Declaration());

    EXPECT_EQ(1, PlayerStats::Get<std::int32_t>("Level"));
    EXPECT_EQ("player", PlayerStats::Get<std::string>("Name"));
    // A stored zero is a value, not a missing one.
    EXPECT_EQ(0, PlayerStats::Get<std::int32_t>("Coins"));
    EXPECT_EQ((std::vector<std::string>{
                  "[PlayerStats] : Level can not be represented as string with current language "
                  "info. Culture: C",
                  "[PlayerStats] : Name can not be represented as string with current language "
                  "info. Culture: C"}),
              Lines(Engine::LogChannel::Warning));
}

namespace {

// A value type the store has no preference kind for.
class DoubleStat final : public ValueStat<double> {
public:
    double Current = 0;
    double GetValue() const override { return Current; }
    bool SetValue(double value) override { return Store(Current, value); }
};

}  // namespace

TEST_F(Store, StatThatCannotBeStoredIsReportedAndTheOthersAreKept) {
    auto declaration = Declaration();
    declaration->Add<DoubleStat>("Ratio");
    PlayerStats::Initialize(declaration);
    const std::string warning =
        "[PlayerStats] : Ratio can not be represented as string with current language info. "
        "Culture: C";
    // Initialize stores the defaults, so the first warning comes before anything is set.
    EXPECT_EQ(std::vector<std::string>{warning}, Lines(Engine::LogChannel::Warning));
    EXPECT_FALSE(Prefs().HasKey("Ratio"));

    PlayerStats::Set<double>("Ratio", 0.75);
    PlayerStats::Set<std::int32_t>("Coins", 60);
    PlayerStats::SaveDirtyStats();
    // The stat still works in memory, and its failure does not keep Coins from being saved.
    EXPECT_EQ(0.75, PlayerStats::Get<double>("Ratio"));
    EXPECT_EQ(60, Prefs().GetInt("Coins"));
    EXPECT_EQ((std::vector<std::string>{warning, warning}), Lines(Engine::LogChannel::Warning));
    // Not retried at every save.
    PlayerStats::SaveDirtyStats();
    // The failed attempt used up the change, so without another Set the count stays at two.
    EXPECT_EQ(2u, Lines(Engine::LogChannel::Warning).size());
}
