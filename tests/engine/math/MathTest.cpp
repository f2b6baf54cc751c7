/*
 * Pins down the conventions of the math types: axis directions, rotation order, angle ranges,
 * approximate equality, rounding and random ranges. Forward is +Z, right is +X and up is +Y, and
 * most rotations are checked by turning these axes and comparing vectors. Scalar functions run
 * through one table of calls and results. Random works on static state, which the test seeds
 * before it compares sequences.
 */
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
    // The sine and cosine of 45 degrees are both sqrt(0.5), about 0.707.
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
    // Compared as whole rotations, because up cannot tell them apart: here yaw leaves up, pitch
    // takes it to +Z and roll leaves it there, as above. Forward does differ, ending at +Y here
    // and at -Y with Euler.
    EXPECT_FALSE(yxz == Quaternion::Euler(90, 90, 90));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // The angles lie in 0..360, so a pitch of -10 is written as 350. Pitch stays away from
    // straight up and down, where yaw and roll merge and the same three angles need not come back.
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
    // Normalised because the rotated forward axis has length 1 and could not match a longer
    // vector.
    Vector3 d = Vector3{1, 2, 3}.normalized();
    ExpectNear(d, Quaternion::LookRotation(d) * Vector3::forward());
    // Straight up still gives a valid rotation.
    ExpectNear({0, 1, 0}, Quaternion::LookRotation({0, 1, 0}) * Vector3::forward());
}

TEST(Quaternion, MultiplicationComposesRightToLeft) {
    // b takes v to (0, -1, 0) and a leaves it there. The opposite order would give (1, 0, 0), so
    // this input tells the two orders apart.
    Quaternion a = Quaternion::Euler(0, 90, 0), b = Quaternion::Euler(90, 0, 0);
    Vector3 v{0, 0, 1};
    ExpectNear(a * (b * v), (a * b) * v);
    EXPECT_NEAR(90, Quaternion::Angle(Quaternion::identity(), a), 1e-3f);
}

TEST(Vector3, CrossIsLeftHandedAndReflectMirrors) {
    ExpectNear({0, 0, 1}, Vector3::Cross(Vector3::right(), Vector3::up()));
    // Reflection is v - 2 (v . n) n; here v . n is -1, so (0, 0, 2) is added to (1, 0, -1).
    ExpectNear({1, 0, 1}, Vector3::Reflect({1, 0, -1}, {0, 0, 1}));
    EXPECT_NEAR(90, Vector3::Angle(Vector3::right(), Vector3::forward()), 1e-4f);
    // A zero vector has no direction, and normalising it gives zero, not NaN.
    ExpectNear(Vector3::zero(), Vector3::zero().normalized());
}

TEST(Color, EqualityIsApproximate) {
    EXPECT_TRUE(Color(1, 0.92156863f, 0.015686275f) == Color::yellow());
    // A difference of 1e-6 counts as equal and one of 1e-4 does not, so the tolerance lies between
    // them.
    EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1) == Color(0.500001f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1) == Color(0.5001f, 0.5f, 0.5f, 1));
}

// Each function against the engine's documented results, edges included: half turns,
// whole turns, a reversed clamp range, t outside 0..1, halves rounding to even.
TEST(Mathf, MatchesTheEnginesDocumentedResults) {
    auto b = [](bool v) { return v ? 1.0f : 0.0f; };
    // DeltaAngle wraps into -180..180 with +180 for a half turn: 0 to 190 gives 190 - 360 = -170.
    // With reversed bounds the lower one wins, so 5 clamped to 10..0 gives 10. Lerp limits t,
    // LerpUnclamped extrapolates. Approximately scales its tolerance with the values: 0.5 passes
    // near 1e6, 0.0001 near 1 does not.
    const struct {
        const char* call;
        float got;
        float expected;
    } cases[] = {
        {"DeltaAngle(0, -180)", Mathf::DeltaAngle(0, -180), 180},
        {"DeltaAngle(180, 0)", Mathf::DeltaAngle(180, 0), 180},
        {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0, 180), 180},
        {"DeltaAngle(0, 540)", Mathf::DeltaAngle(0, 540), 180},
        {"DeltaAngle(1080, 90)", Mathf::DeltaAngle(1080, 90), 90},
        {"DeltaAngle(0, 190)", Mathf::DeltaAngle(0, 190), -170},
        {"DeltaAngle(-170, 170)", Mathf::DeltaAngle(-170, 170), -20},
        {"DeltaAngle(0, -181)", Mathf::DeltaAngle(0, -181), 179},
        {"DeltaAngle(30, 30)", Mathf::DeltaAngle(30, 30), 0},
        {"DeltaAngle(0, -720)", Mathf::DeltaAngle(0, -720), 0},
        {"Clamp(5, 0, 3)", Mathf::Clamp(5.0f, 0.0f, 3.0f), 3},
        {"Clamp(-1, 0, 3)", Mathf::Clamp(-1.0f, 0.0f, 3.0f), 0},
        {"Clamp(2, 0, 3)", Mathf::Clamp(2.0f, 0.0f, 3.0f), 2},
        {"Clamp(5, 10, 0)", Mathf::Clamp(5.0f, 10.0f, 0.0f), 10},
        {"Clamp(7, 2, 4) int", static_cast<float>(Mathf::Clamp(7, 2, 4)), 4},
        {"Clamp(-7, 2, 4) int", static_cast<float>(Mathf::Clamp(-7, 2, 4)), 2},
        {"Clamp01(1.5)", Mathf::Clamp01(1.5f), 1},
        {"Clamp01(-0.5)", Mathf::Clamp01(-0.5f), 0},
        {"Clamp01(0.25)", Mathf::Clamp01(0.25f), 0.25f},
        {"Lerp(0, 10, 0.5)", Mathf::Lerp(0, 10, 0.5f), 5},
        {"Lerp(10, 0, 0.25)", Mathf::Lerp(10, 0, 0.25f), 7.5f},
        {"Lerp(0, 10, 2)", Mathf::Lerp(0, 10, 2), 10},
        {"Lerp(0, 10, -1)", Mathf::Lerp(0, 10, -1), 0},
        {"LerpUnclamped(0, 10, 2)", Mathf::LerpUnclamped(0, 10, 2), 20},
        {"LerpUnclamped(0, 10, -1)", Mathf::LerpUnclamped(0, 10, -1), -10},
        {"Round(2.5)", Mathf::Round(2.5f), 2},
        {"Round(3.5)", Mathf::Round(3.5f), 4},
        {"Round(-2.5)", Mathf::Round(-2.5f), -2},
        {"Round(-3.7)", Mathf::Round(-3.7f), -4},
        {"RoundToInt(0.5)", static_cast<float>(Mathf::RoundToInt(0.5f)), 0},
        {"RoundToInt(1.5)", static_cast<float>(Mathf::RoundToInt(1.5f)), 2},
        {"RoundToInt(-0.5)", static_cast<float>(Mathf::RoundToInt(-0.5f)), 0},
        {"RoundToInt(-1.5)", static_cast<float>(Mathf::RoundToInt(-1.5f)), -2},
        {"RoundToInt(2.4)", static_cast<float>(Mathf::RoundToInt(2.4f)), 2},
        {"RoundToInt(2.6)", static_cast<float>(Mathf::RoundToInt(2.6f)), 3},
        {"RoundToInt64(2.5)", static_cast<float>(Mathf::RoundToInt64(2.5)), 2},
        {"Approximately(1, 10 / 10)", b(Mathf::Approximately(1.0f, 10.0f / 10.0f)), 1},
        {"Approximately(1e6, 1e6 + 0.5)", b(Mathf::Approximately(1e6f, 1e6f + 0.5f)), 1},
        {"Approximately(1, 1.0001)", b(Mathf::Approximately(1.0f, 1.0001f)), 0},
        {"Approximately(-1, 1)", b(Mathf::Approximately(-1.0f, 1.0f)), 0},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.expected, c.got) << c.call;
}

TEST(Random, SeededSequencesRepeatAndRangesHold) {
    Random::InitState(42);
    int first[5];
    for (int& v : first)
        v = Random::Range(100, 200);
    // Reseeding rewinds the sequence. Another draw between this line and the comparison would
    // shift it and break the match.
    Random::InitState(42);
    bool sawLow = false;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first[i], Random::Range(100, 200));
    // With 2000 draws from three values, missing 0 is practically impossible, so sawLow shows that
    // the lower bound is included.
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_TRUE(v >= 0 && v < 3) << "the upper bound is excluded";
        sawLow |= v == 0;
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f);
    }
    EXPECT_TRUE(sawLow);
    // Equal bounds return that value, although the upper bound is otherwise excluded.
    EXPECT_EQ(7, Random::Range(7, 7));
}
