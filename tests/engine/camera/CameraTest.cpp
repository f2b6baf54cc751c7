/*
 * Checks how a camera maps between world points, screen points and rays, and which camera counts
 * as the main one. Screen points are in pixels from the bottom left corner, with the depth along
 * the view direction as their third value. The screen size is shared static state that feeds the
 * projection, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/platform/Screen.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VectorAsserts.h"

using namespace Engine;

namespace {

class CameraProjection : public TestSupport::EngineTest {
protected:
    CameraProjection() { Screen::Reset(); }
    void TearDown() override { Screen::Reset(); }

    // With main set to false the object gets no tag, which gives a camera that the main lookup
    // must pass over.
    Camera& MakeCamera(const std::string& name, bool main = true) {
        auto& o = scene().CreateGameObject(name);
        if (main) o.SetTag("MainCamera");
        return o.AddComponent<Camera>();
    }
};

}  // namespace

TEST_F(CameraProjection, MainIsTheEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(nullptr, Camera::main());
    MakeCamera("Other", false);
    auto& first = MakeCamera("First");
    auto& second = MakeCamera("Second");
    // Of two tagged cameras the first one made is returned. Disabling the component and
    // deactivating its object both take a camera out of the choice.
    EXPECT_EQ(&first, Camera::main());
    first.SetEnabled(false);
    EXPECT_EQ(&second, Camera::main());
    second.gameObject().SetActive(false);
    EXPECT_EQ(nullptr, Camera::main());
}

TEST_F(CameraProjection, WorldPointsLandWhereTheFieldOfViewSays) {
    auto& camera = MakeCamera("Camera");
    camera.SetFieldOfView(90);  // tan(45) = 1: at distance 5 the screen's top edge is y = 5
    // The field of view is vertical, so the width follows from the 540 by 960 screen: 5 * 540 /
    // 960 = 2.8125 at distance 5. Half of that to the left lands a quarter of the way across, at
    // pixel 135.
    float halfWidth = 5 * 540.0f / 960.0f;
    struct Case {
        Vector3 world, screen;
    };
    for (const Case& c :
         {Case{{0, 0, 5}, {270, 480, 5}}, Case{{0, 5, 5}, {270, 960, 5}},
          Case{{halfWidth, -5, 5}, {540, 0, 5}}, Case{{-halfWidth / 2, 0, 5}, {135, 480, 5}}}) {
        TestSupport::ExpectNear(c.screen, camera.WorldToScreenPoint(c.world), 1e-3f);
    }
    camera.transform().SetEulerAngles({0, 90, 0});  // now looking along +X
    TestSupport::ExpectNear({270, 480, 5}, camera.WorldToScreenPoint({5, 0, 0}), 1e-3f);
    // After a yaw of 90 degrees the camera's right is -Z, so a point at negative z lands on the
    // right edge.
    TestSupport::ExpectNear({540, 480, 5}, camera.WorldToScreenPoint({5, 0, -halfWidth}), 1e-3f);
}

TEST_F(CameraProjection, ScreenPointsAndWorldPointsRoundTrip) {
    auto& camera = MakeCamera("Camera");
    camera.transform().SetPosition({1, 12, -8});
    camera.transform().SetEulerAngles({50, 20, 0});
    Screen::SetResolution(1080, 1920, true);
    for (Vector3 screen : {Vector3(540, 960, 10), Vector3(0, 0, 3), Vector3(1000, 100, 25),
                           Vector3(20, 1900, 0.5f)}) {
        Vector3 world = camera.ScreenToWorldPoint(screen);
        TestSupport::ExpectNear(screen, camera.WorldToScreenPoint(world), 1e-2f);
        Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
        // Depth is measured along the view axis and is shorter than the way along a slanted ray,
        // so the distance on the ray is found by projecting onto its direction.
        float along = Vector3::Dot(world - ray.origin, ray.direction);
        TestSupport::ExpectNear(world, ray.GetPoint(along), 1e-3f);
        // Even the point at depth 0.5 must lie ahead of the ray's start.
        EXPECT_GT(along, 0);
    }
}

TEST_F(CameraProjection, RaysStartOnTheNearPlane) {
    auto& camera = MakeCamera("Camera");
    camera.transform().SetPosition({0, 0, -10});
    Ray ray = camera.ScreenPointToRay({270, 480});
    // The middle pixel looks straight ahead, so only z moves, by the near plane distance from -10.
    TestSupport::ExpectNear({0, 0, -10 + camera.nearClipPlane()}, ray.origin, 1e-5f);
    TestSupport::ExpectNear({0, 0, 1}, ray.direction, 1e-5f);
}
