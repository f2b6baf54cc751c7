/*
 * Raycasts are checked for which collider they report, at what distance and with what normal. The
 * fixture sets a trigger and then a solid box on the +Z axis, and most tests shoot along that line
 * while varying the mask, the length or the origin; others add shapes of their own. Expected
 * distances are worked out from the box faces, half a unit from their centres. A ray sees
 * colliders where the last step or sync put them, which the final test shows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsTest.h"
#include "tests/support/VectorAsserts.h"

using namespace Engine;
using namespace PhysicsTests;

namespace {

constexpr float kTolerance = 1e-3f;
// Thirty degrees in radians, as std::cos and std::sin take them.
constexpr float kThirty = 30 * 3.14159265f / 180;

class Raycasts : public PhysicsTest {
protected:
    // Along +Z: a trigger on layer 8 at 4.5..5.5, a solid on layer 9 at 9.5..10.5.
    void SetUp() override {
        trigger = &StaticBox("Trigger", {0, 0, 5}, {1, 1, 1}, true);
        trigger->SetLayer(8);
        solid = &StaticBox("Solid", {0, 0, 10}, {1, 1, 1}, false);
        solid->SetLayer(9);
    }
    GameObject* trigger = nullptr;
    GameObject* solid = nullptr;
};

TEST_F(Raycasts, TheNearestHitWinsAndTriggersCount) {
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(trigger->GetComponent<BoxCollider>(), hit->collider);
    EXPECT_EQ(&trigger->transform(), hit->transform);
    // A static box has no body, so the hit carries the object's own transform and a null
    // rigidbody.
    EXPECT_EQ(nullptr, hit->rigidbody);
    EXPECT_NEAR(4.5f, hit->distance, kTolerance);
    TestSupport::ExpectNear({0, 0, 4.5f}, hit->point, kTolerance, "point");
    TestSupport::ExpectNear({0, 0, -1}, hit->normal, kTolerance, "normal");
}

TEST_F(Raycasts, MasksLeaveOutLayers) {
    struct Case {
        const char* name;
        int mask;
        const char* expected;  // null: no hit
    };
    const Case cases[] = {
        {"all layers", Physics::AllLayers, "Trigger"},
        {"all but the trigger's", ~(1 << 8), "Solid"},
        {"only the solid's", 1 << 9, "Solid"},
        {"only another", 1 << 3, nullptr},
        {"none", 0, nullptr},
    };
    for (const Case& c : cases) {
        auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, c.mask);
        if (!c.expected) {
            EXPECT_FALSE(hit) << c.name;
            continue;
        }
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(c.expected, hit->collider->gameObject().name()) << c.name;
    }
    // Layer 2 is left out when no mask is given, so the trigger in front is passed over and the
    // solid is hit.
    trigger->SetLayer(LayerMask::NameToLayer("Ignore Raycast"));
    EXPECT_EQ("Solid", Physics::Raycast({0, 0, 0}, {0, 0, 1})->collider->gameObject().name())
        << "the default mask leaves out Ignore Raycast";
}

TEST_F(Raycasts, DistanceIsUnlimitedUnlessGiven) {
    StaticBox("Far", {0, 0, -3000}, {1, 1, 1}, false);
    // The direction has length 2, yet the distance must come out in world units: 3000 - 0.5 =
    // 2999.5. Left unscaled it would be half of that.
    auto far = Physics::Raycast({0, 0, 0}, {0, 0, -2});
    ASSERT_TRUE(far);
    EXPECT_NEAR(2999.5f, far->distance, 1e-2f);
    // The near face at 2999.5 is just beyond a limit of 2999 and just within one of 3000.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 2999));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}, 3000));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 0));
    // A zero vector cannot be normalized, so it counts as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0})) << "no direction";
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0})) << "nothing that way";
}

TEST_F(Raycasts, AColliderHoldingTheOriginIsNotHit) {
    // The origin is the centre of the trigger, which is passed over; the solid's face at 9.5 is
    // 4.5 further on.
    auto hit = Physics::Raycast({0, 0, 5}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ("Solid", hit->collider->gameObject().name());
    EXPECT_NEAR(4.5f, hit->distance, kTolerance);
}

TEST_F(Raycasts, RaycastAllListsEveryHitNearestFirst) {
    auto hits = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}));
    ASSERT_EQ(2u, hits.size());
    EXPECT_EQ("Trigger", hits[0].collider->gameObject().name());
    EXPECT_EQ("Solid", hits[1].collider->gameObject().name());
    EXPECT_NEAR(9.5f, hits[1].distance, kTolerance);
    // The second argument is a distance: 8 reaches the trigger at 4.5 but not the solid at 9.5.
    EXPECT_EQ(1u, Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}), 8).size());
}

TEST_F(Raycasts, ShapesTheirSizesAndScales) {
    struct Case {
        const char* name;
        std::function<void(GameObject&)> build;
        float distance;  // from a ray along +X at y = 0 from x = 0, the object at x = 10
        Vector3 normal;
    };
    const Case cases[] = {
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 1; }, 9,
         Vector3(-1, 0, 0)},
        {"sphere scaled by 3",
         [](GameObject& o) {
             // The largest scale sets a sphere's radius, here the one along Y, although the ray
             // runs along X: 10 - 3 = 7.
             o.transform().SetLocalScale({1, 3, 1});
             o.AddComponent<SphereCollider>().radius = 1;
         },
         7, Vector3(-1, 0, 0)},
        {"box with a centre",
         [](GameObject& o) {
             auto& box = o.AddComponent<BoxCollider>();
             box.size = {2, 2, 2};
             // The centre moves the box to x = 9, and half its size brings the near face to 8.
             box.center = {-1, 0, 0};
         },
         8, Vector3(-1, 0, 0)},
        {"box turned 30 degrees",
         [](GameObject& o) {
             // The ray runs through the centre and meets the turned face 1 / cos 30 = 1.155 before
             // it, at about 8.845. The normal (-1, 0, 0) turns with the box.
             o.transform().SetRotation(Quaternion::Euler(0, 30, 0));
             o.AddComponent<BoxCollider>().size = {2, 2, 2};
         },
         10 - 1 / std::cos(kThirty), Vector3(-std::cos(kThirty), 0, std::sin(kThirty))},
        {"capsule along X",
         [](GameObject& o) {
             auto& capsule = o.AddComponent<CapsuleCollider>();
             capsule.direction = 0;
             // The height includes the round ends, so along X the capsule reaches 2 units from its
             // centre and the hit is at 8.
             capsule.height = 4;
         },
         8, Vector3(-1, 0, 0)},
        {"capsule along Y", [](GameObject& o) { o.AddComponent<CapsuleCollider>().height = 4; },
         9.5f, Vector3(-1, 0, 0)},
    };
    // Each case gets its own height, 100 apart, so the shapes of earlier cases and the fixture's
    // boxes are off the ray.
    float y = 100;
    for (const Case& c : cases) {
        GameObject& o = Object(c.name, {10, y, 0});
        c.build(o);
        world.Step(kStep);
        auto hit = Physics::Raycast({0, y, 0}, {1, 0, 0});
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(&o, &hit->collider->gameObject()) << c.name;
        EXPECT_NEAR(c.distance, hit->distance, kTolerance) << c.name;
        TestSupport::ExpectNear(c.normal, hit->normal, kTolerance, c.name);
        y += 100;
    }
}

TEST_F(Raycasts, AHitOnABodysChildNamesTheChildColliderAndTheBody) {
    GameObject& body = Object("Body", {5, 0, 0});
    auto& rb = body.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    // The arm ends up at (5, 0, 2) in the world. The body has no collider of its own, so a hit
    // must come from the arm's unit box, whose face is at 4.5.
    GameObject& arm = scene().CreateGameObject("Arm", &body.transform());
    arm.transform().SetLocalPosition({0, 0, 2});
    arm.SetLayer(9);
    auto& box = arm.AddComponent<BoxCollider>();
    auto hit = Physics::Raycast({0, 0, 2}, {1, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(&box, hit->collider);
    EXPECT_EQ(&rb, hit->rigidbody);
    // The transform in a hit is the body's when there is one, not that of the child holding the
    // collider.
    EXPECT_EQ(&body.transform(), hit->transform);
    EXPECT_NEAR(4.5f, hit->distance, kTolerance);
    EXPECT_FALSE(Physics::Raycast({0, 0, 2}, {1, 0, 0}, Physics::Infinity, ~(1 << 9)))
        << "the child's own layer counts";
}

TEST_F(Raycasts, MovedCollidersAreSeenAfterTheNextStepOrASync) {
    trigger->transform().SetPosition({0, 0, 20});
    // The trigger now stands behind the solid, but the ray still finds it at its old place.
    EXPECT_EQ("Trigger", Physics::Raycast({0, 0, 0}, {0, 0, 1})->collider->gameObject().name());
    world.Step(kStep);
    EXPECT_EQ("Solid", Physics::Raycast({0, 0, 0}, {0, 0, 1})->collider->gameObject().name());
    trigger->transform().SetPosition({0, 0, 2});
    // A sync brings the colliders up to date without running a step.
    Physics::SyncTransforms();
    EXPECT_EQ("Trigger", Physics::Raycast({0, 0, 0}, {0, 0, 1})->collider->gameObject().name());
}

}  // namespace
