/*
 * Exercises the calls that steer a tween through its handle: killing, completing, restarting,
 * changing the start value, making the end relative and snapping. Most tests use a linear ease so
 * that the expected value is simple proportion, for example 5 halfway from 0 to 10. The settings
 * that shape a tween's start have to be chained on before its first update, because afterwards
 * they are refused with a warning. Generic tweens over several value types and the two ways of
 * turning a rotation are covered as well.
 */
#include <gtest/gtest.h>

#include "engine/math/Mathf.h"
#include "tests/engine/tween/TweenTest.h"

using namespace Engine;
using TweenTests::TweenTest;

namespace {

class TweenControl : public TweenTest {};

}  // namespace

TEST_F(TweenControl, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*act)(Tween&);
        float expected;
        std::vector<std::string> events;
        // Defaults to false so that only the row whose tween survives the action has to mention
        // it.
        bool goesOn = false;
    };
    // Each action happens at 0.5 s, when X is 5. Completing a two-loop yoyo ends at 0, because its
    // second loop leads back to the start. Endless loops have no end to jump to: `Complete` leaves
    // such a tween running without a callback, and `Kill(true)` stops it at 5 with a kill event
    // but no complete event.
    const Case cases[] = {
        {"Kill()", 1, LoopType::Restart, [](Tween& t) { t.Kill(); }, 5, {"kill"}},
        {"Kill(true)",
         1,
         LoopType::Restart,
         [](Tween& t) { t.Kill(true); },
         10,
         {"complete", "kill"}},
        {"Complete()",
         1,
         LoopType::Restart,
         [](Tween& t) { t.Complete(); },
         10,
         {"complete", "kill"}},
        {"Complete() of a yoyo",
         2,
         LoopType::Yoyo,
         [](Tween& t) { t.Complete(); },
         0,
         {"complete", "kill"}},
        {"Complete() of endless loops",
         -1,
         LoopType::Restart,
         [](Tween& t) { t.Complete(); },
         5,
         {},
         true},
        {"Kill(true) of endless loops",
         -1,
         LoopType::Restart,
         [](Tween& t) { t.Kill(true); },
         5,
         {"kill"}},
    };
    for (const Case& c : cases) {
        transform.SetPosition(Vector3::zero());
        events.clear();
        Tween t = Tweens::DOMoveX(transform, 10, 1)
                      .SetEase(Ease::Linear)
                      .SetLoops(c.loops, c.type)
                      .OnComplete(Record("complete"))
                      .OnKill(Record("kill"));
        Run(0.5f);
        c.act(t);
        EXPECT_NEAR(c.expected, X(), 1e-3f) << c.name;
        EXPECT_EQ(c.events, events) << c.name;
        EXPECT_EQ(c.goesOn, t.IsActive()) << c.name;
        float x = X();
        // A tween that goes on gains another 2.5 in this quarter second, from 5 to 7.5; a finished
        // one has to stay exactly where it was.
        Run(0.25f);
        if (c.goesOn)
            EXPECT_NEAR(7.5f, X(), 1e-3f) << c.name;
        else
            EXPECT_EQ(x, X()) << c.name << ": nothing moves once it is over";
        EXPECT_EQ(c.events, events) << c.name;
        // Stops the endless tween that `Complete` left running, which would otherwise fight with
        // the next case over the same X. For the finished tweens it does nothing.
        t.Kill();
    }
}

TEST_F(TweenControl, AHandleOutlivesItsTween) {
    Tween t = Tweens::DOMoveX(transform, 1, 0.1f);
    Run(0.5f);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // Calls on a handle whose tween is gone are harmless and without effect: nothing moves, the
    // duration reads 0 and the callback attached here does not run. A default-constructed handle
    // behaves the same way.
    t.Pause();
    t.Play();
    t.Kill(true);
    t.Complete();
    t.SetEase(Ease::InBack).OnComplete(Record("never"));
    EXPECT_EQ(0, t.Duration());
    Tween empty;
    empty.Play();
    EXPECT_FALSE(empty.IsActive());
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenControl, WithoutAutoKillACompletedTweenStaysAndCanRestart) {
    Tween t = Tweens::DOMoveX(transform, 10, 1)
                  .SetEase(Ease::Linear)
                  .SetAutoKill(false)
                  .OnComplete(Record("complete"));
    // Runs past the one-second end. The tween then counts as active and complete but not as
    // playing, which is the state a restart has to bring it out of.
    Run(1.5f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // Playback resumes without a call to `Play`. The two half seconds that follow reach the end
    // again, so `events` holds a second "complete".
    t.Restart();
    EXPECT_EQ(0, X()) << "a restart rewinds at once";
    Run(0.5f);
    EXPECT_NEAR(5, X(), 1e-3f);
    Run(0.5f);
    EXPECT_EQ((std::vector<std::string>{"complete", "complete"}), events);
}

TEST_F(TweenControl, FromRelativeAndSnapping) {
    // From a value: applied at once, then back to the given end.
    Tween from = Tweens::DOLocalMoveX(transform, 10, 1).SetEase(Ease::Linear).From(20.0f);
    EXPECT_EQ(20, transform.localPosition().x);
    // Halfway from 20 back to 10 is 15.
    Run(0.5f);
    EXPECT_NEAR(15, transform.localPosition().x, 1e-3f);
    // Killed at its halfway point so that it stops writing X before the next tween takes over the
    // same property.
    from.Kill();

    // From the end: starts at the end value and goes back to where it was.
    transform.SetLocalPosition({2, 0, 0});
    Tween swapped = Tweens::DOLocalMoveX(transform, 6, 1).SetEase(Ease::Linear).From();
    EXPECT_EQ(6, transform.localPosition().x);
    // Slightly longer than the tween, so the end value is reached and can be compared exactly.
    Run(1.1f);
    EXPECT_EQ(2, transform.localPosition().x);

    // Relative: the end counts from the start.
    transform.SetLocalPosition({100, 0, 0});
    // Starting at 100, an end of -300 means 100 - 300 = -200.
    Tweens::DOLocalMoveX(transform, -300, 1).SetEase(Ease::Linear).SetRelative();
    Run(1.1f);
    EXPECT_EQ(-200, transform.localPosition().x);

    // Snapping rounds every value to whole units.
    transform.SetLocalPosition({0, 0, 0});
    // The last argument turns snapping on.
    Tweens::DOLocalMoveX(transform, 10, 1, true).SetEase(Ease::Linear);
    // Stepped frame by frame because every intermediate value has to be whole, not only the last.
    // After four frames, for instance, the exact value is about 0.67 and the transform holds 1.
    // Thirty frames make half a second, hence 5 at the end.
    for (int i = 0; i < 30; ++i) {
        world.Step(1.0f / 60);
        float x = transform.localPosition().x;
        EXPECT_EQ(Mathf::Round(x), x);
    }
    EXPECT_EQ(5, transform.localPosition().x);
}

TEST_F(TweenControl, SettingsAfterTheStartAreRefusedWithAWarning) {
    Tween t = Tweens::DOMoveX(transform, 10, 1);
    // One short run is enough to start the tween, and from then on its delay and start value are
    // fixed.
    Run(0.1f);
    t.SetDelay(2).From(3.0f);
    EXPECT_TRUE(log.Contains(LogChannel::Warning,
                             "Tween.SetDelay: the tween has already started; the setting is "
                             "ignored"));
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "Tween.From: the tween has already started"));
    // Brings the total to 1.1 s. X could not be at 10 by now if the two-second delay had been
    // accepted.
    Run(1);
    EXPECT_EQ(10, X());
}

TEST_F(TweenControl, FromAValueOfAnotherTypeIsAnError) {
    // `DOMoveX` animates a single float, so a vector start value does not fit. It is reported and
    // not applied, which leaves X at 0.
    Tweens::DOMoveX(transform, 10, 1).From(Vector3(1, 2, 3));
    EXPECT_TRUE(log.Contains(LogChannel::Error,
                             "Tween.From: the value's type is not the type the tween animates"));
    EXPECT_EQ(0, X());
}

TEST_F(TweenControl, GenericTweensOfEveryValueType) {
    int count = 0;
    std::vector<int> seen;
    // Updates run after the setter, so `seen` collects the new count of each frame. At steps of a
    // quarter second the exact values are 1.25, 2.5, 3.75 and 5, which are stored as 1, 2, 4 and
    // 5.
    Tweens::To<int>([&] { return count; }, [&](int v) { count = v; }, 5, 1)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { seen.push_back(count); });
    Color color = Color::red();
    // Only alpha is animated; the red channel of the captured colour has to come through
    // unchanged.
    Tweens::ToAlpha([&] { return color; }, [&](Color c) { color = c; }, 0, 1).SetEase(Ease::Linear);
    Vector2 anchored{0, 0};
    Tweens::To([&] { return anchored; }, [&](Vector2 v) { anchored = v; }, Vector2(120, 0), 1)
        .SetEase(Ease::Linear);
    Color tint = Color::black();
    Tweens::To([&] { return tint; }, [&](Color c) { tint = c; }, Color::white(), 1)
        .SetEase(Ease::Linear);
    // Steps of 0.25 s land exactly on halfway.
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_EQ(2, count) << "2.5 rounds half to even";
    EXPECT_TRUE(Color(1, 0, 0, 0.5f) == color);
    EXPECT_NEAR(60, anchored.x, 1e-3f);
    EXPECT_NEAR(0.5f, tint.g, 1e-4f);
    EXPECT_NEAR(1, tint.a, 1e-6f);
    world.Step(0.25f);
    world.Step(0.25f);
    EXPECT_EQ(5, count);
    EXPECT_EQ(0, color.a);
    EXPECT_EQ((std::vector<int>{1, 2, 4, 5}), seen);
}

TEST_F(TweenControl, RotationsTurnTheShortWayOrTheFullDifference) {
    struct Case {
        RotateMode mode;
        float end;
        float halfway;  // local yaw after half the time, in 0..360
    };
    // Starting from yaw 0, `Fast` reaches 270 by turning -90, so halfway is -45, which reads as
    // 315. `FastBeyond360` turns the full +270 and passes 135. For 720 the halfway point is one
    // whole turn, which reads as 0 again.
    const Case cases[] = {
        {RotateMode::Fast, 270, 315},  // -90 is shorter than +270
        {RotateMode::FastBeyond360, 270, 135},
        {RotateMode::FastBeyond360, 720, 0},  // two full turns
        {RotateMode::Fast, 90, 45},
    };
    for (const Case& c : cases) {
        transform.SetLocalEulerAngles(Vector3::zero());
        Tween t = Tweens::DOLocalRotate(transform, {0, c.end, 0}, 1, c.mode).SetEase(Ease::Linear);
        Run(0.5f);
        float yaw = transform.localEulerAngles().y;
        // Compared as an angle difference because the yaw wraps: 359.99 and 0 are almost the same
        // rotation but far apart as numbers.
        EXPECT_NEAR(0, Mathf::DeltaAngle(c.halfway, yaw), 0.05f) << c.end;
        t.Kill();
    }
}

TEST_F(TweenControl, AShakeStartsFromItsFromAngleOnEveryLoop) {
    // Rotating about the depth axis from +5 to -5 degrees, three times from +5.
    Tween t = Tweens::DOLocalRotate(transform, {0, 0, -5}, 0.1f)
                  .SetEase(Ease::Linear)
                  .From(Vector3(0, 0, 5))
                  .SetLoops(3, LoopType::Restart)
                  .OnComplete(Record("complete"));
    EXPECT_NEAR(5, transform.localEulerAngles().z, 1e-3f) << "the start angle applies at once";
    // With loops of 0.1 s this is the middle of the second one. Going from +5 to -5 again gives 0
    // there; a loop that started from where the first ended would be at -5.
    Run(0.15f);
    EXPECT_NEAR(0, Mathf::DeltaAngle(0, transform.localEulerAngles().z), 0.01f);
    Run(0.2f);
    EXPECT_EQ(std::vector<std::string>{"complete"}, events);
    // The transform reports -5 degrees as 355, so this too is checked as an angle difference.
    EXPECT_NEAR(0, Mathf::DeltaAngle(-5, transform.localEulerAngles().z), 1e-3f);
    EXPECT_FALSE(t.IsActive());
}
