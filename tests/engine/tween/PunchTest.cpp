#include <gtest/gtest.h>

#include <algorithm>

#include "engine/math/Mathf.h"

#include "tests/engine/tween/TweenTest.h"

using namespace Engine;
using TweenTests::TweenTest;

namespace {

class Punches : public TweenTest {};

}  // namespace

TEST_F(Punches, APunchSwingsAroundTheStartAndEndsExactlyThere) {
    struct Case {
        Vector3 punch;
        float duration;
        int vibrato;
        float elasticity;
        float highest;  // of the x scale over the punch
        float lowest;
    };
    const Case cases[] = {
        // One swing out and back: a bumper's bounce.
        {{0.2f, 0.2f, 0.2f}, 0.5f, 1, 0.5f, 1.2f, 1},
        // Ten swings, decaying; the swings back go as far as the punch allows.
        {{0.5f, 0, 0}, 1, 10, 1, 1.5f, 1 - 0.5f * 8 / 9},
        // Without elasticity it never swings back past the start.
        {{0.5f, 0, 0}, 1, 10, 0, 1.5f, 1},
    };
    for (const Case& c : cases) {
        transform.SetLocalScale(Vector3::one());
        Tween t = Tweens::DOPunchScale(transform, c.punch, c.duration, c.vibrato, c.elasticity);
        float highest = 1, lowest = 1;
        for (int i = 0; i < static_cast<int>(c.duration * 60) + 5; ++i) {
            world.Step(1.0f / 60);
            highest = std::max(highest, transform.localScale().x);
            lowest = std::min(lowest, transform.localScale().x);
        }
        EXPECT_NEAR(c.highest, highest, 0.01f) << c.vibrato;
        EXPECT_NEAR(c.lowest, lowest, 0.01f) << c.vibrato;
        EXPECT_EQ(Vector3::one(), transform.localScale()) << "ends exactly at the start";
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(Punches, AKilledPunchCanBeResetAndPunchedAgain) {
    // A bumper hit twice in quick succession: kill, reset the scale, punch again.
    const Vector3 initial = Vector3::one();
    Tweens::DOPunchScale(transform, {0.2f, 0.2f, 0.2f}, 0.5f, 1, 0.5f);
    Run(0.1f);
    EXPECT_GT(transform.localScale().x, 1.05f);
    EXPECT_EQ(1, Tweens::Kill(&transform));
    transform.SetLocalScale(initial);
    Tweens::DOPunchScale(transform, {0.2f, 0.2f, 0.2f}, 0.5f, 1, 0.5f);
    Run(0.6f);
    EXPECT_EQ(initial, transform.localScale());
}

TEST_F(Punches, PositionAndRotationPunchesReturnToTheStart) {
    transform.SetLocalPosition({1, 2, 3});
    transform.SetLocalEulerAngles({0, 30, 0});
    Tweens::DOPunchPosition(transform, {0, 1, 0}, 0.4f, 5, 0.5f);
    Tweens::DOPunchRotation(transform, {0, 0, 20}, 0.4f, 5, 0.5f);
    Run(0.2f);
    EXPECT_NE(Vector3(1, 2, 3), transform.localPosition());
    Run(0.3f);
    EXPECT_EQ(Vector3(1, 2, 3), transform.localPosition());
    EXPECT_NEAR(0, Mathf::DeltaAngle(30, transform.localEulerAngles().y), 1e-3f);
    EXPECT_NEAR(0, Mathf::DeltaAngle(0, transform.localEulerAngles().z), 1e-3f);
}
