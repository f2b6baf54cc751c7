/*
 * Checks when routines resume: within the start call, on an exact frame after each kind of wait,
 * and not again after a stop or the end of their owner. The coroutines write to logs, counters or
 * frame numbers that belong to the test, and the tests step a world and compare them. The last
 * test needs no world: it drives a small generator by hand to check how the compiler treats
 * temporaries in co_yield.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class Host : public Component {};

// Yields one instruction, then records the frame on which it resumed.
Routine WaitThenMark(Wait wait, int64_t& resumedFrame) {
    // Taken by value, the wait lives in the coroutine frame and outlasts the caller's temporary.
    // resumedFrame is a reference, so its target must still exist when the routine resumes.
    co_yield std::move(wait);
    resumedFrame = Time::frameCount();
}

Routine Child(std::vector<std::string>& log) {
    log.push_back("child:first");
    co_yield nullptr;
    log.push_back("child:second");
}

Routine Parent(std::vector<std::string>& log) {
    log.push_back("parent:first");
    // The child takes its first step at once, and the parent goes on in the same step in which the
    // child ends, so nesting costs no extra frame.
    co_yield Child(log);
    log.push_back("parent:after-child");
}

class Routines : public TestSupport::EngineTest {
protected:
    Host& host = scene().CreateGameObject("host").AddComponent<Host>();
};

}  // namespace

TEST_F(Routines, StartingPerformsTheFirstStepInsideTheCall) {
    std::vector<std::string> log;
    host.StartCoroutine(Parent(log));
    EXPECT_EQ((std::vector<std::string>{"parent:first", "child:first"}), log);
    world.Step(0.016f);
    EXPECT_EQ((std::vector<std::string>{"parent:first", "child:first", "child:second",
                                        "parent:after-child"}),
              log);
}

TEST_F(Routines, EachWaitResumesWhenItIsSatisfied) {
    struct Case {
        const char* name;
        std::function<Wait()> wait;
        float timeScale;
        int64_t expectedFrame;  // at 50 fps (0.02 s frames), started before frame 1
    };
    bool flag = false;
    // A wait ends on the first frame that reaches its time. 0.1 s at 0.02 s a frame takes 5
    // frames; at double speed each frame counts 0.04 s, so frame 2 stands at 0.08 and frame 3, at
    // 0.12, is the first past 0.1.
    const Case cases[] = {
        {"next frame", [] { return Wait::NextFrame(); }, 1, 1},
        {"zero seconds still lasts a frame", [] { return Wait::Seconds(0); }, 1, 1},
        {"game seconds", [] { return Wait::Seconds(0.1f); }, 1, 5},
        {"game seconds at double speed", [] { return Wait::Seconds(0.1f); }, 2, 3},
        {"real seconds ignore the time scale", [] { return Wait::RealSeconds(0.1f); }, 0, 5},
        {"condition", [&] { return Wait::Until([&] { return flag; }); }, 1, 4},
        {"end of frame", [] { return Wait::EndOfFrame(); }, 1, 1},
        {"fixed update", [] { return Wait::FixedUpdate(); }, 1, 1},
    };
    for (const auto& c : cases) {
        // The expected frames are absolute counts, so each case relies on a new world starting the
        // count again.
        World w;
        Time::SetTimeScale(c.timeScale);
        auto& h = w.scene().CreateGameObject("h").AddComponent<Host>();
        flag = false;
        int64_t resumed = -1;
        h.StartCoroutine(WaitThenMark(c.wait(), resumed));
        // The limit of 8 frames turns a wait that never ends into a failed comparison with -1
        // instead of a hang.
        for (int frame = 1; frame <= 8 && resumed < 0; ++frame) {
            // Set before the step, so the condition already holds when frame 4 checks it.
            if (frame == 4) flag = true;
            w.Step(0.02f);
        }
        EXPECT_EQ(c.expectedFrame, resumed) << c.name;
    }
}

TEST_F(Routines, GameTimeWaitIsFrozenAtTimeScaleZero) {
    int64_t game = -1, real = -1;
    host.StartCoroutine(WaitThenMark(Wait::Seconds(0.5f), game));
    host.StartCoroutine(WaitThenMark(Wait::RealSeconds(0.5f), real));
    Time::SetTimeScale(0);
    world.RunFor(2.0f);
    EXPECT_EQ(-1, game);
    // 0.5 s at 60 frames per second is frame 30. The whole run of 2 s is 120 frames, which is why
    // the game wait must resume after frame 120.
    EXPECT_EQ(30, real);
    Time::SetTimeScale(1);
    world.RunFor(0.51f);
    EXPECT_GT(game, 120);
}

TEST_F(Routines, StoppingFromInsideTheRoutineIsSafe) {
    int steps = 0;
    RoutineHandle self;
    // A coroutine lambda reads its captures through the closure, not from its own frame, so the
    // closure is kept in a local that outlives the routine.
    auto body = [&]() -> Routine {
        ++steps;
        co_yield nullptr;
        ++steps;
        // self is assigned after StartCoroutine returns, so it can be used here but not before the
        // first yield. The stop lets the code run on to the next co_yield and no further, which
        // leaves steps at 2.
        host.StopCoroutine(self);
        co_yield nullptr;
        ++steps;
    };
    self = host.StartCoroutine(body());
    EXPECT_TRUE(world.routines().IsRunning(self));
    world.RunFrames(3);
    EXPECT_EQ(2, steps);
    EXPECT_FALSE(world.routines().IsRunning(self));
}

TEST_F(Routines, DestroyingTheOwnerStopsItsRoutines) {
    int64_t resumed = -1;
    host.StartCoroutine(WaitThenMark(Wait::Seconds(0.1f), resumed));
    scene().Destroy(host.gameObject());
    world.RunFor(0.5f);
    EXPECT_EQ(-1, resumed);
    EXPECT_EQ(0u, world.routines().RunningCount());
}

TEST_F(Routines, ManualSteppingExposesTheCurrentInstruction) {
    auto body = []() -> Routine {
        co_yield Wait::Seconds(2);
        co_yield Wait::RealSeconds(3);
    };
    // No runner is involved, so no time passes: MoveNext goes straight to the next instruction and
    // returns false once the body has ended.
    Routine r = body();
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(Wait::Kind::Seconds, r.Current().kind());
    EXPECT_FLOAT_EQ(2, r.Current().seconds());
    ASSERT_TRUE(r.MoveNext());
    EXPECT_EQ(Wait::Kind::RealSeconds, r.Current().kind());
    EXPECT_FALSE(r.MoveNext());
    EXPECT_TRUE(r.Done());
    // A routine that holds no coroutine counts as finished.
    EXPECT_FALSE(Routine().MoveNext());
}

namespace {

// g++ 12 destroys a brace-initialised aggregate temporary in a co_yield operand twice;
// types that travel through co_yield get a user-written constructor, and are yielded
// directly (a conditional expression of two temporaries still trips the bug). This keeps
// the pattern in use under test, so a regression shows as a double free.
struct Counted {
    // Constructors and copies add one and the destructor takes one away, so a temporary destroyed
    // twice would leave the count below zero.
    static inline int alive = 0;
    std::string payload;
    explicit Counted(std::string p) : payload(std::move(p)) { ++alive; }
    Counted(const Counted& o) : payload(o.payload) { ++alive; }
    ~Counted() { --alive; }
};

struct Generator {
    struct promise_type {
        std::optional<Counted> value;
        Generator get_return_object() {
            return {Engine::Coroutines::coroutine_handle<promise_type>::from_promise(*this)};
        }
        Engine::Coroutines::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame and its promise readable. Generator has no
        // destructor, so its user must call handle.destroy() exactly once.
        Engine::Coroutines::suspend_always final_suspend() noexcept { return {}; }
        Engine::Coroutines::suspend_always yield_value(const Counted& c) {
            value.emplace(c);
            return {};
        }
        void return_void() {}
        void unhandled_exception() { throw; }
    };
    Engine::Coroutines::coroutine_handle<promise_type> handle;
};

Generator YieldTemporaries() {
    co_yield Counted{"a long enough string to live on the heap"};
    Counted named("x");
    co_yield named;
}

}  // namespace

TEST(CoroutineCanary, TemporariesInCoYieldAreDestroyedOnce) {
    {
        Generator g = YieldTemporaries();
        g.handle.resume();
        EXPECT_EQ("a long enough string to live on the heap", g.handle.promise().value->payload);
        // The first temporary lives in the frame until this resume ends its expression; then the
        // second yield replaces the stored copy.
        g.handle.resume();
        EXPECT_EQ("x", g.handle.promise().value->payload);
        // Destroying the suspended frame also destroys named and the copy in the promise, which
        // brings the count back to zero.
        g.handle.destroy();
    }
    EXPECT_EQ(0, Counted::alive);
}
