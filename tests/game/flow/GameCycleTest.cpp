/*
 * Plays the game's main scene frame by frame, with a bot doing the touching, and checks the cycle
 * from start-up through level runs, rewards and the next level. The fixture counts runs through
 * the static GameStarted and GameEnded events, and tests wait on conditions with a time limit
 * instead of fixed frame counts. Launch spawns the scene, after which a test may still change the
 * player's level or balance before stepping, because the level is read later, once the cover is
 * up. Further tests cover saving, numbers at their maximum, bad level lists and the debug page.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/CrossfadeBehaviour.h"
#include "game/flow/GameController.h"
#include "game/flow/InGameController.h"
#include "game/flow/LevelBehaviour.h"
#include "game/flow/LevelStartup.h"
#include "game/flow/TutorialController.h"
#include "game/model/PlayerData.h"
#include "game/screens/DebugOptions.h"
#include "game/screens/DebugOptionsPage.h"
#include "game/screens/GameOverPanel.h"
#include "game/screens/InGamePanel.h"
#include "gm/core/KorGmControllerBase.h"
#include "navigation/Nav.h"
#include "tests/game/support/GameTest.h"

namespace {

using namespace Game::Scripts;
using Behaviours::ConfettiBehaviour;
using Behaviours::CrossfadeBehaviour;
using Behaviours::LevelBehaviour;
using Controllers::GameController;
using Controllers::InGameController;
using Engine::Preferences;
using Models::PlayerData;
using Utility::Tutorials::TutorialController;
using Views::Panels::GameOverPanel;
using Views::Panels::InGamePanel;
using Views::Panels::LoadingPanel;

constexpr float kFrame = 1.0f / 60;

// The first scene, played by the bot with the given aim headings (heading 0 where none).
class GameCycle : public GameTestSupport::GameTest {
protected:
    // The base set-up comes first, then preferences and user data are pointed at the test's own
    // directory before a scene is spawned. The event tokens are kept because the handlers capture
    // this fixture.
    void SetUp() override {
        GameTest::SetUp();
        Preferences::OpenShared(dataDir.path());
        Engine::DataPaths::SetUserDataDir(dataDir.path());
        _started = InGameController::GameStarted.Add([this] { ++started; });
        _ended =
            InGameController::GameEnded.Add([this](bool success) { ended.push_back(success); });
    }
    void TearDown() override {
        // The events are static and outlive the fixture, so handlers left in place would be called
        // on a destroyed object by a later test.
        InGameController::GameStarted.Remove(_started);
        InGameController::GameEnded.Remove(_ended);
        Engine::Resources::ClearCache();
        Engine::DataPaths::SetUserDataDir({});
        GameTest::TearDown();
    }

    // Instantiates the first scene (or a copy of it whose level list is `levels`).
    void Launch(std::optional<std::vector<std::string>> levels = std::nullopt) {
        const char* scene = "Scenes/Main";
        if (levels) {
            // The level list is edited in a copy registered under its own path, not in the
            // template that Load returned.
            Engine::Template copy = *Engine::Resources::Load(scene);
            // Looks at the root's direct children only; an InGameController deeper in the scene
            // would keep its own list.
            for (Engine::TemplateNode& node : copy.root().children) {
                for (Engine::ComponentBlueprint& c : node.components) {
                    if (c.type != "InGameController") continue;
                    Engine::Value::List names;
                    for (const std::string& n : *levels)
                        names.emplace_back(n);
                    // Replaces the component's whole settings, leaving the level list as the one
                    // entry.
                    c.settings = {{"_levelList", Engine::Value(names)}};
                }
            }
            Engine::Resources::Register("Scenes/TestMain", std::move(copy));
            scene = "Scenes/TestMain";
        }
        // A fatal assertion here leaves Launch but not the calling test, which goes on to its next
        // line.
        ASSERT_NE(nullptr, Spawn(scene));
    }

    // Steps frames, the bot touching before each, until the condition holds; false when
    // `limit` seconds pass first.
    bool RunUntil(const std::function<bool()>& condition, float limit = 20) {
        // The condition is tested before each frame, so one that already holds costs no frame, and
        // when it turns true the world is still as the last step left it. A limit of 0.2 is about
        // 12 frames. The check after the loop covers the last frame stepped.
        for (float t = 0; t < limit; t += kFrame) {
            if (condition()) return true;
            bot.BeforeFrame();
            world.Step(kFrame);
        }
        return condition();
    }
    bool RunUntilRunsEnded(size_t count) {
        return RunUntil([&] { return ended.size() >= count; }, 30);
    }

    static KorvexNavigation::ContentBase* ActivePanel() {
        KorvexNavigation::PanelManager* panels = KorvexNavigation::Nav::Panel();
        return panels ? panels->ActiveView() : nullptr;
    }
    // Gives an empty text while another panel is active or the label is not found, so it can be
    // polled during panel changes. A label that is found must carry a Text component.
    static std::string LevelLabel() {
        auto* panel = dynamic_cast<InGamePanel*>(ActivePanel());
        Engine::Transform* label = panel ? panel->transform().Find("LevelText") : nullptr;
        return label ? label->gameObject().GetComponent<Engine::Text>()->text() : "";
    }
    static std::string CurrentLevelName() {
        InGameController* run = InGameController::Instance();
        return run ? run->CurrentLevelName() : "";
    }

    Game::Autoplay::AutoplayBot bot{{{"Straight", {0}}}};
    int started = 0;
    // One entry for each finished run, in order, true for a win; its size is therefore the number
    // of runs ended.
    std::vector<bool> ended;

private:
    Engine::Event<>::Token _started = 0;
    Engine::Event<bool>::Token _ended = 0;
};

// Follows the start-up order: loading panel, GM client ready, cover up, level loaded, in-game
// panel, cover gone. Each wait ends at the first frame that shows its stage, so the checks after
// it can also assert that the next stage has not come yet.
TEST_F(GameCycle, StartUpCoversTheLoadingPanelThenShowsLevelOne) {
    Launch();
    EXPECT_NE(nullptr, dynamic_cast<LoadingPanel*>(ActivePanel()));
    EXPECT_FALSE(GameController::Instance()->IsInitialized()) << "it waits for the GM client";
    EXPECT_FALSE(log.Contains(Engine::LogChannel::Info, "Begin TRANSITION"));
    // No service configured: the GM client starts from its defaults within its first frames.
    ASSERT_TRUE(RunUntil([] { return GameController::Instance()->IsInitialized(); }, 0.2f));
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Info, "Begin TRANSITION"));
    EXPECT_TRUE(CrossfadeBehaviour::Instance()->gameObject().activeSelf());
    EXPECT_EQ(nullptr, LevelBehaviour::Instance()) << "the level loads once the cover is up";

    ASSERT_TRUE(RunUntil([&] { return started == 1; }, 2));
    EXPECT_EQ("Straight", CurrentLevelName());
    ASSERT_TRUE(RunUntil([] { return dynamic_cast<InGamePanel*>(ActivePanel()) != nullptr; }, 1));
    EXPECT_EQ("LEVEL 1", LevelLabel());
    ASSERT_TRUE(
        RunUntil([] { return !CrossfadeBehaviour::Instance()->gameObject().activeSelf(); }, 1));
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Info, "End TRANSITION"));
}

TEST_F(GameCycle, DoAfterInitializedRunsOnceWhenTheGameIsInitializedOrAtOnceAfter) {
    Launch();
    GameController* game = GameController::Instance();
    int before = 0, after = 0, raised = 0;
    // Subscribed while the game is still uninitialized, so the one change to true is counted.
    auto token = GameController::Initialized.Add([&](bool) { ++raised; });
    game->DoAfterInitialized([&] { ++before; });
    EXPECT_EQ(0, before);
    ASSERT_TRUE(RunUntil([&] { return game->IsInitialized(); }, 0.2f));
    EXPECT_EQ(1, before);
    EXPECT_EQ(1, raised);
    game->SetIsInitialized(true);
    EXPECT_EQ(1, raised) << "an unchanged value raises nothing";
    // No frame is stepped before the check, so the action has to run inside this call.
    game->DoAfterInitialized([&] { ++after; });
    EXPECT_EQ(1, after);
    // A further second of frames would reveal a queued action that was kept and run again.
    world.RunFor(1);
    EXPECT_EQ(1, before);
    GameController::Initialized.Remove(token);
}

TEST_F(GameCycle, AGameControllerGoneBeforeItWasInitializedIsNotCalledBack) {
    Launch();
    // The Ref reads as null once its object is destroyed, which a plain pointer could not tell.
    Engine::Ref<GameController> first(GameController::Instance());
    int ran = 0;
    first->DoAfterInitialized([&] { ++ran; });
    scene().DestroyImmediate(first->gameObject());
    ASSERT_EQ(nullptr, first.get());
    // The client finishes initializing while no game controller exists, so the one created next
    // finds it ready.
    ASSERT_TRUE(RunUntil([] { return KorvexGM::KorGmControllerBase::IsInitialized(); }, 0.2f));

    // A new controller starts the game; the waiting action of the old one stays dropped.
    scene().CreateGameObject("GameController").AddComponent<GameController>();
    ASSERT_NE(nullptr, GameController::Instance());
    // No frame has passed since the component was added: with the client ready, the controller is
    // initialized as part of its creation.
    EXPECT_TRUE(GameController::Instance()->IsInitialized());
    ASSERT_TRUE(RunUntil([&] { return started == 1; }, 2));
    EXPECT_EQ(0, ran);
}

TEST_F(GameCycle, AWinPaysTheRewardAdvancesTheLevelAndLoadsTheNext) {
    int confetti = 0;
    auto token = ConfettiBehaviour::LaunchBegin.Add([&] { ++confetti; });
    std::optional<double> completedAt, panelAt;
    // Takes the game time, not the wall clock, so the delay measured below does not depend on the
    // machine's speed.
    auto completed = LevelBehaviour::Completed.Add([&](bool) { completedAt = world.time().time; });
    Launch();
    ASSERT_TRUE(RunUntil([&] { return completedAt.has_value(); }));
    EXPECT_EQ(1, confetti);
    // Taken while the finished level still exists, to show later that it was destroyed.
    Engine::Ref<LevelBehaviour> firstLevel(LevelBehaviour::Instance());

    GameOverPanel* panel = nullptr;
    // The assignment inside the condition keeps the panel from the very frame in which it became
    // active.
    ASSERT_TRUE(RunUntil([&] { return (panel = dynamic_cast<GameOverPanel*>(ActivePanel())); }));
    panelAt = world.time().time;
    // One second of game time, then the panel change waits for the next physics step.
    EXPECT_GE(*panelAt - *completedAt, 1.0);
    EXPECT_LT(*panelAt - *completedAt, 1.1);
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Info, "GameoverPanel"));
    // Copied while the panel is up, to be compared with the balance after the run has ended.
    const std::int32_t score = panel->Params()->Score;
    EXPECT_TRUE(score >= 100 && score <= 199) << score;
    EXPECT_TRUE(panel->Params()->IsSuccess);
    EXPECT_EQ(0, PlayerData::Instance().CurrencyAmount()) << "paid when the first coin arrives";

    // The run counts as ended only after the payment: balance and level number are checked here
    // with no further frame.
    ASSERT_TRUE(RunUntilRunsEnded(1));
    EXPECT_EQ(std::vector<bool>{true}, ended);
    EXPECT_EQ(score, PlayerData::Instance().CurrencyAmount());
    EXPECT_EQ(2, PlayerData::Instance().PlayerLevel());
    EXPECT_TRUE(PlayerData::Instance().FirstLevelCompleted());

    ASSERT_TRUE(RunUntil([&] { return started == 2; }, 3));
    EXPECT_EQ("Aim", CurrentLevelName());
    EXPECT_EQ(nullptr, firstLevel.get()) << "the finished level is gone";
    ASSERT_TRUE(RunUntil([] { return LevelLabel() == "LEVEL 2"; }, 1));
    ConfettiBehaviour::LaunchBegin.Remove(token);
    LevelBehaviour::Completed.Remove(completed);
}

TEST_F(GameCycle, ADefeatPaysTooButPlaysTheSameLevelAgain) {
    Launch();
    // Set after Launch but before a frame is stepped, so the first run already uses level 2.
    PlayerData::Instance().SetPlayerLevel(2);  // "Aim": heading 0 misses with all three shots
    ASSERT_TRUE(RunUntilRunsEnded(1));
    EXPECT_EQ(std::vector<bool>{false}, ended);
    EXPECT_EQ(2, PlayerData::Instance().PlayerLevel());
    EXPECT_GT(PlayerData::Instance().CurrencyAmount(), 0);
    EXPECT_TRUE(PlayerData::Instance().FirstLevelCompleted()) << "whatever the first outcome";
    ASSERT_TRUE(RunUntil([&] { return started == 2; }, 3));
    EXPECT_EQ("Aim", CurrentLevelName());
}

// Level numbers start at 1 and wrap round the list, so level n plays entry (n - 1) modulo the
// count.
TEST_F(GameCycle, LevelNumbersCycleThroughTheList) {
    std::string error;
    const std::vector<std::string> levels = Game::Scripts::Controllers::ShippedLevels(error);
    // Two levels are the least this test can work with: levels[1] must exist, and with one level
    // the second case would also be level 1 and launch the scene again.
    ASSERT_LE(2u, levels.size()) << error;
    const auto count = static_cast<std::int32_t>(levels.size());
    struct Case {
        std::int32_t level;
        std::string name;
    };
    // With 50 levels the cases are 1, 50, 51 and 102, which play the first, last, first and second
    // entries; 102 has gone round twice.
    for (const Case& c : {Case{1, levels.front()}, Case{count, levels.back()},
                          Case{count + 1, levels.front()}, Case{2 * count + 2, levels[1]}}) {
        // Cleared for each case, so that the wait below sees this case's run and not an earlier
        // one.
        ended.clear();
        started = 0;
        if (c.level == 1) Launch();
        PlayerData::Instance().SetPlayerLevel(c.level);
        // Each case starts a fresh level run: the first one at launch, the next ones after
        // the previous run ended (the level is read when the cover is up).
        if (c.level != 1) {
            TutorialController::Instance()->StopActiveTutorial();
            InGameController::Instance()->Dispose();
            // The new run is begun only once the old level is gone; otherwise the name could be
            // checked with two runs overlapping.
            ASSERT_TRUE(RunUntil([] { return LevelBehaviour::Instance() == nullptr; }, 1));
            InGameController::Instance()->Initialize();
        }
        ASSERT_TRUE(RunUntil([&] { return started >= 1; }, 2)) << c.level;
        EXPECT_EQ(c.name, CurrentLevelName()) << c.level;
        EXPECT_EQ(levels, InGameController::Instance()->Levels());
    }
}

TEST_F(GameCycle, TheOldLevelGoesOnlyUnderAFullCover) {
    Launch();
    ASSERT_TRUE(RunUntil([&] { return started == 1; }));
    // Safe to take only after the first start, when a level instance exists.
    Engine::Ref<LevelBehaviour> firstLevel(LevelBehaviour::Instance());
    // RunUntil stops at the first check that finds the level gone, so the cover is examined as it
    // was in that frame. Stepping further could let it fade and hide a level removed too late.
    ASSERT_TRUE(RunUntil([&] { return firstLevel.get() == nullptr; }));
    Engine::Image* cover =
        CrossfadeBehaviour::Instance()->gameObject().GetComponent<Engine::Image>();
    EXPECT_TRUE(CrossfadeBehaviour::Instance()->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(1, cover->color().a);
}

TEST_F(GameCycle, StatsAreSavedWhenTheAppPausesAndQuits) {
    Launch();
    world.Step(kFrame);
    PlayerData::Instance().SetCurrencyAmount(50);
    world.SendApplicationPause(true);
    EXPECT_EQ(50, Preferences::Shared().GetInt("CurrencyAmount"));
    // Changed between the two saves, so that a save made on resume would show up as 60 instead of
    // the 50 stored at the pause.
    PlayerData::Instance().SetCurrencyAmount(60);
    world.SendApplicationPause(false);
    EXPECT_EQ(50, Preferences::Shared().GetInt("CurrencyAmount")) << "a resume saves nothing";
    world.SendApplicationQuit();
    EXPECT_EQ(60, Preferences::Shared().GetInt("CurrencyAmount"));
}

TEST_F(GameCycle, TheLevelAndTheBalanceHoldAtTheirMaximum) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // With one entry in the list every level number plays "Straight", which the bot wins; the
    // largest number would otherwise pick a level by its remainder.
    Launch({{"Straight"}});
    PlayerData::Instance().SetPlayerLevel(kMax);
    // A win pays at least 100, so a balance 50 below the maximum must overflow unless the sum is
    // capped.
    PlayerData::Instance().SetCurrencyAmount(kMax - 50);
    ASSERT_TRUE(RunUntilRunsEnded(1));
    EXPECT_EQ(std::vector<bool>{true}, ended);
    EXPECT_EQ(kMax, PlayerData::Instance().PlayerLevel());
    EXPECT_EQ(kMax, PlayerData::Instance().CurrencyAmount());
}

TEST_F(GameCycle, LevelNamesWithoutALevelAreLeftOut) {
    // The missing level is meant to log an error, which would otherwise fail the test.
    expectNoErrors = false;
    Launch({{"Nowhere", "Straight"}});
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Error, "Levels/Level_Nowhere"));
    EXPECT_EQ(std::vector<std::string>{"Straight"}, InGameController::Instance()->Levels());
    // One playable level is left, so level 2 wraps round to it.
    PlayerData::Instance().SetPlayerLevel(2);
    ASSERT_TRUE(RunUntil([&] { return started == 1; }, 2));
    EXPECT_EQ("Straight", CurrentLevelName());
}

TEST_F(GameCycle, AnEmptyLevelListIsReportedAndNothingStarts) {
    expectNoErrors = false;
    Launch({{}});
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Error, "no playable level"));
    // Here the full two seconds are meant to pass without a start. The second error is looked for
    // only afterwards, since it belongs to the attempt to begin a run.
    EXPECT_FALSE(RunUntil([&] { return started > 0; }, 2));
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Error, "the level list is empty"));
    EXPECT_EQ(nullptr, LevelBehaviour::Instance());
}

TEST_F(GameCycle, TheDebugPageSetsTheLevelAndClearsThePreferences) {
    Launch();
    world.Step(kFrame);
    Preferences::Shared().SetString("gmPlayerId", "42");
    PlayerData::Instance().SetCurrencyAmount(300);
    EXPECT_EQ("LEVEL 1", *Game::DebugOptions::Run("show"));
    auto* page = dynamic_cast<Game::Scripts::Views::DebugOptionsPage*>(
        KorvexNavigation::Nav::Overlay()->ActiveView());
    ASSERT_NE(nullptr, page);
    // Two steps up from level 1 give 3, one down gives 2, and clearing the preferences returns to
    // 1.
    page->LevelUpClicked();
    page->LevelUpClicked();
    EXPECT_EQ("LEVEL 3", page->Shown());
    EXPECT_EQ(3, Preferences::Shared().GetInt("PlayerLevel")) << "stored at once";
    page->LevelDownClicked();
    EXPECT_EQ("LEVEL 2", page->Shown());
    page->ClearPreferencesClicked();
    EXPECT_EQ("LEVEL 1", page->Shown());
    EXPECT_FALSE(Preferences::Shared().HasKey("gmPlayerId"));
    // Clearing reaches the balance held by PlayerData too, not just the stored keys.
    EXPECT_EQ(0, PlayerData::Instance().CurrencyAmount());
    // Level numbers start at 1, so 0 is refused with no result text.
    EXPECT_EQ(std::nullopt, Game::DebugOptions::Run("level=0"));

    // The D key closes the page, and opens it again.
    Engine::Input::QueueKeyDown(Engine::KeyCode::D);
    world.Step(kFrame);
    Engine::Input::QueueKeyUp(Engine::KeyCode::D);
    world.Step(kFrame);
    // The page is switched off, not destroyed, so the same pointer can be used to see it come
    // back.
    EXPECT_FALSE(page->gameObject().activeSelf());
    Engine::Input::QueueKeyDown(Engine::KeyCode::D);
    world.Step(kFrame);
    EXPECT_TRUE(page->gameObject().activeSelf());
}

}  // namespace
