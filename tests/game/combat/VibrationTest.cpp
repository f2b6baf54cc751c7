/*
 * Checks which events of a level make the device vibrate, how strongly, and when nothing may be
 * felt. SetUp installs a recording device that appends each request to the fixture's list; the
 * tests shoot at the Sturdy level's enemy and then look at that list or at the log. The
 * parameterised test plays the same two shots with the switch on, with it off and in a silent
 * world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "foundation/log/KorLog.h"
#include "foundation/stats/PlayerStats.h"
#include "game/flow/LevelBehaviour.h"
#include "game/model/PlayerData.h"
#include "tests/game/support/GameTest.h"

namespace {

using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Models::PlayerData;

using Felt = std::vector<std::pair<float, int>>;

// A device that vibrates by writing down what it was asked.
class RecordingDevice : public Engine::HapticDevice {
public:
    // Holds a reference, so the list has to outlive the device.
    explicit RecordingDevice(Felt& felt) : _felt(felt) {}
    bool Vibrate(float strength, int milliseconds) override {
        _felt.emplace_back(strength, milliseconds);
        return true;
    }

private:
    Felt& _felt;
};

enum class Case { SwitchOn, SwitchOff, SilentWorld };

// The Sturdy level (one enemy of two hit points straight ahead) shot twice: a hit, a kill, a
// won level.
class Vibration : public GameTestSupport::GameTest, public testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Opened first because Initialize loads the stats from the shared preferences.
        Engine::Preferences::OpenShared(dataDir.path());
        Plugins::VelStats::PlayerStats::Initialize(PlayerData::Stats());
        Engine::Haptics::SetDevice(std::make_unique<RecordingDevice>(felt));
    }
    void TearDown() override {
        // Takes the recording device out before the list it writes to is destroyed with the
        // fixture.
        Engine::Haptics::SetDevice(nullptr);
        Engine::Audio::SetSilentWorld(world, false);
        GameTest::TearDown();
    }
    Felt felt;
};

TEST_P(Vibration, AHitAKillAndAWonLevelVibrateOnlyWhenTheSwitchIsOn) {
    if (GetParam() == Case::SwitchOff) PlayerData::Instance().SetVibration(false);
    if (GetParam() == Case::SilentWorld) Engine::Audio::SetSilentWorld(world, true);
    bool won = false;
    auto token = LevelBehaviour::Completed.Add([&](bool success) { won = success; });
    ASSERT_TRUE(StartLevel("Sturdy"));
    world.RunFor(0.5f);
    Swipe(0);
    RunUntilNoBullets();
    // A copy, since the list goes on growing with the second shot.
    const Felt afterHit = felt;
    world.RunFor(0.5f);
    Swipe(0);
    RunUntilNoBullets();
    world.RunFor(3);
    // The handler refers to the local variable won, so it must not stay subscribed after the test
    // returns.
    LevelBehaviour::Completed.Remove(token);
    // Checked in every case, so that an empty list below cannot simply mean that the shots missed.
    ASSERT_TRUE(won);
    if (GetParam() != Case::SwitchOn) {
        EXPECT_TRUE(felt.empty()) << felt.size();
        return;
    }
    ASSERT_EQ(1u, afterHit.size()) << "the hit";
    ASSERT_EQ(3u, felt.size()) << "the hit, the kill, the won level";
    for (size_t i = 1; i < felt.size(); ++i) {
        // Strength has to rise each time, while the length may stay equal.
        EXPECT_GT(felt[i].first, felt[i - 1].first) << "each stronger than the one before";
        EXPECT_GE(felt[i].second, felt[i - 1].second);
    }
    EXPECT_LE(felt.back().second, 200) << "short";
}

INSTANTIATE_TEST_SUITE_P(Cases, Vibration,
                         testing::Values(Case::SwitchOn, Case::SwitchOff, Case::SilentWorld),
                         [](const testing::TestParamInfo<Case>& info) {
                             // The returned text becomes part of the test's name, so it has to be
                             // unique and free of spaces.
                             switch (info.param) {
                                 case Case::SwitchOn:
                                     return "SwitchOn";
                                 case Case::SwitchOff:
                                     return "SwitchOff";
                                 default:
                                     return "SilentWorld";
                             }
                         });

// Without a device nothing vibrates, and the debug log says so once.
TEST_F(Vibration, WithoutADeviceTheDebugLogSaysSoOnce) {
    // Removes the recording device that SetUp installed.
    Engine::Haptics::SetDevice(nullptr);
    KorvexLog::KorLog::IsDebugModeOn = true;
    ASSERT_TRUE(StartLevel("Sturdy"));
    world.RunFor(0.5f);
    // Two shots, a hit and a kill, ask for vibration more than once, so a single line shows that
    // the message is not repeated.
    for (int shot = 0; shot < 2; ++shot) {
        Swipe(0);
        RunUntilNoBullets();
        world.RunFor(0.5f);
    }
    // This fixture's TearDown does not reset the switch, so the test does.
    KorvexLog::KorLog::IsDebugModeOn = false;
    int lines = 0;
    // Counts only lines with this text, as the log may hold other warnings; each match adds 1.
    for (const std::string& line : log.Texts(Engine::LogChannel::Warning))
        lines += line.find("nothing to vibrate") != std::string::npos;
    EXPECT_EQ(1, lines);
}

}  // namespace
