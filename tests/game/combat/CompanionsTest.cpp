/*
 * Covers three helpers around the player in real levels: the follower that copies the character's
 * position, the health labels that turn to the camera, and the reset of the input controller. Each
 * test starts a level, steps the world and compares transforms or input state afterwards.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "game/combat/InputController.h"
#include "game/combat/PlayerBehaviour.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using namespace Game::Scripts::Behaviours;
using Game::Scripts::Controllers::InputController;

namespace {

class Companions : public GameTestSupport::GameTest {};

TEST_F(Companions, FollowerKeepsToTheRunningCharacter) {
    ASSERT_TRUE(StartLevel("Run"));
    GameObject& anchor = scene().CreateGameObject("CameraAnchor");
    anchor.AddComponent<PlayerFollowerBehaviour>();
    Transform& player = level->transform().Find("Player")->gameObject().transform();
    for (int frame = 0; frame < 30; ++frame) {
        // The copy is made in the follower's update, before the path tween moves on.
        Vector3 before = player.position();
        world.Step(1.0f / 60);
        EXPECT_EQ(before, anchor.transform().position());
    }
    // Guards the loop above, which a character standing still at its start would pass as well.
    EXPECT_NE(Vector3(0, 0, -4), player.position()) << "the character has been running";
}

TEST_F(Companions, HealthLabelsFaceTheMainCamera) {
    ASSERT_TRUE(StartLevel("Line"));
    world.Step(1.0f / 60);
    Vector3 camera = Camera::main()->transform().position();
    for (const char* enemy : {"Enemy1", "Enemy3"}) {
        Transform& label = *level->transform().Find(std::string("Enemies/") + enemy + "/Health");
        Vector3 toCamera = (camera - label.position()).normalized();
        // Both vectors have length 1, so a dot product of 1 means that the label's forward axis
        // points straight at the camera.
        EXPECT_NEAR(1, Vector3::Dot(toCamera, label.forward()), 1e-4f) << enemy;
    }
}

TEST_F(Companions, ResetReleasesThePressAndSwitchesTheCatcherOff) {
    ASSERT_TRUE(StartLevel("Straight"));
    world.RunFor(0.6f);
    Input::QueuePointerDown(Centre());
    world.Step(1.0f / 60);
    EXPECT_TRUE(InputController::IsPressed);
    std::vector<bool> pressed;
    // Subscribed after the press, so the list holds only what Reset raises: a single false.
    auto token = InputController::Pressed.Add([&](bool p) { pressed.push_back(p); });
    InputController::Instance()->Reset();
    // Pressed is static and outlives this test, while the handler refers to a local vector, so it
    // has to be removed here.
    InputController::Pressed.Remove(token);
    EXPECT_FALSE(InputController::IsPressed);
    EXPECT_EQ(std::vector<bool>{false}, pressed);
    EXPECT_FALSE(InputController::Instance()->RaycastCatcher()->gameObject().activeSelf());
}

}  // namespace
