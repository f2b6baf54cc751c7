/*
 * Checks how tweens behave toward the thing they animate and toward callbacks that change the set
 * of live tweens in the middle of an update. Tests start tweens on the fixture's transform or on a
 * small coloured component, advance the world by simulated seconds, then compare values,
 * live-tween counts and the names that callbacks pushed into the shared `events` list. By-target
 * calls find a tween through the pointer it was given as target, so a generic tween has to be
 * given one. The order of names in `events` matters as much as their presence, and loops over
 * cases clear the list before reusing it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "tests/engine/tween/TweenTest.h"

using namespace Engine;
using TweenTests::TweenTest;

namespace {

class Targets : public TweenTest {};

// A component with a colour, the way an image is tweened: through a getter and a setter,
// targeting the component.
class Tinted : public Component {
public:
    Color color = Color::white();
};

// Both lambdas hold a reference to the component, so it has to stay alive for as long as the tween
// reads or writes it. `SetTarget` is what lets `Tweens::Kill(&image)` and object destruction find
// the tween; the getter and setter alone tell the engine nothing about the component.
Tween Fade(Tinted& tinted, float alpha, float duration) {
    return Tweens::ToAlpha([&tinted] { return tinted.color; },
                           [&tinted](Color c) { tinted.color = c; }, alpha, duration)
        .SetTarget(&tinted);
}

}  // namespace

TEST_F(Targets, KillByTargetWithOrWithoutCompletion) {
    struct Case {
        bool complete;
        Vector3 position;
        Vector3 scale;
        std::vector<std::string> events;
    };
    // Half a second into one-second linear tweens, X has gone from 0 to 0.5 and the scale from 1
    // to 1.5. A plain kill leaves them there; a completing kill first jumps to 1 and 2.
    const Case cases[] = {
        {false, {0.5f, 0, 0}, {1.5f, 1.5f, 1.5f}, {"move killed", "scale killed"}},
        {true,
         {1, 0, 0},
         {2, 2, 2},
         {"move complete", "move killed", "scale complete", "scale killed"}},
    };
    for (const Case& c : cases) {
        transform.SetPosition(Vector3::zero());
        transform.SetLocalScale(Vector3::one());
        events.clear();
        Transform& bystander = scene().CreateGameObject("Bystander").transform();
        Tweens::DOMoveX(transform, 1, 1)
            .SetEase(Ease::Linear)
            .OnComplete(Record("move complete"))
            .OnKill(Record("move killed"));
        Tweens::DOScale(transform, 2, 1)
            .SetEase(Ease::Linear)
            .OnComplete(Record("scale complete"))
            .OnKill(Record("scale killed"));
        Tween other = Tweens::DOMoveX(bystander, 1, 1);
        Run(0.5f);
        EXPECT_TRUE(Tweens::IsTweening(&transform));
        // The count is 2 because the move and the scale share the transform as target; the
        // bystander's move has another one.
        EXPECT_EQ(2, Tweens::Kill(&transform, c.complete));
        EXPECT_FALSE(Tweens::IsTweening(&transform));
        EXPECT_NEAR(c.position.x, transform.position().x, 1e-3f);
        EXPECT_NEAR(c.scale.x, transform.localScale().x, 1e-3f);
        // Tweens are finished one after the other in creation order, with complete before kill for
        // each, not all completions first.
        EXPECT_EQ(c.events, events);
        EXPECT_TRUE(other.IsPlaying()) << "other targets keep their tweens";
        // Ends the bystander's tween so that it does not run on into the next case.
        other.Kill();
    }
}

TEST_F(Targets, GenericTweensTargetWhatTheyAreGiven) {
    auto& image = object.AddComponent<Tinted>();
    // Alpha starts at 1, so a linear fade to 0 over one second stands at 0.5 after half of it.
    // `SetUpdate(true)` puts the tween on unscaled time, which makes no difference at normal
    // speed.
    Fade(image, 0, 1).SetEase(Ease::Linear).SetUpdate(true);
    Run(0.5f);
    EXPECT_NEAR(0.5f, image.color.a, 1e-3f);
    // The lookup uses the component's address, not the transform's. Completing also kills the
    // tween, so the later `Kill` on the same target finds nothing and returns 0.
    EXPECT_EQ(1, Tweens::Complete(&image));
    EXPECT_EQ(0, image.color.a);
    EXPECT_FALSE(Tweens::IsTweening(&image));
    EXPECT_EQ(0, Tweens::Kill(&image));
}

TEST_F(Targets, PauseAndPlayByTarget) {
    Tweens::DOMoveX(transform, 10, 1).SetEase(Ease::Linear);
    Run(0.5f);
    // X is 5 when paused and the next half second adds nothing. A further 0.25 s after `Play` adds
    // 2.5, giving 7.5, so the paused time is not caught up.
    EXPECT_EQ(1, Tweens::Pause(&transform));
    Run(0.5f);
    EXPECT_NEAR(5, X(), 1e-3f);
    EXPECT_EQ(1, Tweens::Play(&transform));
    Run(0.25f);
    EXPECT_NEAR(7.5f, X(), 1e-3f);
}

TEST_F(Targets, ADestroyedTargetsTweensDieWithoutCallbacks) {
    auto& image = object.AddComponent<Tinted>();
    Fade(image, 0, 1).OnUpdate(Record("fade update")).OnKill(Record("fade killed"));
    Tweens::DOMoveX(transform, 5, 1)
        .OnUpdate(Record("move update"))
        .OnComplete(Record("move complete"))
        .OnKill(Record("move killed"));
    Sequence s = Tweens::Sequence();
    // The sequence is tied to the object by `SetLink`, since it animates nothing itself. The scale
    // inside it belongs to the sequence and is not counted on its own, hence three active tweens:
    // fade, move and sequence.
    s.Append(Tweens::DOScale(transform, 2, 1)).SetLink(&object).OnKill(Record("sequence killed"));
    Run(0.1f);
    EXPECT_EQ(3, Tweens::TotalActiveTweens());
    Destroy(object);
    world.Step(1.0f / 60);  // the object goes at the end of this frame
    // Drops the update events recorded while the object was still alive, so whatever appears from
    // here on comes from after its destruction.
    events.clear();
    // Longer than the one-second durations, so a tween that survived would have had time to reach
    // its end and record something.
    Run(1.5f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0, Tweens::TotalActiveTweens());
}

// Whatever state a tween is in when its target's object goes, the next tween update kills
// it: the live-tween count does not grow with tweens left paused or kept at their end.
TEST_F(Targets, ATweenOfADestroyedObjectDiesWhateverItsState) {
    const struct {
        const char* name;
        // Applied after the tween has run for 0.1 s, to bring it into the state under test.
        std::function<void(Tween&)> put;
        float timeScale;
    } cases[] = {
        {"playing", [](Tween&) {}, 1},
        {"paused", [](Tween& t) { t.Pause(); }, 1},
        {"complete and kept", [](Tween& t) { t.SetAutoKill(false).Complete(); }, 1},
        {"delayed", [](Tween& t) { t.SetDelay(5); }, 1},
        {"on frozen time", [](Tween&) {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& doomed = scene().CreateGameObject("Doomed");
        Tween t = Tweens::DOMoveX(doomed.transform(), 1, 1).OnKill(Record("killed"));
        events.clear();
        Run(0.1f);
        c.put(t);
        Time::SetTimeScale(c.timeScale);
        Run(0.1f);
        EXPECT_TRUE(t.IsActive());
        Destroy(doomed);
        // `Destroy` takes effect at the end of a frame, so several frames are run: one for the
        // object to go and a later one for the tween update to notice. In the frozen case this
        // also shows that the cleanup does not wait for scaled time to advance.
        Run(0.1f);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(0, Tweens::TotalActiveTweens());
        EXPECT_TRUE(events.empty()) << "a tween whose target is gone dies without callbacks";
        // Put back after the frozen case, because the time scale is static state and not part of
        // the tween.
        Time::SetTimeScale(1);
    }
}

// `Join` places the second move alongside the first, so both span the sequence's 0.5 s. When the
// doomed object goes at 0.1 s only its own move is lost: the sequence is not linked to that
// object, so the other move reaches 1 and the completion callback still runs.
TEST_F(Targets, ASequenceOutlivesATweenOfADestroyedObject) {
    GameObject& doomed = scene().CreateGameObject("Doomed");
    Sequence s = Tweens::Sequence();
    s.Append(Tweens::DOMoveX(doomed.transform(), 1, 0.5f))
        .Join(Tweens::DOMoveX(transform, 1, 0.5f).SetEase(Ease::Linear))
        .OnComplete(Record("complete"));
    Run(0.1f);
    scene().DestroyImmediate(doomed);
    Run(0.5f);
    EXPECT_EQ(1, X());
    EXPECT_EQ(std::vector<std::string>{"complete"}, events);
}

TEST_F(Targets, CallbacksMayCreateAndKillTweensDuringTheUpdate) {
    Transform& other = scene().CreateGameObject("Other").transform();
    Tween victim = Tweens::DOMoveX(other, 10, 1).SetEase(Ease::Linear);
    // Declared before it is assigned so that the update callback can capture the handle by
    // reference; by the time the callback runs, the handle refers to the tween.
    Tween self;
    int selfUpdates = 0;
    self = Tweens::DOMoveY(transform, 1, 1)
               .OnUpdate([&] {
                   ++selfUpdates;
                   self.Kill();
               })
               .OnKill(Record("self killed"));
    // Finishes within the first `Run`, and its callback both kills a tween that was created
    // earlier and adds a new one while the update is still going on.
    Tween chain = Tweens::DOMoveZ(transform, 1, 0.1f).OnComplete([&] {
        events.push_back("chain complete");
        victim.Kill();
        Tweens::DOScale(transform, 3, 0.1f)
            .SetEase(Ease::Linear)
            .OnComplete(Record("next complete"));
    });
    Run(0.1f);
    EXPECT_EQ(1, selfUpdates);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(victim.IsActive());
    // The victim had already moved by the time it was killed, so the test remembers where it
    // stopped instead of expecting a fixed number.
    const float stoppedAt = other.position().x;
    EXPECT_EQ(1, Tweens::TotalActiveTweens()) << "only the tween made by the callback";
    Run(0.2f);
    EXPECT_EQ(stoppedAt, other.position().x);
    EXPECT_EQ(Vector3(3, 3, 3), transform.localScale());
    EXPECT_EQ((std::vector<std::string>{"self killed", "chain complete", "next complete"}), events);
}

TEST_F(Targets, ACallbackMayCompleteOrRestartItsOwnTween) {
    Tween t;
    int completes = 0;
    t = Tweens::DOMoveX(transform, 10, 1)
            .SetEase(Ease::Linear)
            .OnUpdate([&] {
                // At 10 units per second this first holds just after half a second. Completing
                // from inside the update jumps to 10, and the completion callback must run once,
                // not again when the update resumes.
                if (X() > 5) t.Complete();
            })
            .OnComplete([&] { ++completes; });
    Run(1);
    EXPECT_EQ(10, X());
    EXPECT_EQ(1, completes);

    int restarts = 0;
    Tween r;
    r = Tweens::DOMoveY(transform, 1, 0.5f).SetAutoKill(false).OnComplete([&] {
        // Completions one and two restart the tween and the third lets it rest, so three runs of
        // 0.5 s fit in the 2 s below. Auto-kill is off so that the handle can still report
        // completion afterwards.
        if (++restarts < 3) r.Restart();
    });
    Run(2);
    EXPECT_EQ(3, restarts);
    EXPECT_TRUE(r.IsComplete());
}

TEST_F(Targets, KillAllFromACallbackStopsEverything) {
    // The first tween's update kills the whole set, including itself and `later`, while the update
    // is still walking through them.
    Tweens::DOMoveX(transform, 1, 1).OnUpdate([] { Tweens::KillAll(); });
    Tween later = Tweens::DOMoveY(transform, 1, 1);
    Run(0.5f);
    EXPECT_FALSE(later.IsActive());
    EXPECT_EQ(0, Tweens::TotalActiveTweens());
}

// A callback that throws is logged on the exception channel; its tween goes on as if it had
// returned, and so do the other tweens.
TEST_F(Targets, AThrowingCallbackIsLoggedAndTheTweensGoOn) {
    auto boom = [] { throw std::runtime_error("callback failed"); };
    const struct {
        const char* name;
        std::function<void(Tween&)> attach;
    } cases[] = {
        {"OnStart", [&](Tween& t) { t.OnStart(boom); }},
        {"OnUpdate", [&](Tween& t) { t.OnUpdate(boom); }},
        {"OnStepComplete", [&](Tween& t) { t.OnStepComplete(boom); }},
        {"OnKill", [&](Tween& t) { t.OnKill(boom); }},
        {"OnWaypointChange", [&](Tween&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        events.clear();
        transform.SetPosition(Vector3::zero());
        Transform& other = scene().CreateGameObject("Other").transform();
        Tween t = Tweens::DOPath(transform, {{0.5f, 0, 0}, {1, 0, 0}}, 0.5f);
        // Converted to a string because comparing two `const char*` values would compare
        // addresses, not text.
        if (std::string(c.name) == "OnWaypointChange") t.OnWaypointChange([&](int) { boom(); });
        c.attach(t);
        t.OnComplete(Record("complete"));
        Tweens::DOMoveX(other, 1, 0.5f).OnComplete(Record("other complete"));
        Sequence s = Tweens::Sequence();
        // The sequence has a throwing callback at 0.05 s in every case, yet has to reach its end
        // at 0.1 s. That puts it first in the expected events; the path and the other move both
        // end at 0.5 s and follow in creation order.
        s.AppendInterval(0.1f).InsertCallback(0.05f, boom).OnComplete(Record("sequence complete"));
        EXPECT_NO_THROW(Run(0.6f));
        EXPECT_NEAR(1, X(), 1e-4f);
        EXPECT_EQ((std::vector<std::string>{"sequence complete", "complete", "other complete"}),
                  events);
        EXPECT_TRUE(log.Contains(LogChannel::Exception, "callback failed"));
        EXPECT_EQ(0, Tweens::TotalActiveTweens());
    }
}
