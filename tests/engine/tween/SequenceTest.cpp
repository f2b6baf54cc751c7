/*
 * Checks how a sequence lays tweens, gaps and callbacks on one timeline and plays them: their
 * order, delays, loops in both directions, killing, completing and refused misuse. Each test
 * builds its timeline before it runs the world, because a sequence that has started takes no more
 * parts. Callbacks add names to the fixture's events, so comparing that list checks order as well
 * as number of calls.
 */
#include <gtest/gtest.h>

#include "tests/engine/tween/TweenTest.h"

using namespace Engine;
using TweenTests::TweenTest;

namespace {

class Sequences : public TweenTest {
protected:
    Tween Named(Tween t, const std::string& name) {
        // Linear easing makes the value halfway through a tween the plain midpoint, which the
        // tests compare with.
        return t.SetEase(Ease::Linear)
            .OnStart(Record(name + " start"))
            .OnComplete(Record(name + " complete"));
    }
};

}  // namespace

TEST_F(Sequences, TweensAndCallbacksPlayInTimelineOrder) {
    Sequence s = Tweens::Sequence();
    // The timeline in seconds: A 0 to 1, callback at 1, B and C together 1 to 1.5, gap to 2, "end"
    // at 2. D is inserted at 0.25 to 0.5 and does not move the end.
    s.Append(Named(Tweens::DOMoveX(transform, 1, 1), "A"))
        .AppendCallback(Record("callback"))
        .Append(Named(Tweens::DOMoveY(transform, 1, 0.5f), "B"))
        .Join(Named(Tweens::DOScale(transform, 2, 0.5f), "C"))
        .Insert(0.25f, Named(Tweens::DOMoveZ(transform, 1, 0.25f), "D"))
        .AppendInterval(0.5f)
        .AppendCallback(Record("end"));
    s.OnComplete(Record("sequence complete"));
    EXPECT_FLOAT_EQ(2, s.Duration());

    Run(0.5f);
    EXPECT_NEAR(0.5f, X(), 1e-3f);
    EXPECT_EQ(1, transform.position().z);
    EXPECT_EQ(0, transform.position().y) << "B has not started";
    EXPECT_EQ((std::vector<std::string>{"A start", "D start", "D complete"}), events);

    // Now at 1.25 s, halfway through B and C; the scale goes from 1 to 2, so it stands at 1.5.
    Run(0.75f);
    EXPECT_EQ(1, X());
    EXPECT_NEAR(0.5f, transform.position().y, 1e-3f);
    EXPECT_NEAR(1.5f, transform.localScale().x, 1e-3f);
    EXPECT_EQ((std::vector<std::string>{"A start", "D start", "D complete", "A complete",
                                        "callback", "B start", "C start"}),
              events);

    events.clear();
    // This passes the end at 2 s. The sequence reports its own completion after the last callback
    // on its timeline.
    Run(1);
    EXPECT_EQ((std::vector<std::string>{"B complete", "C complete", "end", "sequence complete"}),
              events);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, ADelayedTweenTakesItsDelayIntoTheTimeline) {
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::DOMoveX(transform, 1, 1).SetEase(Ease::Linear).SetDelay(0.5f));
    EXPECT_FLOAT_EQ(1.5f, s.Duration());
    Run(1);
    // After 1 s the delay has used 0.5 s, so the tween is half done.
    EXPECT_NEAR(0.5f, X(), 1e-3f);
}

TEST_F(Sequences, RestartLoopsRewindTheTweensAndReplayTheCallbacks) {
    int calls = 0;
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::DOMoveX(transform, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::DOMoveX(transform, 3, 0.5f).SetEase(Ease::Linear))
        .AppendCallback([&] { ++calls; });
    s.SetLoops(2);
    // A pass takes 1 s, so this is 0.25 s into the second one, halfway through the first move.
    // Without rewinding, x would start that pass from 3.
    Run(1.25f);
    EXPECT_NEAR(0.5f, X(), 1e-3f) << "the second pass starts again from 0";
    EXPECT_EQ(1, calls);
    Run(1);
    EXPECT_EQ(3, X());
    EXPECT_EQ(2, calls);
}

TEST_F(Sequences, YoyoLoopsPlayTheTimelineBackwards) {
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::DOMoveX(transform, 1, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::DOMoveY(transform, 1, 0.5f).SetEase(Ease::Linear));
    s.SetLoops(2, LoopType::Yoyo);
    // The second pass runs back from 1 s: at 1.25 s the timeline stands at 0.75, halfway through
    // the y move, and at 1.75 s at 0.25, halfway through the x move.
    Run(1.25f);
    EXPECT_EQ(1, X());
    EXPECT_NEAR(0.5f, transform.position().y, 1e-3f);
    Run(0.5f);
    EXPECT_NEAR(0.5f, X(), 1e-3f);
    EXPECT_EQ(0, transform.position().y);
    Run(0.5f);
    EXPECT_EQ(0, X());
    EXPECT_FALSE(s.IsActive());
}

TEST_F(Sequences, TheSequenceControlsItsTweens) {
    Tween a = Tweens::DOMoveX(transform, 1, 1).OnKill(Record("a killed"));
    Sequence s = Tweens::Sequence();
    s.Append(a);
    // The count covers the sequence but not the tween inside it.
    EXPECT_EQ(1, Tweens::TotalActiveTweens()) << "a nested tween runs inside its sequence";
    a.Kill();
    EXPECT_TRUE(log.Contains(LogChannel::Error,
                             "Tween.Kill: the tween is nested in a sequence; control the "
                             "sequence instead"));
    // The refused kill must have changed nothing, so the tween still moves.
    Run(0.5f);
    EXPECT_TRUE(a.IsActive());
    EXPECT_GT(X(), 0);
    s.Kill();
    EXPECT_FALSE(a.IsActive());
    EXPECT_EQ(std::vector<std::string>{"a killed"}, events);
}

TEST_F(Sequences, CompletingASequenceCompletesItsTweens) {
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::DOMoveX(transform, 4, 1).OnComplete(Record("x")))
        .Append(Tweens::DOMoveY(transform, 2, 1).OnComplete(Record("y")));
    s.OnComplete(Record("sequence"));
    Run(0.5f);
    // At 0.5 s the y tween has not begun, yet it must reach its end and report too, in timeline
    // order and before the sequence.
    s.Complete();
    EXPECT_EQ(Vector3(4, 2, 0), transform.position());
    EXPECT_EQ((std::vector<std::string>{"x", "y", "sequence"}), events);
}

TEST_F(Sequences, MisuseIsRefusedWithAClearMessage) {
    Tween started = Tweens::DOMoveX(transform, 1, 1);
    // Running a little is what starts the tween and makes it unfit for a sequence.
    Run(0.1f);
    Sequence s = Tweens::Sequence();
    s.Append(started);
    EXPECT_TRUE(log.Contains(LogChannel::Error, "Sequence.Append: the tween has already started"));

    Tween nested = Tweens::DOMoveY(transform, 1, 1);
    s.Append(nested);
    Sequence other = Tweens::Sequence();
    other.Join(nested);
    EXPECT_TRUE(
        log.Contains(LogChannel::Error, "Sequence.Join: the tween is already in a sequence"));

    // The same for the sequence: once it has run, its timeline is fixed and the duration stays at
    // 1.
    Run(0.1f);
    s.AppendInterval(1);
    EXPECT_TRUE(log.Contains(LogChannel::Error,
                             "Sequence.AppendInterval: the sequence has already started"));
    EXPECT_FLOAT_EQ(1, s.Duration());

    Sequence endless = Tweens::Sequence();
    // An endless tween would leave the timeline without an end, so it is accepted with a single
    // pass of 0.5 s.
    endless.Append(Tweens::DOMoveZ(transform, 1, 0.5f).SetLoops(-1));
    EXPECT_TRUE(
        log.Contains(LogChannel::Error, "Sequence.Append: a tween with endless loops plays once"));
    EXPECT_FLOAT_EQ(0.5f, endless.Duration());
}

TEST_F(Sequences, ATweenStartingFromAValueWaitsForItsTurn) {
    transform.SetLocalScale(Vector3::one());
    Sequence s = Tweens::Sequence();
    s.AppendInterval(0.5f).Append(
        Tweens::DOScale(transform, 1, 0.5f).SetEase(Ease::Linear).From(Vector3::zero()));
    EXPECT_EQ(Vector3::zero(), transform.localScale()) << "the start value applies at once";
    Run(0.25f);
    EXPECT_EQ(Vector3::zero(), transform.localScale());
    // Now at 0.75 s: the gap took 0.5 s and the tween is halfway from 0 to 1.
    Run(0.5f);
    EXPECT_NEAR(0.5f, transform.localScale().x, 1e-3f);
    Run(0.5f);
    EXPECT_EQ(Vector3::one(), transform.localScale());
}
