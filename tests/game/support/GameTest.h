#pragma once

#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"
#include "tests/support/EngineTest.h"

namespace GameTestSupport {

// The base of the game's tests: the game's component types and content, and the pieces of
// the first scene that a level talks to (main camera, input, magazine, hints, confetti).
class GameTest : public TestSupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A template instantiated at its own pose; fails the test when it does not load.
    Engine::GameObject* Spawn(std::string_view resourcePath);
    // The first-scene pieces, once.
    void SpawnFirstScene();
    // The level, woken, initialised, with a full magazine.
    Engine::GameObject* StartLevel(std::string_view name);

    // The centre of the screen, where scripted touches go down.
    static Engine::Vector2 Centre();
    // Press, drag sideways by dx pixels in moves the event system turns into drags, release.
    void Swipe(float dx);
    // Runs frames until no bullet is in flight (or `limit` seconds pass).
    void RunUntilNoBullets(float limit = 10);

    Engine::GameObject* level = nullptr;
    // Tests that provoke errors on purpose switch off the check for a clean error log.
    bool expectNoErrors = true;
};

}  // namespace GameTestSupport
