#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/AudioDevice.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "foundation/stats/PlayerStats.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/model/PlayerData.h"
#include "game/screens/PausePopup.h"
#include "navigation/Nav.h"
#include "tests/game/support/GameTest.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::Audio;
using Game::Scripts::Behaviours::BulletBehaviour;
using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Behaviours::PlayerBehaviour;
using Game::Scripts::Models::PlayerData;

enum class Mode { Heard, SoundSwitchedOff, GamePaused };

// The Bounce level played in real time with SDL's "disk" driver as the sound card: the
// frames the device had played when the shot left, the bullet turned at the bumper and the
// level was won, and what the device played.
class GameSound : public GameTestSupport::GameTest, public testing::WithParamInterface<Mode> {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Preferences::OpenShared(dataDir.path());
        Plugins::VelStats::PlayerStats::Initialize(PlayerData::Stats());
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        shotToken = PlayerBehaviour::ShootFired.Add([this] { shotAt = Played(); });
        wonToken = LevelBehaviour::Completed.Add([this](bool won) {
            if (won) wonAt = Played();
        });
    }
    void TearDown() override {
        PlayerBehaviour::ShootFired.Remove(shotToken);
        LevelBehaviour::Completed.Remove(wonToken);
        Engine::AudioDevice::Close();
        Audio::Mixer().StopAll();
        Audio::SetHeld(Audio::Hold::Game, false);
        PlayerData::Instance().SetSound(true);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        GameTest::TearDown();
    }

    static std::uint64_t Played() { return Audio::Mixer().FramesMixed(); }

    // Frames at the game's pace, never ahead of the wall clock, watching for the bounce.
    void RunInRealTime(float seconds) {
        const auto start = std::chrono::steady_clock::now();
        const int frames = static_cast<int>(seconds * 60);
        for (int i = 1; i <= frames; ++i) {
            world.RunFrames(1, 1.0f / 60.0f);
            for (BulletBehaviour* bullet : Engine::FindObjectsOfType<BulletBehaviour>()) {
                const Engine::Vector3 now = bullet->Direction();
                if (direction && !bounceAt && (now - *direction).magnitude() > 0.1f)
                    bounceAt = Played();
                direction = now;
            }
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 16667));
        }
    }

    std::vector<std::int16_t> Written() {
        Engine::AudioDevice::Close();
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    TestSupport::TempDir dir;
    std::string file = (dir.path() / "out.raw").string();
    Engine::Event<>::Token shotToken = 0;
    Engine::Event<bool>::Token wonToken = 0;
    std::optional<std::uint64_t> shotAt, bounceAt, wonAt;
    std::optional<Engine::Vector3> direction;
};

int Loudest(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to) {
    int loudest = 0;
    for (std::int64_t i = std::max<std::int64_t>(from, 0);
         i < std::min<std::int64_t>(to, static_cast<std::int64_t>(samples.size())); ++i)
        loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    return loudest;
}

TEST_P(GameSound, AShotABounceAndAWonLevelAreHeardWithin50Ms) {
    if (GetParam() == Mode::SoundSwitchedOff) PlayerData::Instance().SetSound(false);
    if (GetParam() == Mode::GamePaused) Audio::SetHeld(Audio::Hold::Game, true);
    ASSERT_TRUE(Engine::AudioDevice::Open());
    const std::int64_t rate = Audio::Mixer().OutputRate();
    ASSERT_TRUE(StartLevel("Bounce"));
    RunInRealTime(0.6f);
    // Around the block, off the bumper, into the enemy.
    const float heading = std::atan2(6.5f, 10 - 0.5f) * 180 / 3.14159265f;
    Swipe(heading / PlayerBehaviour::DegreesPerUnit);
    RunInRealTime(3);
    const std::vector<std::int16_t> out = Written();
    ASSERT_TRUE(shotAt && bounceAt && wonAt);
    if (GetParam() != Mode::Heard) {
        EXPECT_EQ(Loudest(out, 0, static_cast<std::int64_t>(out.size())), 0);
        return;
    }
    const struct {
        const char* event;
        std::uint64_t at;
    } events[] = {{"shot", *shotAt}, {"bounce", *bounceAt}, {"won level", *wonAt}};
    for (const auto& e : events) {
        SCOPED_TRACE(e.event);
        const auto at = static_cast<std::int64_t>(e.at);
        const int before = Loudest(out, at - rate * 40 / 1000, at);
        const int after = Loudest(out, at, at + rate / 20);
        EXPECT_GT(after, 1500);
        // Where it was quiet before, the sound rises at the event (on a loaded machine an
        // earlier sound may still ring into the window; then only the first check holds).
        if (before < 1500) {
            EXPECT_GT(after, 4 * before) << "before " << before;
        }
    }
}

// The pause menu holds the game's sound: a sound playing stops at once and goes on after the
// resume, while the sounds made during the pause (the popup's own, a button pressed in it) are
// not heard late after it; a sound made after the resume is heard. (The Sound switch would
// stop the held sound: muting stops every voice.)
TEST_F(GameSound, ThePauseMenuHoldsTheSoundAndWhatPlaysDuringItIsNotHeardAfter) {
    ASSERT_NE(nullptr, Spawn("UI/Game/Navigation"));
    ASSERT_TRUE(Engine::AudioDevice::Open());
    const std::int64_t rate = Audio::Mixer().OutputRate();
    RunInRealTime(0.1f);
    Audio::Play(Audio::Clip("audio/shot.wav"));
    RunInRealTime(0.1f);
    KorvexNavigation::PopupManager& popups = *KorvexNavigation::Nav::Popup();
    popups.Register(Game::Scripts::Views::Popups::PausePopup::TypeName);
    while (!Audio::Mixer().Paused() && world.time().frameCount < 600)
        RunInRealTime(1.0f / 60);
    const auto heldAt = static_cast<std::int64_t>(Played());
    RunInRealTime(0.3f);
    Engine::Transform* button = popups.ActiveView()->transform().Find("VibrationButton");
    ASSERT_NE(nullptr, button);
    const Engine::Vector2 at =
        Engine::RectTransform::Of(button->gameObject()).screenRect().center();
    for (int press = 0; press < 2; ++press) {
        Engine::Input::QueuePointerDown(at);
        Engine::Input::QueuePointerUp(at);
        RunInRealTime(0.1f);
    }
    EXPECT_TRUE(PlayerData::Instance().Vibration()) << "pressed twice: on again";
    popups.Close();
    while (Audio::Mixer().Paused() && world.time().frameCount < 1200)
        RunInRealTime(1.0f / 60);
    const auto resumedAt = static_cast<std::int64_t>(Played());
    RunInRealTime(0.5f);
    const auto laterAt = static_cast<std::int64_t>(Played());
    Audio::Play(Audio::Clip("audio/shot.wav"));
    RunInRealTime(0.2f);
    const std::vector<std::int16_t> out = Written();
    // A buffer or two may have been mixed between a hold's change and its reading here.
    const std::int64_t buffer = 1024;
    EXPECT_GT(Loudest(out, 0, heldAt), 1500) << "heard before the pause";
    EXPECT_EQ(Loudest(out, heldAt + buffer, resumedAt - buffer), 0) << "silent while paused";
    EXPECT_GT(Loudest(out, resumedAt, resumedAt + rate / 10), 1500)
        << "the shot goes on " << Loudest(out, heldAt - rate / 10, heldAt) << " "
        << (resumedAt - heldAt) << " " << Loudest(out, resumedAt - 4096, resumedAt + rate);
    // The rest of the shot lasts under 0.2 s; the popup's sound would last 0.3 s.
    EXPECT_EQ(Loudest(out, resumedAt + rate / 4, laterAt), 0);
    EXPECT_GT(Loudest(out, laterAt, laterAt + rate / 20), 1500) << "heard after the resume";
}

INSTANTIATE_TEST_SUITE_P(Modes, GameSound,
                         testing::Values(Mode::Heard, Mode::SoundSwitchedOff, Mode::GamePaused),
                         [](const testing::TestParamInfo<Mode>& info) {
                             switch (info.param) {
                                 case Mode::Heard:
                                     return "Heard";
                                 case Mode::SoundSwitchedOff:
                                     return "SoundSwitchedOff";
                                 default:
                                     return "GamePaused";
                             }
                         });

}  // namespace
