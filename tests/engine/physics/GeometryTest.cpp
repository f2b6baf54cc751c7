/*
 * Random shapes and balls put the exact geometry routines to the test. Touches is compared with
 * the signed distance found by Bullet's GJK and EPA, and Cast is then compared with Touches,
 * sampled at many points along the same path. The second test therefore relies on what the first
 * one establishes. Fixed seeds drive the random numbers, results too close to touching are given
 * some slack, and counts at the end of each test make sure enough cases were really judged.
 */
#include <gtest/gtest.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/detail/Geometry.h"

using Engine::PhysicsDetail::Cast;
using Engine::PhysicsDetail::Core;
using Engine::PhysicsDetail::CoreOf;
using Engine::PhysicsDetail::Touches;

namespace {

// Seeded random shapes (spheres, boxes, capsules along each axis) at random poses, and
// random balls around them, to hold the exact tests against Bullet's own GJK.
class Shapes {
public:
    // The whole run follows from the seed and the order of the calls, so adding or moving a draw
    // changes all the cases after it.
    explicit Shapes(unsigned seed) : _random(seed) {}

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(_random);
    }
    btVector3 Point(float extent) {
        return {Uniform(-extent, extent), Uniform(-extent, extent), Uniform(-extent, extent)};
    }
    btTransform Pose() {
        btQuaternion q(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        // Four draws near zero would make normalizing divide by almost nothing, so such a
        // quaternion is replaced by no rotation.
        if (q.length2() < 1e-4f) q = btQuaternion::getIdentity();
        return btTransform(q.normalized(), Point(3));
    }
    // Picks one of five kinds with equal chance. Three of them are capsules, one for each axis, so
    // capsules turn up more often than spheres or boxes.
    std::unique_ptr<btConvexShape> Shape() {
        switch (std::uniform_int_distribution<int>(0, 4)(_random)) {
            case 0:
                return std::make_unique<btSphereShape>(Uniform(0.05f, 1.5f));
            case 1:
                return std::make_unique<btBoxShape>(
                    btVector3(Uniform(0.02f, 2), Uniform(0.02f, 2), Uniform(0.02f, 2)));
            case 2:
                return std::make_unique<btCapsuleShape>(Uniform(0.05f, 1), Uniform(0, 3));
            case 3:
                return std::make_unique<btCapsuleShapeX>(Uniform(0.05f, 1), Uniform(0, 3));
            default:
                return std::make_unique<btCapsuleShapeZ>(Uniform(0.05f, 1), Uniform(0, 3));
        }
    }

private:
    std::mt19937 _random;
};

// The distance between a ball and the shape as Bullet's GJK and EPA find it, margins included
// (negative when they overlap).
float BulletDistance(const btConvexShape& shape, const btTransform& pose, const btVector3& centre,
                     float radius) {
    btSphereShape ball(radius);
    btGjkEpaSolver2::sResults r;
    btTransform at(btQuaternion::getIdentity(), centre);
    EXPECT_TRUE(btGjkEpaSolver2::SignedDistance(&shape, pose, &ball, at, btVector3(1, 0, 0), r));
    // The solver measures between the shapes without their margins, so both are taken off here. A
    // sphere's margin is its whole radius: a measured 1.2 with margins of 0.04 and 0.5 leaves a
    // gap of 0.66.
    return r.distance - shape.getMargin() - ball.getMargin();
}

constexpr float kBoundary = 2e-3f;  // cases this close to touching are not judged

TEST(ExactGeometry, BallsTouchAShapeExactlyWhenBulletsGjkSaysSo) {
    Shapes shapes(20261224);
    int judged = 0;
    for (int i = 0; i < 3000; ++i) {
        auto shape = shapes.Shape();
        btTransform pose = shapes.Pose();
        btVector3 centre = pose.getOrigin() + shapes.Point(4);
        float radius = shapes.Uniform(0.05f, 1);
        float distance = BulletDistance(*shape, pose, centre, radius);
        // Two sound methods can disagree about the sign of a distance that is nearly zero, so
        // these cases are passed over.
        if (std::fabs(distance) < kBoundary) continue;
        ++judged;
        ASSERT_EQ(distance < 0, Touches(CoreOf(*shape), pose, centre, radius))
            << "case " << i << ": shape type " << shape->getShapeType() << ", distance "
            << distance;
    }
    // At most 99 of the 3000 cases may be passed over; otherwise the test could succeed while
    // comparing very little.
    EXPECT_GT(judged, 2900);
}

// A cast's first contact is where the moving ball first touches the shape along its path.
TEST(ExactGeometry, CastsFindTheFirstTouchAlongThePath) {
    Shapes shapes(42);
    constexpr int kSamples = 2000;
    int hits = 0;
    for (int i = 0; i < 1500; ++i) {
        auto shape = shapes.Shape();
        Core core = CoreOf(*shape);
        btTransform pose = shapes.Pose();
        btVector3 from = pose.getOrigin() + shapes.Point(5);
        // The path ends within 2 units of the shape's origin on each axis, while it starts up to 5
        // away, so many of the casts run into the shape.
        btVector3 delta = pose.getOrigin() + shapes.Point(2) - from;
        // A radius of zero makes every third cast a ray.
        float radius = i % 3 == 0 ? 0 : shapes.Uniform(0.05f, 1);  // rays and spheres
        // Places the ball at fraction t of the path, 0 being the start and 1 the end, the same
        // scale as the fraction of a hit.
        auto touchesAt = [&](float t, float r) { return Touches(core, pose, from + delta * t, r); };
        std::optional<Engine::PhysicsDetail::CastHit> hit = Cast(core, pose, from, delta, radius);
        std::string where = "case " + std::to_string(i);
        // A ball that already touches at the start must be reported as inside at fraction 0. It
        // has no first touch further on, so the sampling below is skipped.
        if (touchesAt(0, radius)) {
            ASSERT_TRUE(hit && hit->inside && hit->fraction == 0) << where;
            continue;
        }
        // The first sample that touches, with a little room either way for grazes.
        int first = -1, firstLoose = -1;
        for (int k = 0; k <= kSamples && first < 0; ++k) {
            float t = static_cast<float>(k) / kSamples;
            if (firstLoose < 0 && touchesAt(t, radius + kBoundary)) firstLoose = k;
            if (touchesAt(t, std::max(radius - kBoundary, 0.0f))) first = k;
        }
        if (!hit) {
            // A miss is accepted when at most the enlarged ball touched, which is a graze; a touch
            // by the smaller ball means the cast overlooked the shape.
            ASSERT_EQ(-1, first) << where << ": the path touches at " << first << "/" << kSamples;
            continue;
        }
        ++hits;
        ASSERT_FALSE(hit->inside) << where;
        EXPECT_TRUE(touchesAt(hit->fraction, radius + 1e-3f)) << where;
        ASSERT_GE(firstLoose, 0) << where << ": a hit at " << hit->fraction
                                 << " where none touches";
        // The real contact can lie between two samples, so one sample of room is given: with
        // firstLoose at 500 the fraction may be as low as 499 / 2000 = 0.2495.
        EXPECT_GE(hit->fraction, (firstLoose - 1.0f) / kSamples) << where;
        // A grazing hit may have no strict sample, and then there is no upper bound to check.
        if (first >= 0) {
            EXPECT_LE(hit->fraction, (first + 1.0f) / kSamples) << where;
        }
        EXPECT_NEAR(1, hit->normal.length(), 1e-3f) << where;
    }
    // The checks on a hit run only for casts that hit, so a Cast that kept missing must not get by
    // on the misses alone.
    EXPECT_GT(hits, 300);
}

}  // namespace
