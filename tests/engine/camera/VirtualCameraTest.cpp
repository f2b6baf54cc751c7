/*
 * Checks how virtual cameras compete to drive the one real camera. The fixture makes the tagged
 * main camera, and each test adds virtual cameras with a priority, a position and a field of view.
 * Stepping the world picks the live one and copies its pose and field of view to the main camera,
 * at once or through a timed blend. Changes to priority or activity therefore show only after the
 * next step.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/camera/VirtualCamera.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class VirtualCameras : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        auto& o = scene().CreateGameObject("Main Camera");
        o.SetTag("MainCamera");
        camera = &o.AddComponent<Camera>();
    }

    // The new camera is enabled as soon as it is added, so the order of these calls is also the
    // order of enabling, which decides between equal priorities.
    VirtualCamera& MakeVirtual(const std::string& name, int priority, Vector3 position,
                               float fov = 60) {
        auto& v = scene().CreateGameObject(name).AddComponent<VirtualCamera>();
        v.SetPriority(priority);
        v.SetFieldOfView(fov);
        v.transform().SetPosition(position);
        return v;
    }

    Camera* camera = nullptr;
};

}  // namespace

TEST_F(VirtualCameras, TheHighestPriorityActiveOneDrivesTheMainCamera) {
    auto& player = MakeVirtual("PlayerCam", 10, {0, 5, -5}, 50);
    auto& bullet = MakeVirtual("BulletCam", 1, {0, 20, 0}, 70);
    auto& second = MakeVirtual("SecondCam", 5, {10, 5, 0}, 40);
    world.Step(1 / 60.f);
    EXPECT_TRUE(player.isLive());
    EXPECT_EQ(Vector3(0, 5, -5), camera->transform().position());
    EXPECT_EQ(50, camera->fieldOfView());

    // Taking the live one out hands over to priority 5, not to 1. Deactivating the object and,
    // further down, disabling the component have the same effect.
    player.gameObject().SetActive(false);
    world.Step(1 / 60.f);
    EXPECT_EQ(&second, CameraSystem::current().liveVirtualCamera());
    EXPECT_EQ(Vector3(10, 5, 0), camera->transform().position());
    EXPECT_EQ(40, camera->fieldOfView());

    second.SetEnabled(false);
    bullet.transform().SetEulerAngles({90, 0, 0});
    world.Step(1 / 60.f);
    EXPECT_TRUE(bullet.isLive());
    EXPECT_EQ(bullet.transform().rotation(), camera->transform().rotation());

    // The player returns with priority 10, but the other camera is raised to 11 before the step
    // and so stays live.
    player.gameObject().SetActive(true);
    bullet.SetPriority(11);
    world.Step(1 / 60.f);
    EXPECT_TRUE(bullet.isLive());
}

TEST_F(VirtualCameras, OnEqualPrioritiesTheOneEnabledLastWins) {
    auto& a = MakeVirtual("A", 10, {1, 0, 0});
    MakeVirtual("B", 10, {2, 0, 0});
    // B was enabled after A and would win the tie. Switching A off and on makes it the latest, so
    // the camera goes to x = 1.
    a.SetEnabled(false);
    a.SetEnabled(true);
    world.Step(1 / 60.f);
    EXPECT_EQ(Vector3(1, 0, 0), camera->transform().position());
}

TEST_F(VirtualCameras, WithoutAnActiveVirtualCameraTheMainCameraStaysPut) {
    camera->transform().SetPosition({3, 3, 3});
    auto& v = MakeVirtual("Only", 10, {0, 0, 0});
    v.gameObject().SetActive(false);
    world.Step(1 / 60.f);
    EXPECT_EQ(nullptr, CameraSystem::current().liveVirtualCamera());
    EXPECT_EQ(Vector3(3, 3, 3), camera->transform().position());
}

TEST_F(VirtualCameras, FollowAndLookAtTargetsMovedDuringTheFrameAreSeenTheSameFrame) {
    struct MoveLate : Component {
        // Moves the player as late as a component's own update allows. Virtual cameras have to be
        // placed after it.
        void LateUpdate() override { transform().Translate({0, 0, 1}); }
    };
    auto& player = scene().CreateGameObject("Player");
    player.AddComponent<MoveLate>();
    auto& v = MakeVirtual("PlayerCam", 10, {0, 0, 0});
    v.SetFollow(&player.transform());
    v.SetFollowOffset({0, 10, -10});
    v.SetLookAt(&player.transform());
    world.Step(1 / 60.f);
    // The player has moved to z = 1, and the offset of -10 gives -9. A camera placed before
    // LateUpdate would be one frame behind, at -10.
    EXPECT_EQ(Vector3(0, 10, -9), camera->transform().position());
    Vector3 toPlayer =
        (player.transform().position() - camera->transform().position()).normalized();
    EXPECT_NEAR(1, Vector3::Dot(toPlayer, camera->transform().forward()), 1e-5);
}

TEST_F(VirtualCameras, ABlendEasesFromTheOldPoseToTheNew) {
    // The blend lasts 1 second, so at 0.1 s a frame it takes ten frames.
    CameraSystem::current().SetDefaultBlend(1);
    MakeVirtual("From", 10, {0, 0, 0}, 40);
    world.Step(0.1f);
    EXPECT_EQ(Vector3(0, 0, 0), camera->transform().position());  // the first one cuts
    MakeVirtual("To", 20, {10, 0, 0}, 80);
    world.RunFrames(5, 0.1f);  // half-way in time, and in place with an ease in and out
    EXPECT_TRUE(CameraSystem::current().isBlending());
    EXPECT_NEAR(5, camera->transform().position().x, 1e-3);
    // The field of view blends along with the position: half-way between 40 and 80 is 60.
    EXPECT_NEAR(60, camera->fieldOfView(), 1e-3);
    world.RunFrames(1, 0.1f);
    // After 0.6 s a steady blend would be at exactly 6. The eased one is past it, because it moves
    // fastest around the middle.
    EXPECT_GT(camera->transform().position().x, 6);
    // These bring the total to eleven frames, or 1.1 s, so the blend is over and the camera sits
    // exactly on the new pose.
    world.RunFrames(5, 0.1f);
    EXPECT_FALSE(CameraSystem::current().isBlending());
    EXPECT_EQ(Vector3(10, 0, 0), camera->transform().position());
}
