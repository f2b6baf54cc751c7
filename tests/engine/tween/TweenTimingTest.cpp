/*
 * Pins down when tweens move and when their callbacks run: time scale, delay, loops, pausing,
 * easing and durations. The world advances in frames of a sixtieth of a second, and most tests
 * move X from 0 to 10 in one second so that elapsed time can be read off the position. `Run`
 * counts real seconds, so changing the time scale alters how far a scaled tween gets in one run
 * but not how many frames are stepped. Where a test loops over cases, it resets the position and
 * kills the old tween first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "tests/engine/tween/TweenTest.h"

using namespace Engine;
using TweenTests::TweenTest;

namespace {

class TweenTiming : public TweenTest {};

}  // namespace

TEST_F(TweenTiming, ScaledTweensFollowTheTimeScaleAndIndependentOnesDoNot) {
    Transform& other = scene().CreateGameObject("Independent").transform();
    int updates = 0;
    Tweens::DOMoveX(transform, 10, 1).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
    // `SetUpdate(true)` takes the tween off the time scale.
    Tweens::DOMoveX(other, 10, 1).SetEase(Ease::Linear).SetUpdate(true);
    Run(0.5f);
    EXPECT_NEAR(5, X(), 1e-3f);
    EXPECT_NEAR(5, other.position().x, 1e-3f);
    Time::SetTimeScale(0);
    // Reset so that the check below counts only frames at time scale 0, where even the update
    // callback has to stay silent.
    updates = 0;
    Run(0.25f);
    EXPECT_NEAR(5, X(), 1e-3f) << "time scale 0 freezes a scaled tween";
    EXPECT_EQ(0, updates);
    EXPECT_NEAR(7.5f, other.position().x, 1e-3f);
    Time::SetTimeScale(2);
    // At double speed 0.1 s counts as 0.2 s for the scaled tween, taking it from 5 to 7. The
    // independent one moves on by 1, from 7.5 to 8.5.
    Run(0.1f);
    EXPECT_NEAR(7, X(), 1e-3f);
    EXPECT_NEAR(8.5f, other.position().x, 1e-3f);
}

TEST_F(TweenTiming, TheDefaultEaseIsOutQuad) {
    Tween t = Tweens::DOMoveX(transform, 10, 1);
    Run(0.5f);
    // OutQuad at the halfway point is 1 - 0.5 * 0.5 = 0.75, so X is 7.5 where a linear tween would
    // be at 5.
    EXPECT_NEAR(7.5f, X(), 1e-3f);
    Run(0.5f);
    EXPECT_EQ(10, X());
    EXPECT_FALSE(t.IsActive()) << "a completed tween is killed";
}

TEST_F(TweenTiming, AFrameMovesATweenCreatedBeforeTheTweenUpdate) {
    // Sixty units in a second is one unit per frame, so a single step shows whether the first
    // frame already counts.
    Tweens::DOMoveX(transform, 60, 1).SetEase(Ease::Linear);
    world.Step(1.0f / 60);
    EXPECT_NEAR(1, X(), 1e-4f);
}

TEST_F(TweenTiming, TheDelayComesFirstAndTheStartValueIsTakenWhenItEnds) {
    Tween t = Tweens::DOMoveX(transform, 10, 1)
                  .SetEase(Ease::Linear)
                  .SetDelay(0.5f)
                  .OnStart(Record("start"));
    Run(0.25f);
    EXPECT_EQ(0, X());
    EXPECT_TRUE(events.empty()) << "OnStart waits for the delay";
    // Moves the object while the tween is still waiting. The start is read when the delay ends, so
    // the distance left is 6 and halfway is 4 + 3 = 7.
    transform.SetPosition({4, 0, 0});
    Run(0.25f);
    EXPECT_EQ(std::vector<std::string>{"start"}, events);
    Run(0.5f);
    EXPECT_NEAR(7, X(), 1e-3f) << "halfway from 4, where it was when the delay ended";
    // A full second has passed since creation, but elapsed time leaves out the half-second delay.
    EXPECT_NEAR(0.5f, t.Elapsed(), 1e-3f);
    Run(0.5f);
    EXPECT_EQ(10, X());
}

TEST_F(TweenTiming, LoopsRestartOrComeBack) {
    struct Case {
        int loops;
        LoopType type;
        Ease ease;
        float at;
        float expected;
        bool active;
    };
    // The endless yoyo at 3.25 s is a quarter into its fourth loop, which is a way back: 10 - 2.5
    // = 7.5. The endless restart at 7.25 s is a quarter into a fresh loop, so it stands at 2.5.
    const Case cases[] = {
        {2, LoopType::Restart, Ease::Linear, 0.5f, 5, true},
        {2, LoopType::Restart, Ease::Linear, 1.5f, 5, true},
        {2, LoopType::Restart, Ease::Linear, 2.5f, 10, false},
        {2, LoopType::Yoyo, Ease::Linear, 1.25f, 7.5f, true},
        {2, LoopType::Yoyo, Ease::Linear, 2.5f, 0, false},   // out and back
        {3, LoopType::Yoyo, Ease::Linear, 3.5f, 10, false},  // out, back, out
        // The way back plays the curve backwards: OutQuad at 0.75 is 0.9375.
        {2, LoopType::Yoyo, Ease::OutQuad, 1.25f, 9.375f, true},
        {-1, LoopType::Yoyo, Ease::Linear, 3.25f, 7.5f, true},
        {-1, LoopType::Restart, Ease::Linear, 7.25f, 2.5f, true},
    };
    for (const Case& c : cases) {
        transform.SetPosition(Vector3::zero());
        Tween t = Tweens::DOMoveX(transform, 10, 1).SetEase(c.ease).SetLoops(c.loops, c.type);
        Run(c.at);
        EXPECT_NEAR(c.expected, X(), 1e-3f) << c.loops << " loops at " << c.at;
        EXPECT_EQ(c.active, t.IsActive()) << c.loops << " loops at " << c.at;
        // Needed for the endless rows, whose tweens would otherwise keep moving X during the next
        // case.
        t.Kill();
    }
}

TEST_F(TweenTiming, CallbacksComeInOrderOncePerFrameAndLoop) {
    int updates = 0;
    Tweens::DOMoveX(transform, 1, 0.5f)
        .SetLoops(3)
        .OnStart(Record("start"))
        .OnUpdate([&] { ++updates; })
        .OnStepComplete(Record("step"))
        .OnComplete(Record("complete"))
        .OnKill(Record("kill"));
    Run(2);
    // The last loop also reports its step, ahead of complete and kill, while start comes once and
    // not per loop.
    EXPECT_EQ((std::vector<std::string>{"start", "step", "step", "step", "complete", "kill"}),
              events);
    EXPECT_EQ(90, updates) << "one update per frame for 1.5 s";
}

TEST_F(TweenTiming, DurationsAndElapsedTime) {
    Tween t = Tweens::DOMoveX(transform, 1, 0.5f).SetLoops(3);
    // Without an argument the duration covers all three loops; with false it is that of a single
    // loop. `Elapsed` follows the same split: 0.75 s overall is 0.25 s into the second loop.
    EXPECT_FLOAT_EQ(1.5f, t.Duration());
    EXPECT_FLOAT_EQ(0.5f, t.Duration(false));
    Run(0.75f);
    EXPECT_NEAR(0.75f, t.Elapsed(), 1e-4f);
    EXPECT_NEAR(0.25f, t.Elapsed(false), 1e-4f);
    EXPECT_EQ(1, t.CompletedLoops());
    Tween endless = Tweens::DOMoveY(transform, 1, 0.5f).SetLoops(-1);
    EXPECT_TRUE(std::isinf(endless.Duration()));
}

TEST_F(TweenTiming, PausedTweensWaitAndPlayOnFromWhereTheyWere) {
    Tween t = Tweens::DOMoveX(transform, 10, 1).SetEase(Ease::Linear);
    Run(0.5f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_TRUE(t.IsActive());
    // Long enough to have finished the tween if pausing did not hold it. The remaining half is
    // played only after `Play`.
    Run(1);
    EXPECT_NEAR(5, X(), 1e-3f);
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    Run(0.25f);
    EXPECT_NEAR(7.5f, X(), 1e-3f);
    Run(0.25f);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTiming, AZeroDurationTweenCompletesInItsFirstFrame) {
    Tween t = Tweens::DOScale(transform, 3, 0).OnComplete(Record("complete"));
    // One frame is enough for the end value, the completion callback and the kill.
    world.Step(1.0f / 60);
    EXPECT_EQ(Vector3(3, 3, 3), transform.localScale());
    EXPECT_EQ(std::vector<std::string>{"complete"}, events);
    EXPECT_FALSE(t.IsActive());
}
