#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Color.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "tests/support/VectorAsserts.h"

using namespace Engine;

using TestSupport::ExpectNear;

namespace {}  // namespace

TEST(Quaternion, PositiveYawTurnsForwardTowardsRight) {
    ExpectNear({1, 0, 0}, Quaternion::Euler(0, 90, 0) * Vector3::forward());
    ExpectNear({-1, 0, 0}, Quaternion::AngleAxis(-90, Vector3::up()) * Vector3::forward());
    float s = std::sqrt(0.5f);
    ExpectNear({s, 0, s}, Quaternion::Euler(0, 45, 0) * Vector3::forward());
}

TEST(Quaternion, PitchTurnsForwardDownAndRollTurnsUpLeft) {
    // A positive pitch about +X tips forward down; a positive roll about +Z tips up to -X.
    ExpectNear({0, -1, 0}, Quaternion::Euler(90, 0, 0) * Vector3::forward());
    ExpectNear({-1, 0, 0}, Quaternion::Euler(0, 0, 90) * Vector3::up());
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    // Roll 90 takes up to -X; pitch 90 leaves -X; yaw 90 takes -X to +Z.
    ExpectNear({0, 0, 1}, Quaternion::Euler(90, 90, 90) * Vector3::up());
    // The same angles in another order give another result.
    Quaternion yxz = Quaternion::AngleAxis(90, Vector3::forward()) *
                     Quaternion::AngleAxis(90, Vector3::right()) *
                     Quaternion::AngleAxis(90, Vector3::up());
    EXPECT_FALSE(yxz == Quaternion::Euler(90, 90, 90));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {350, 100, 5}};
    for (Vector3 e : cases) {
        Vector3 back = Quaternion::Euler(e).eulerAngles();
        EXPECT_TRUE(Quaternion::Euler(back) == Quaternion::Euler(e)) << e.x << "," << e.y;
        ExpectNear(e, back, 1e-3f);
    }
}

TEST(Quaternion, LookRotationFacesTheDirection) {
    ExpectNear({1, 0, 0}, Quaternion::LookRotation({1, 0, 0}) * Vector3::forward());
    ExpectNear({0, 1, 0}, Quaternion::LookRotation({1, 0, 0}) * Vector3::up());
    EXPECT_NEAR(90, Quaternion::LookRotation({1, 0, 0}).eulerAngles().y, 1e-3f);
    Vector3 d = Vector3{1, 2, 3}.normalized();
    ExpectNear(d, Quaternion::LookRotation(d) * Vector3::forward());
    // Straight up still gives a valid rotation.
    ExpectNear({0, 1, 0}, Quaternion::LookRotation({0, 1, 0}) * Vector3::forward());
}

TEST(Quaternion, MultiplicationComposesRightToLeft) {
    Quaternion a = Quaternion::Euler(0, 90, 0), b = Quaternion::Euler(90, 0, 0);
    Vector3 v{0, 0, 1};
    ExpectNear(a * (b * v), (a * b) * v);
    EXPECT_NEAR(90, Quaternion::Angle(Quaternion::identity(), a), 1e-3f);
}

TEST(Vector3, CrossIsLeftHandedAndReflectMirrors) {
    ExpectNear({0, 0, 1}, Vector3::Cross(Vector3::right(), Vector3::up()));
    ExpectNear({1, 0, 1}, Vector3::Reflect({1, 0, -1}, {0, 0, 1}));
    EXPECT_NEAR(90, Vector3::Angle(Vector3::right(), Vector3::forward()), 1e-4f);
    ExpectNear(Vector3::zero(), Vector3::zero().normalized());
}

TEST(Color, EqualityIsApproximate) {
    EXPECT_TRUE(Color(1, 0.92156863f, 0.015686275f) == Color::yellow());
    EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1) == Color(0.500001f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1) == Color(0.5001f, 0.5f, 0.5f, 1));
}

TEST(Mathf, RoundsHalvesToEven) {
    const std::pair<float, int> cases[] = {{0.5f, 0},   {1.5f, 2}, {2.5f, 2}, {-0.5f, 0},
                                           {-1.5f, -2}, {2.4f, 2}, {2.6f, 3}};
    for (auto [v, expected] : cases)
        EXPECT_EQ(expected, Mathf::RoundToInt(v)) << v;
    EXPECT_EQ(2, Mathf::RoundToInt64(2.5));
}

TEST(Random, SeededSequencesRepeatAndRangesHold) {
    Random::InitState(42);
    int first[5];
    for (int& v : first)
        v = Random::Range(100, 200);
    Random::InitState(42);
    bool sawLow = false;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[i], Random::Range(100, 200));
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_TRUE(v >= 0 && v < 3) << "the upper bound is excluded";
        sawLow |= v == 0;
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_EQ(7, Random::Range(7, 7));
}
