/*
 * Checks the rules around a level: which end decision counts, how the start is announced, the
 * order of the confetti, the camera swap, when aiming is refused and what a broken file reports.
 * The fixture collects the end and confetti events of each test. Several tests force a state
 * directly, by completing the level, emptying the enemy list or draining the magazine, so that a
 * rule is seen apart from the play that normally leads to it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RenderSettings.h"
#include "engine/platform/Log.h"
#include "engine/ui/Input.h"
#include "game/combat/BulletController.h"
#include "game/combat/EnemyController.h"
#include "game/combat/MagazineController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/flow/ConfettiBehaviour.h"
#include "game/flow/EndGameBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using namespace Game::Scripts::Behaviours;
using namespace Game::Scripts::Controllers;

namespace {

class LevelRules : public GameTestSupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Kept in the fixture so that the connections last for the whole test.
        listening.emplace_back(
            LevelBehaviour::Completed.Connect([this](bool s) { completed.push_back(s); }));
        listening.emplace_back(
            EndGameBehaviour::LevelSuccess.Connect([this](bool, float) { ++successes; }));
        listening.emplace_back(ConfettiBehaviour::LaunchBegin.Connect([this] { ++launches; }));
        listening.emplace_back(ConfettiBehaviour::LaunchEnd.Connect([this] { ++launchEnds; }));
    }
    ParticleSystem& Emitter(const char* name) {
        // Needs the first scene or a level with confetti to be spawned already, and a child of
        // this name: nothing on the way is checked for null. The index 0 only dereferences the
        // component pointer.
        return FindObjectOfType<ConfettiBehaviour>()
            ->transform()
            .Find(name)
            ->gameObject()
            .GetComponent<ParticleSystem>()[0];
    }
    GameObject& Object(const char* path) { return level->transform().Find(path)->gameObject(); }

    std::vector<ScopedConnection> listening;
    std::vector<bool> completed;
    int successes = 0, launches = 0, launchEnds = 0;
};

TEST_F(LevelRules, FirstEndDecisionWinsAndIsAnnouncedOnce) {
    ASSERT_TRUE(StartLevel("Straight"));
    LevelBehaviour* rules = LevelBehaviour::Instance();
    rules->Complete(false, 0);
    rules->Complete(true, 0.5f);
    // Longer than the 0.5 given to the second call, so a success that was wrongly accepted would
    // have shown up by now.
    world.RunFor(1);
    EXPECT_EQ(std::vector<bool>{false}, completed);
    EXPECT_EQ(0, launches) << "no confetti for a defeat";
}

TEST_F(LevelRules, SecondPhaseEndAfterSuccessIsIgnored) {
    ASSERT_TRUE(StartLevel("Straight"));
    EnemyController* enemies = EnemyController::Instance();
    // With no enemy left in the list, the end of the phase counts as a win, without a shot being
    // fired.
    enemies->EnemyList.clear();
    enemies->PhaseEnded.Raise();
    enemies->PhaseEnded.Raise();
    world.RunFor(1);
    EXPECT_EQ(1, successes);
    EXPECT_EQ(std::vector<bool>{true}, completed);
    EXPECT_EQ(1, launches);
}

TEST_F(LevelRules, InitializeSetsTheSkyAndAnnouncesTheStart) {
    SpawnFirstScene();
    int started = 0;
    // Connected before Initialize, which raises the event. The level is spawned by hand here so
    // that the test can make that call itself and pass its own callback.
    auto token = LevelBehaviour::Started.Add([&] { ++started; });
    level = Spawn("Levels/Level_Straight");
    ASSERT_TRUE(level);
    bool initialized = false;
    level->GetComponent<LevelBehaviour>()->Initialize([&] { initialized = true; });
    LevelBehaviour::Started.Remove(token);
    EXPECT_EQ(1, started);
    EXPECT_TRUE(initialized);
    ASSERT_TRUE(RenderSettings::skybox());
    EXPECT_EQ(level->GetComponent<LevelBehaviour>()->Skybox(), RenderSettings::skybox());
}

TEST_F(LevelRules, ConfettiBatchesStartInOrderAndARelaunchRestartsTheSequence) {
    SpawnFirstScene();
    world.Step(1.0f / 60);
    ConfettiBehaviour::Launch();
    EXPECT_TRUE(ConfettiBehaviour::SceneHasConfetti());
    EXPECT_TRUE(Emitter("Left").isEmitting()) << "a batch without delay starts at once";
    EXPECT_FALSE(Emitter("Center").isEmitting());
    world.RunFor(0.2f);
    // Restarts the sequence at 0.2 s. At 0.4 s the first launch's 0.3 s would be over, but the
    // relaunch is only 0.2 s old, so Center is still off; at 0.6 s it is on.
    ConfettiBehaviour::Launch();
    world.RunFor(0.2f);
    EXPECT_FALSE(Emitter("Center").isEmitting()) << "the relaunch waits its 0.3 s again";
    world.RunFor(0.2f);
    EXPECT_TRUE(Emitter("Center").isEmitting());
    // Runs to 2.6 s. The first sequence would have ended at about 1.9 s and the relaunch at about
    // 2.1 s, so a count of one shows that the first was dropped.
    world.RunFor(2);  // the last batch 0.9 s after the first, the end a second after it
    EXPECT_EQ(1, launchEnds) << "only the last sequence ends";
}

TEST_F(LevelRules, CamerasTakeTheirPrioritiesAndTheCKeySwapsThem) {
    ASSERT_TRUE(StartLevel("Straight"));
    GameObject& player = Object("Cameras/PlayerCam");
    GameObject& second = Object("Cameras/SecondCam");
    EXPECT_EQ(10, player.GetComponent<VirtualCamera>()->Priority());
    EXPECT_EQ(1, Object("Cameras/BulletCam").GetComponent<VirtualCamera>()->Priority());
    world.RunFrames(3);
    EXPECT_TRUE(player.activeSelf());
    Input::QueueKeyDown(KeyCode::C);
    world.Step(1.0f / 60);
    EXPECT_TRUE(player.activeSelf());
    EXPECT_FALSE(second.activeSelf());
    // The release makes the next key down a new press. The first press leaves PlayerCam active,
    // and the second hands over to SecondCam.
    Input::QueueKeyUp(KeyCode::C);
    world.Step(1.0f / 60);
    Input::QueueKeyDown(KeyCode::C);
    world.Step(1.0f / 60);
    EXPECT_FALSE(player.activeSelf());
    EXPECT_TRUE(second.activeSelf());
}

TEST_F(LevelRules, CharacterWithoutWaypointsAimsAtOnceAndRefusesWithoutBullets) {
    ASSERT_TRUE(StartLevel("Straight"));
    GameObject& indicator = Object("Player/AimTarget/Indicator");
    world.RunFor(0.7f);
    EXPECT_TRUE(indicator.activeSelf()) << "the stop's routine shows the aim";
    auto* player = Object("Player").GetComponent<PlayerBehaviour>();
    EXPECT_TRUE(player->InputAvailable());
    // Drained without firing, so the refusal comes from the empty magazine and not from a bullet
    // in flight.
    while (MagazineController::Instance()->RemainingBullets > 0)
        MagazineController::Instance()->DecreaseAmmo();
    EXPECT_FALSE(player->InputAvailable());
    Swipe(100);
    world.RunFor(0.5f);
    EXPECT_TRUE(BulletController::Instance()->ActiveBullets.empty()) << "nothing fires";
}

TEST_F(LevelRules, NoNewAimWhileABulletFlies) {
    ASSERT_TRUE(StartLevel("Aim"));
    world.RunFor(0.7f);
    Swipe(0);
    world.RunFor(0.2f);
    // The refusal below proves something only while the bullet is still in the air.
    ASSERT_EQ(1u, BulletController::Instance()->ActiveBullets.size());
    auto* player = Object("Player").GetComponent<PlayerBehaviour>();
    EXPECT_FALSE(player->InputAvailable());
    Swipe(-50);
    // The first shot left 2, so the swipe during the flight spent nothing.
    EXPECT_EQ(2, MagazineController::Instance()->RemainingBullets);
}

TEST_F(LevelRules, BrokenLevelFileIsRefusedNamingFileObjectAndSetting) {
    expectNoErrors = false;
    TestSupport::TempDir content;
    std::filesystem::create_directories(content.path() / "levels");
    // The setting holds text where a number is needed, and it sits on a grandchild, so the message
    // must give the whole object path. The temporary stream closes the file before the load reads
    // it.
    std::ofstream(content.path() / "levels" / "Level_Broken.json") << R"({"name": "Level_Broken",
      "components": [{"type": "LevelBehaviour"}],
      "children": [{"name": "Enemies", "components": [{"type": "EnemyController"}],
        "children": [{"name": "Grunt", "components": [
          {"type": "EnemyBehaviour", "_health": "three"}]}]}]})";
    Resources::SetContentDir(content.path());
    EXPECT_EQ(nullptr, Resources::Load("Levels/Level_Broken"));
    // Has to be an ASSERT: calling back() on an empty list is undefined.
    ASSERT_FALSE(log.Texts(LogChannel::Error).empty());
    std::string message = log.Texts(LogChannel::Error).back();
    EXPECT_NE(std::string::npos, message.find("Level_Broken.json")) << message;
    EXPECT_NE(std::string::npos, message.find("Level_Broken/Enemies/Grunt")) << message;
    EXPECT_NE(std::string::npos, message.find("'_health'")) << message;
}

}  // namespace
