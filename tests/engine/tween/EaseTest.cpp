/*
 * Checks the easing curves against values worked out by hand, at both ends and beyond them, and
 * checks the lookup between eases and their names. The tests that loop over kAll cover just the
 * curves listed there, so a new curve has to be added to that list to be tested.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace Engine;

namespace {

constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,  Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,    Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
    Ease::InBack,      Ease::OutBack,   Ease::InOutBack,  Ease::InBounce,   Ease::OutBounce,
    Ease::InOutBounce,
};

}  // namespace

TEST(Ease, CurvesAtHandComputedPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The out curves mirror the in curves: out(t) = 1 - in(1 - t). OutBack at 0.75 is therefore 1
    // - InBack(0.25) = 1 + 0.06413656.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InSine, 0.5f, 0.29289322f},      // 1 - cos(pi/4)
        {Ease::OutSine, 0.5f, 0.70710678f},     // sin(pi/4)
        {Ease::InOutSine, 0.25f, 0.14644661f},  // (1 - cos(pi/4)) / 2
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::OutCubic, 0.25f, 0.578125f},  // 1 - 0.75^3
        {Ease::InExpo, 0.5f, 0.03125f},      // 2^-5
        {Ease::InExpo, 0.9f, 0.5f},          // 2^-1
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InBack, 0.5f, -0.0876975f},    // 0.25 * (2.70158 * 0.5 - 1.70158)
        {Ease::InBack, 0.25f, -0.06413656f},  // 0.0625 * (2.70158 * 0.25 - 1.70158)
        {Ease::OutBack, 0.5f, 1.0876975f},    // overshoots past the end
        {Ease::OutBack, 0.75f, 1.06413656f},
        {Ease::OutBounce, 0.5f, 0.765625f},  // 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75
        {Ease::InCirc, 0.6f, 0.2f},          // 1 - sqrt(1 - 0.36)
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, EvaluateEase(c.ease, c.t), 1e-5f)
            << EaseName(c.ease) << " at " << c.t;
    }
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (Ease e : kAll) {
        // Compared without tolerance, so that a finished tween lands exactly on its target. The
        // plain exponential 2^(10(t - 1)) would give about 0.001 at 0, so the ends need exact
        // values of their own.
        EXPECT_EQ(0.0f, EvaluateEase(e, 0)) << EaseName(e);
        EXPECT_EQ(1.0f, EvaluateEase(e, 1)) << EaseName(e);
        EXPECT_EQ(1.0f, EvaluateEase(e, 1.5f)) << EaseName(e) << " is clamped";
        EXPECT_EQ(0.0f, EvaluateEase(e, -0.5f)) << EaseName(e) << " is clamped";
    }
}

TEST(Ease, OvershootShapesTheBackEases) {
    // Without overshoot the back curves are cubic.
    EXPECT_NEAR(0.875f, EvaluateEase(Ease::OutBack, 0.5f, 0), 1e-6f);
    // With overshoot s the curve is t^2 * ((s + 1) * t - s); for s = 0 that is t^3, or 0.125 at
    // 0.5.
    EXPECT_NEAR(0.125f, EvaluateEase(Ease::InBack, 0.5f, 0), 1e-6f);
    // An overshoot of 3 gives 1.25 here, against about 1.088 with the default.
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.5f, 3), EvaluateEase(Ease::OutBack, 0.5f));
}

TEST(Ease, NamesRoundTripAndUnknownNamesAreRefused) {
    for (Ease e : kAll) {
        auto back = EaseFromName(EaseName(e));
        ASSERT_TRUE(back.has_value()) << EaseName(e);
        EXPECT_EQ(e, *back);
    }
    EXPECT_EQ(Ease::OutQuad, kDefaultEase);
    // Names are matched with their case, and a miss gives an empty optional, not a default ease.
    EXPECT_FALSE(EaseFromName("outquad").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
}
