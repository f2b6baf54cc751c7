/*
 * Checks the player's stored values: the stats declared and their bounds, the defaults of a first
 * launch, and what survives a restart. Values are set through PlayerData, pass through the stats
 * store and end in preferences in the test's folder. SetUp launches once; a test plays a restart
 * by launching again on the same folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Preferences.h"
#include "foundation/stats/PlayerStats.h"
#include "game/model/PlayerData.h"
#include "game/model/StatKeys.h"
#include "tests/support/EngineTest.h"

using Engine::Preferences;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Models::StatKeys;
using Plugins::VelStats::PlayerStats;

namespace {

// A launch of the game: the stats store initialised with the player's stats, on preferences in
// the test's data folder.
class PlayerDataTest : public TestSupport::EngineTest {
protected:
    void SetUp() override { Launch(); }

    // The preferences are opened first because Initialize works on the shared ones.
    void Launch() {
        Preferences::OpenShared(dataDir.path());
        PlayerStats::Initialize(PlayerData::Stats());
    }
    static PlayerData& Data() { return PlayerData::Instance(); }
};

}  // namespace

TEST_F(PlayerDataTest, DeclaresThePlayersStatsInOrder) {
    std::vector<std::string> keys;
    for (const auto& [key, stat] : *PlayerData::Stats())
        keys.push_back(key);
    // The lists are compared in order, so a stat that is added, renamed or moved fails here.
    EXPECT_EQ((std::vector<std::string>{"CurrencyAmount", "PlayerLevel", "FirstLevelCompleted",
                                        "Vibration", "Sound", "OwnedItems", "EquippedColour",
                                        "EquippedTrail"}),
              keys);
    // The keys are spelled out because values are stored under them: a changed key would no longer
    // find what an earlier run saved.
    EXPECT_EQ("CurrencyAmount", StatKeys::CurrencyAmount);
    EXPECT_EQ("PlayerLevel", StatKeys::PlayerLevel);
    EXPECT_EQ("Vibration", StatKeys::Vibration);
    EXPECT_EQ("Sound", StatKeys::Sound);
    EXPECT_EQ("FirstLevelCompleted", StatKeys::FirstLevelCompleted);

    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(0, PlayerStats::GetMin<std::int32_t>("CurrencyAmount"));
    EXPECT_EQ(kMax, PlayerStats::GetMax<std::int32_t>("CurrencyAmount"));
    EXPECT_EQ(1, PlayerStats::GetMin<std::int32_t>("PlayerLevel"));
    EXPECT_EQ(kMax, PlayerStats::GetMax<std::int32_t>("PlayerLevel"));
}

TEST_F(PlayerDataTest, FirstLaunchHasTheDefaults) {
    EXPECT_EQ(1, Data().PlayerLevel());
    EXPECT_EQ(0, Data().CurrencyAmount());
    EXPECT_FALSE(Data().FirstLevelCompleted());
    EXPECT_TRUE(Data().Vibration());
    EXPECT_TRUE(Data().Sound());
    // Read past PlayerData, straight from the preferences: the defaults are there after the
    // launch.
    EXPECT_EQ(1, Preferences::Shared().GetInt("PlayerLevel"));
    EXPECT_TRUE(Preferences::Shared().GetBool("Vibration"));
}

TEST_F(PlayerDataTest, ValuesSetBeforeAPauseAreThereAfterARestart) {
    Data().SetPlayerLevel(Data().PlayerLevel() + 1);
    Data().SetCurrencyAmount(250);
    Data().SetFirstLevelCompleted(true);
    Data().SetVibration(false);
    Data().SetSound(false);
    // Turning the sound off mutes the audio at once, not just the stored value.
    EXPECT_TRUE(Engine::Audio::Muted());
    // The pause is the point by which the changes must be stored; nothing else here asks for a
    // save.
    PlayerStats::OnPauseStateChanged(true);

    Engine::World relaunch;
    Launch();
    EXPECT_EQ(2, Data().PlayerLevel());
    EXPECT_EQ(250, Data().CurrencyAmount());
    EXPECT_TRUE(Data().FirstLevelCompleted());
    EXPECT_FALSE(Data().Vibration());
    EXPECT_FALSE(Data().Sound());
    Data().SetSound(true);
    EXPECT_FALSE(Engine::Audio::Muted());
}

TEST_F(PlayerDataTest, BoundsApplyToTheStoredValues) {
    // -40 ends as 0 and level 0 ends as 1, the declared minimums.
    Data().SetCurrencyAmount(-40);
    Data().SetPlayerLevel(0);
    EXPECT_EQ(0, Data().CurrencyAmount());
    EXPECT_EQ(1, Data().PlayerLevel());
}

TEST_F(PlayerDataTest, CoinChangesAreHeardOnTheDeclaredStat) {
    int changes = 0;
    // Hooked on the declared stat but triggered through PlayerData, so both must share one stat.
    // Going from 0 to 5 counts; setting 5 again does not.
    PlayerData::Stats()->Find(StatKeys::CurrencyAmount)->Changed.Add([&] { ++changes; });
    Data().SetCurrencyAmount(5);
    Data().SetCurrencyAmount(5);
    EXPECT_EQ(1, changes);
}
