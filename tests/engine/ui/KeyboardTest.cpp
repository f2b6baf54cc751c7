/*
 * Checks how queued key presses and releases turn into per-frame key state. Each test queues key
 * events, steps the world by one frame, then compares what a component saw in its Update, or what
 * Input still answers after the step. The queue calls come before the step that is expected to
 * show them.
 */
#include <gtest/gtest.h>

#include "engine/ui/Input.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class Keys : public TestSupport::EngineTest {};

// Reads the keys the way a component's Update does.
struct KeyReader : Component {
    bool escapeDown = false, escapeHeld = false, escapeUp = false, cDown = false;
    void Update() override {
        escapeDown = Input::GetKeyDown(KeyCode::Escape);
        escapeHeld = Input::GetKey(KeyCode::Escape);
        escapeUp = Input::GetKeyUp(KeyCode::Escape);
        cDown = Input::GetKeyDown(KeyCode::C);
    }
};

}  // namespace

TEST_F(Keys, AKeyIsDownForTheFrameItWentDownAndHeldUntilReleased) {
    auto& reader = scene().CreateGameObject("Reader").AddComponent<KeyReader>();
    Input::QueueKeyDown(KeyCode::Escape);
    world.Step(1 / 60.f);
    EXPECT_TRUE(reader.escapeDown);
    EXPECT_TRUE(reader.escapeHeld);
    EXPECT_FALSE(reader.cDown);
    // Nothing is queued for this step, so the press edge must clear by itself while the held state
    // stays.
    world.Step(1 / 60.f);
    EXPECT_FALSE(reader.escapeDown);
    EXPECT_TRUE(reader.escapeHeld);
    Input::QueueKeyUp(KeyCode::Escape);
    world.Step(1 / 60.f);
    EXPECT_TRUE(reader.escapeUp);
    EXPECT_FALSE(reader.escapeHeld);
    world.Step(1 / 60.f);
    EXPECT_FALSE(reader.escapeUp);
}

TEST_F(Keys, AQuickTapWithinOneFrameIsSeenAsDownAndUp) {
    auto& reader = scene().CreateGameObject("Reader").AddComponent<KeyReader>();
    Input::QueueKeyDown(KeyCode::C);
    // Both edges fall in one frame, so the press must still be reported although the key is no
    // longer held when the frame ends.
    Input::QueueKeyUp(KeyCode::C);
    Input::QueueKeyDown(KeyCode::Escape);
    Input::QueueKeyDown(KeyCode::Escape);  // a repeat while held is not a new press
    world.Step(1 / 60.f);
    EXPECT_TRUE(reader.cDown);
    EXPECT_FALSE(Input::GetKey(KeyCode::C));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}
