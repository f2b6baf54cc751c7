/*
 * Plays the launched game through its pause menu with synthetic clicks and keys, and checks what
 * stops, what resumes and what is stored. LaunchAndPlay brings a world to a running level,
 * RunUntil steps it until a condition holds, and Opened tells when the popup is ready to be used.
 * These helpers step the current world instead of the fixture's own, so the restart test can use
 * them with worlds it makes itself. Audio state, the resource cache and the user data folder are
 * static and are put back in TearDown.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/flow/InGameController.h"
#include "game/model/PlayerData.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "game/screens/PausePopup.h"
#include "navigation/Nav.h"
#include "tests/game/support/GameTest.h"

namespace {

using namespace Game::Scripts;
using Controllers::BulletController;
using Controllers::InGameController;
using Engine::Audio;
using KorvexNavigation::Nav;
using Models::PlayerData;
using Views::Popups::PausePopup;

constexpr float kFrame = 1.0f / 60;

// The first scene, launched and played up to the first level, with the pause menu.
class PauseMenu : public GameTestSupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::DataPaths::SetUserDataDir(dataDir.path());
    }
    // The restart test ends with the audio muted and a test may fail while paused, so both are
    // undone here for the tests that follow.
    void TearDown() override {
        Audio::SetMuted(false);
        Audio::SetHeld(Audio::Hold::Game, false);
        Engine::Resources::ClearCache();
        Engine::DataPaths::SetUserDataDir({});
        GameTest::TearDown();
    }

    // Opens the preferences anew on the same folder each time, so a second call reads what the
    // first run stored. A failed ASSERT here leaves this helper, not the test that called it.
    void LaunchAndPlay() {
        Engine::Preferences::OpenShared(dataDir.path());
        const Engine::Template* main = Engine::Resources::Load("Scenes/Main");
        ASSERT_NE(nullptr, main);
        Engine::World::Current().scene().Instantiate(*main);
        ASSERT_TRUE(RunUntil([] {
            InGameController* run = InGameController::Instance();
            // The panel is waited for too, because the tests go on to look up the pause button on
            // it.
            return run && run->IsPlaying() &&
                   dynamic_cast<Views::Panels::InGamePanel*>(Nav::Panel()->ActiveView());
        }));
    }
    // The condition is tried before each step, so one that already holds costs no frame, and once
    // more after the last. The limit is in stepped seconds: 1 allows about 60 frames.
    bool RunUntil(const std::function<bool()>& condition, float limit = 5) {
        for (float t = 0; t < limit && !condition(); t += kFrame)
            Engine::World::Current().Step(kFrame);
        return condition();
    }

    // The pause popup once it has opened (its Resume button showing), else null.
    static PausePopup* Opened() {
        // With no popup active the cast yields null, which counts as not opened.
        auto* popup = dynamic_cast<PausePopup*>(Nav::Popup()->ActiveView());
        return popup && popup->CloseButton->gameObject().activeSelf() ? popup : nullptr;
    }
    static Engine::GameObject& Under(const Engine::Component& view, const char* path) {
        Engine::Transform* t = view.transform().Find(path);
        EXPECT_NE(nullptr, t) << path;
        return t->gameObject();
    }
    static Engine::GameObject& PauseButton() {
        return Under(*Nav::Panel()->ActiveView(), "PauseButton");
    }
    static std::string Caption(const PausePopup& popup, const char* button) {
        return Under(popup, (std::string(button) + "/Face/Caption").c_str())
            .GetComponent<Engine::Text>()
            ->text();
    }
    static bool Dimmed() {
        Engine::Transform* background = Nav::Popup()->transform().Find("Popups/Background");
        return background && background->gameObject().activeSelf();
    }

    // A click through the event system, so that only the topmost target gets it.
    void Click(Engine::GameObject& object) {
        // Press and release are queued together and handled in one step.
        const Engine::Vector2 at = Engine::RectTransform::Of(object).screenRect().center();
        Engine::Input::QueuePointerDown(at);
        Engine::Input::QueuePointerUp(at);
        Engine::World::Current().Step(kFrame);
    }
    // Down and up get a frame each, so the key is released again before a following call presses
    // it.
    void PressBackKey() {
        Engine::Input::QueueKeyDown(Engine::KeyCode::Escape);
        Engine::World::Current().Step(kFrame);
        Engine::Input::QueueKeyUp(Engine::KeyCode::Escape);
        Engine::World::Current().Step(kFrame);
    }
};

enum class Way { Button, BackKey };

// The four pairings run on one level without a relaunch, so each later one also shows that the one
// before left the game able to pause again.
TEST_F(PauseMenu, ButtonOrBackKeyOpensItGameTimeStopsAndResumeOrBackKeyClosesIt) {
    LaunchAndPlay();
    for (Way open : {Way::Button, Way::BackKey}) {
        for (Way close : {Way::Button, Way::BackKey}) {
            SCOPED_TRACE(testing::Message()
                         << "opened by " << (open == Way::Button ? "button" : "key")
                         << ", closed by " << (close == Way::Button ? "Resume" : "key"));
            if (open == Way::Button) {
                Click(PauseButton());
            } else {
                PressBackKey();
            }
            ASSERT_TRUE(RunUntil([] { return Opened() != nullptr; }, 1));
            // Read once the popup is open; the second of frames that follows must not move the
            // clock at all.
            const double at = world.time().time;
            world.RunFor(1);
            EXPECT_EQ(at, world.time().time) << "game time stands still";
            EXPECT_TRUE(Audio::Mixer().Paused());
            EXPECT_TRUE(Dimmed());
            if (close == Way::Button) {
                Click(Opened()->CloseButton->gameObject());
            } else {
                PressBackKey();
            }
            ASSERT_TRUE(RunUntil([] { return Nav::Popup()->ActiveView() == nullptr; }, 1));
            world.RunFor(0.5f);
            // Half a second of frames, with a tenth to spare.
            EXPECT_GT(world.time().time, at + 0.4) << "game time runs again";
            EXPECT_FALSE(Audio::Mixer().Paused());
            EXPECT_FALSE(Dimmed());
            EXPECT_TRUE(InGameController::Instance()->IsPlaying());
        }
    }
}

// A shot paused in flight stays where it is and flies on after the resume; once the level is
// decided neither the button nor the back key pauses, and the back key on the end panel, which
// has no main menu to go back to, changes nothing.
TEST_F(PauseMenu, ABulletInFlightWaitsForTheResumeAndNoPauseOpensOnceTheLevelIsDecided) {
    LaunchAndPlay();
    Swipe(0);
    ASSERT_TRUE(RunUntil([] { return !BulletController::Instance()->ActiveBullets.empty(); }, 1));
    // The same bullet is measured before and after the wait; the comparison allows no drift.
    Engine::Transform& bullet = BulletController::Instance()->ActiveBullets.front()->transform();
    PressBackKey();
    ASSERT_TRUE(RunUntil([] { return Opened() != nullptr; }, 1));
    const Engine::Vector3 at = bullet.position();
    world.RunFor(1);
    EXPECT_EQ(0, (bullet.position() - at).magnitude());
    PressBackKey();
    ASSERT_TRUE(RunUntil([] { return !InGameController::Instance()->IsPlaying(); }, 3))
        << "the straight shot wins the first level";

    // PauseButton looks on the active panel, so this press has to come before the end panel takes
    // the in-game panel's place.
    Click(PauseButton());
    world.RunFor(0.5f);
    EXPECT_EQ(nullptr, Nav::Popup()->ActiveView());
    ASSERT_TRUE(RunUntil([] {
        return dynamic_cast<Views::Panels::GameOverPanel*>(Nav::Panel()->ActiveView()) != nullptr;
    }));
    PressBackKey();
    world.RunFor(0.5f);
    EXPECT_EQ(nullptr, Nav::Popup()->ActiveView());
    EXPECT_NE(nullptr, dynamic_cast<Views::Panels::GameOverPanel*>(Nav::Panel()->ActiveView()));
}

// The switches are stored as they are pressed, so a game killed then and launched again has
// them: muted, vibration off, and the popup says so.
TEST_F(PauseMenu, TheSwitchesAreStoredWithThePlayersValuesAndOutlastARestartOfTheGame) {
    {
        // Leaving the block destroys the first world, so what the second launch knows comes from
        // storage or static state.
        Engine::World launch;
        LaunchAndPlay();
        Click(PauseButton());
        ASSERT_TRUE(RunUntil([] { return Opened() != nullptr; }, 1));
        PausePopup& popup = *Opened();
        EXPECT_EQ("SOUND: ON", Caption(popup, "SoundButton"));
        EXPECT_EQ("VIBRATION: ON", Caption(popup, "VibrationButton"));
        Click(Under(popup, "SoundButton"));
        Click(Under(popup, "VibrationButton"));
        EXPECT_EQ("SOUND: OFF", Caption(popup, "SoundButton"));
        EXPECT_EQ("VIBRATION: OFF", Caption(popup, "VibrationButton"));
        EXPECT_TRUE(Audio::Muted());
        // Sound is pressed three times in all, off, on and off again, so the last press and not
        // the first decides what is stored.
        Click(Under(popup, "SoundButton"));
        EXPECT_EQ("SOUND: ON", Caption(popup, "SoundButton")) << "a second press switches back";
        EXPECT_FALSE(Audio::Muted());
        Click(Under(popup, "SoundButton"));
    }
    // Mute is static and would survive the first world. Clearing it means the later check passes
    // only if the relaunch applied the stored value.
    Audio::SetMuted(false);
    Engine::World relaunch;
    LaunchAndPlay();
    EXPECT_FALSE(PlayerData::Instance().Sound());
    EXPECT_FALSE(PlayerData::Instance().Vibration());
    EXPECT_TRUE(Audio::Muted());
    PressBackKey();
    ASSERT_TRUE(RunUntil([] { return Opened() != nullptr; }, 1));
    EXPECT_EQ("SOUND: OFF", Caption(*Opened(), "SoundButton"));
    EXPECT_EQ("VIBRATION: OFF", Caption(*Opened(), "VibrationButton"));
}

}  // namespace
