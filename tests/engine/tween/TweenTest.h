#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineTest.h"

namespace TweenTests {

// A world with one object to tween, stepped at 60 frames per second.
class TweenTest : public TestSupport::EngineTest {
protected:
    Engine::GameObject& object = scene().CreateGameObject("Tweened");
    Engine::Transform& transform = object.transform();
    std::vector<std::string> events;

    float X() const { return transform.position().x; }
    void Run(float seconds) { world.RunFor(seconds); }
    // A callback that records `name` in `events`.
    std::function<void()> Record(std::string name) {
        return [this, name = std::move(name)] { events.push_back(name); };
    }
};

}  // namespace TweenTests
