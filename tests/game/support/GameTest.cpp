/*
 * Puts each game test into a known state and drives levels through the autoplay and level startup
 * helpers. SetUp registers the component types and points Resources at the content directory
 * before Spawn or StartLevel loads anything. TearDown checks the captured log, then resets the
 * content directory and the screen.
 */
#include "tests/game/support/GameTest.h"

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/BulletController.h"
#include "game/combat/InputController.h"
#include "game/combat/MagazineController.h"
#include "game/flow/LevelStartup.h"
#include "tests/support/TempDir.h"

namespace GameTestSupport {

using namespace Engine;
using Game::Scripts::Controllers::BulletController;
using Game::Scripts::Controllers::InputController;
using Game::Scripts::Controllers::MagazineController;

void GameTest::SetUp() {
    Game::RegisterGameTypes();
    Resources::SetContentDir(TestSupport::SourceDir() / "content");
    Screen::Reset();
    InputController::IsPressed = false;
}

void GameTest::TearDown() {
    if (expectNoErrors) {
        // The streamed front() is evaluated only when the expectation fails, so it is not called
        // on an empty list.
        EXPECT_TRUE(log.Texts(LogChannel::Error).empty()) << log.Texts(LogChannel::Error).front();
        EXPECT_TRUE(log.Texts(LogChannel::Exception).empty());
    }
    Resources::SetContentDir({});
    Screen::Reset();
}

GameObject* GameTest::Spawn(std::string_view resourcePath) {
    const Template* t = Resources::Load(resourcePath);
    EXPECT_NE(nullptr, t) << (log.Lines().empty() ? "" : log.Lines().back().text);
    // EXPECT_NE records a failure without leaving the function, so a template that did not load
    // still reaches this line and yields null.
    return t ? scene().Instantiate(*t) : nullptr;
}

GameObject* GameTest::StartLevel(std::string_view name) {
    level = Game::Scripts::Controllers::StartLevel(scene(), name);
    EXPECT_NE(nullptr, level) << (log.Lines().empty() ? "" : log.Lines().back().text);
    return level;
}

void GameTest::SpawnFirstScene() {
    EXPECT_TRUE(Game::Scripts::Controllers::SpawnLevelSurroundings(scene()))
        << (log.Lines().empty() ? "" : log.Lines().back().text);
}

Vector2 GameTest::Centre() {
    return Game::Autoplay::ScreenCentre();
}

void GameTest::Swipe(float dx) {
    Game::Autoplay::Swipe(world, dx);
}

void GameTest::RunUntilNoBullets(float limit) {
    // The bullet leaves at the firing frame of the firing clip.
    world.RunFor(0.2f);
    // The 0.2 s above do not count towards limit: with 10, the loop adds about 100 steps of 0.1 s
    // at most. Reaching the limit returns without failing the test.
    for (float t = 0; t < limit; t += 0.1f) {
        BulletController* bullets = BulletController::Instance();
        if (!bullets || bullets->ActiveBullets.empty()) return;
        world.RunFor(0.1f);
    }
}

}  // namespace GameTestSupport
