/*
 * Tests the delayed actions of CoroutineController and the waits of registered routines by
 * counting frames of a simulated world. An action is started, with or without a key, the world is
 * stepped at a fixed frame length, and the frame on which the action ran is compared with a
 * calculated one. Keys add a second theme: what happens to the earlier delay and its action when a
 * key is used again. Time settings are global, so the tests that need a certain time scale set it
 * themselves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "foundation/routines/ActionExtensions.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/CoroutineWorker.h"
#include "tests/foundation/routines/SchedulerTest.h"

using Engine::Routine;
using Engine::Wait;
using KorvexCoroutine::CoroutineController;
using SchedulerTest::kFrame;
using SchedulerTest::Scheduler;

namespace {

// Runs frames until `done` holds; the frame number, or -1 after `limit` frames.
int FrameWhen(Engine::World& w, const std::function<bool()>& done, int limit = 400) {
    for (int frame = 1; frame <= limit; ++frame) {
        w.Step(kFrame);
        // Asked after the step, so 1 means that the condition came true during the first frame.
        if (done()) return frame;
    }
    return -1;
}

}  // namespace

TEST_F(Scheduler, DelayedActionsRunOnTheirFrame) {
    // 50 frames a second; a keyless delay starts waiting inside the call, a keyed one on the
    // next frame, when its wrapper takes the first step.
    struct Case {
        const char* name;
        std::function<void(std::function<void()>)> start;
        int frame;
    };
    const std::optional<std::string> key = "delay";
    // At 50 frames a second, 2 seconds are 100 frames, the 0.1 second physics interval is 5, and a
    // condition that already holds takes 1. Each keyed row expects one frame more. In the longer
    // calls the fourth argument is the override flag, and false as the fifth chooses game time
    // over real time.
    const Case cases[] = {
        {"given time, no key",
         [](auto action) { CoroutineController::DoAfterGivenTime(2, action); }, 100},
        {"given time, key",
         [&](auto action) { CoroutineController::DoAfterGivenTime(2, action, key); }, 101},
        {"given game time, no key",
         [](auto action) {
             CoroutineController::DoAfterGivenTime(2, action, std::nullopt, false, false);
         },
         100},
        {"given game time, key",
         [&](auto action) { CoroutineController::DoAfterGivenTime(2, action, key, false, false); },
         101},
        {"action first form",
         [](auto action) { KorvexCoroutine::ActionExtensions::DoAfterGivenTime(action, 2); }, 100},
        {"physics step interval, no key",
         [](auto action) {
             Engine::Time::SetFixedDeltaTime(0.1f);
             CoroutineController::DoAfterFixedUpdate(action);
         },
         5},
        {"physics step interval, key",
         [&](auto action) {
             Engine::Time::SetFixedDeltaTime(0.1f);
             CoroutineController::DoAfterFixedUpdate(action, key);
         },
         6},
        {"condition that holds, no key",
         [](auto action) { CoroutineController::DoAfterCondition([] { return true; }, action); },
         1},
        {"condition that holds, key",
         [&](auto action) {
             CoroutineController::DoAfterCondition([] { return true; }, action, key);
         },
         2},
    };
    for (const Case& c : cases) {
        // Made before the delay is started, so that frame 1 is the first step after the call.
        Engine::World w;
        int runs = 0;
        c.start([&] { ++runs; });
        EXPECT_EQ(c.frame, FrameWhen(w, [&] { return runs > 0; })) << c.name;
        // Runs twice the longest delay again, so an action that repeated would be counted a second
        // time.
        w.RunFrames(200, kFrame);
        EXPECT_EQ(1, runs) << c.name;
        EXPECT_FALSE(CoroutineController::IsCoroutineRunning("delay")) << c.name;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Scheduler, GameTimeDelayWaitsForTheTimeScaleWhileRealTimeRuns) {
    std::vector<std::string> ran;
    // Stops game time while real time goes on. The game delay, started first, must therefore
    // finish last.
    Engine::Time::SetTimeScale(0);
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran.push_back("game"); }, std::nullopt, false, false);
    CoroutineController::DoAfterGivenTime(1, [&] { ran.push_back("real"); });
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran.push_back("real keyed"); }, "k");
    // 200 frames are 4 real seconds, well past both real-time delays, yet the game delay has not
    // advanced at all.
    Frames(200);
    EXPECT_EQ((std::vector<std::string>{"real", "real keyed"}), ran);

    Engine::Time::SetTimeScale(1);
    // 49 frames make 0.98 seconds of game time, just short of the delay; the single frame after
    // them completes the second.
    Frames(49);
    EXPECT_EQ(2u, ran.size());
    Frames(1);
    EXPECT_EQ((std::vector<std::string>{"real", "real keyed", "game"}), ran);
}

TEST_F(Scheduler, OverriddenDelayNeverRunsItsAction) {
    std::vector<std::string> ran;
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran.push_back("first"); }, "k", true);
    // Half of the first delay has passed, so the override meets a routine that is still waiting
    // and not one that has finished.
    Frames(25);
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran.push_back("second"); }, "k", true);
    // Long enough for the first action to have run too, had the override not stopped it.
    Frames(200);
    EXPECT_EQ(std::vector<std::string>{"second"}, ran);

    // Without override the second is refused and the first runs.
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran.push_back("third"); }, "k");
    CoroutineController::DoAfterGivenTime(
        1, [&] { ran.push_back("fourth"); }, "k");
    Frames(200);
    EXPECT_EQ((std::vector<std::string>{"second", "third"}), ran);
    // The one error is the refusal of "fourth"; the two overriding starts above logged none.
    EXPECT_EQ(1u, Errors().size());
}

TEST_F(Scheduler, ConditionUnderAKeyInUseTakesTheKeyOver) {
    bool firstHolds = false, secondHolds = false;
    std::vector<std::string> ran, finished;
    // Records each key whose end is announced, to tell an orderly end from the one that finds its
    // key taken over.
    auto token = CoroutineController::CoroutineFinished.Add(
        [&](KorvexCoroutine::KorCoroutine& h, bool) { finished.push_back(h.Key); });
    CoroutineController::DoAfterCondition([&] { return firstHolds; },
                                          [&] { ran.push_back("first"); }, "k");
    CoroutineController::DoAfterCondition([&] { return secondHolds; },
                                          [&] { ran.push_back("second"); }, "k");
    Frames(2);

    // The first ends unregistered: its end must not unregister the second.
    firstHolds = true;
    // The first still runs its action although the second now holds the key. Its end then logs
    // that the coroutine does not exist and announces nothing, and k stays registered for the
    // second.
    Frames(2);
    EXPECT_EQ(std::vector<std::string>{"first"}, ran);
    EXPECT_EQ(std::vector<std::string>{"[CoroutineController] : Coroutine does NOT exist! Key: k"},
              Errors());
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("k"));
    EXPECT_TRUE(finished.empty());

    secondHolds = true;
    // The second owns the key, so its end is announced once and frees k.
    Frames(2);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), ran);
    EXPECT_EQ(std::vector<std::string>{"k"}, finished);
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("k"));
    // The handler refers to a local vector and the event outlives this test, so it has to be
    // removed before returning.
    CoroutineController::CoroutineFinished.Remove(token);
}

TEST_F(Scheduler, AbsentActionIsNothingToDo) {
    CoroutineController::DoAfterGivenTime(0.1f, nullptr);
    CoroutineController::DoAfterGivenTime(0.1f, nullptr, "k");
    CoroutineController::DoAfterCondition([] { return true; }, nullptr);
    // 20 frames exceed the 0.1 second delay (5 frames, or 6 with a key), so the moment at which
    // the action would have run is covered.
    Frames(20);
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("k"));
    // Looks at all captured lines and not just errors, so a warning about the absent action would
    // fail too.
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Scheduler, RegisteredRoutineWaitsAsItWouldOnTheEngine) {
    // Registered at frame 0, the routine takes its first step in frame 1 and yields the wait;
    // the frame is the one on which it resumes.
    struct Case {
        const char* name;
        std::function<Wait(bool& flag)> wait;
        float timeScale;
        int frame;
    };
    // The first step is in frame 1 and 0.1 seconds are 5 frames, giving frame 6. At half speed a
    // frame adds 0.01 game seconds, so 10 frames are needed and the result is 11. End of frame
    // resumes within frame 1 itself.
    const Case cases[] = {
        {"next frame", [](bool&) { return Wait::NextFrame(); }, 1, 2},
        {"game seconds", [](bool&) { return Wait::Seconds(0.1f); }, 1, 6},
        {"game seconds at half speed", [](bool&) { return Wait::Seconds(0.1f); }, 0.5f, 11},
        {"real seconds at time scale 0", [](bool&) { return Wait::RealSeconds(0.1f); }, 0, 6},
        {"condition set before frame 4",
         [](bool& flag) { return Wait::Until([&flag] { return flag; }); }, 1, 4},
        {"end of frame", [](bool&) { return Wait::EndOfFrame(); }, 1, 1},
        {"fixed update", [](bool&) { return Wait::FixedUpdate(); }, 1, 2},
    };
    for (const Case& c : cases) {
        Engine::World w;
        Engine::Time::SetTimeScale(c.timeScale);
        bool flag = false;
        int resumed = -1;
        // Takes what it needs as parameters, since these are kept in the coroutine's own frame.
        // Captures would stay in the lambda object, which the coroutine does not keep alive.
        auto body = [](Wait wait, int* resumed) -> Routine {
            co_yield std::move(wait);
            *resumed = static_cast<int>(Engine::Time::frameCount());
        };
        CoroutineController::StartCoroutine(body(c.wait(flag), &resumed), "k");
        // resumed stays -1 until the routine continues; the limit of 20 ends the loop if it never
        // does.
        for (int frame = 1; frame <= 20 && resumed < 0; ++frame) {
            // Set before the step, so the condition can already hold when frame 4 checks it.
            if (frame == 4) flag = true;
            w.Step(kFrame);
        }
        EXPECT_EQ(c.frame, resumed) << c.name;
    }
}

TEST_F(Scheduler, RegisteredRoutineWaitsForANestedRoutine) {
    auto child = [](std::vector<std::string>* trace) -> Routine {
        trace->push_back("child first");
        co_yield Wait::Seconds(0.1f);
        trace->push_back("child second");
    };
    auto parent = [](std::vector<std::string>* trace, Routine nested) -> Routine {
        trace->push_back("parent first");
        co_yield std::move(nested);
        trace->push_back("parent after child at frame " +
                         std::to_string(Engine::Time::frameCount()));
    };
    bool finished = false;
    // The child is created here but has not run; it takes its first step only when the parent
    // yields it.
    CoroutineController::StartCoroutine(parent(&trace, child(&trace)), "k", false,
                                        [&](bool) { finished = true; });
    // One frame covers both first steps: the child starts in the same frame in which the parent
    // yields it.
    Frames(1);
    EXPECT_EQ((std::vector<std::string>{"parent first", "child first"}), trace);
    // The child waits 5 frames from frame 1 and ends in frame 6, and the parent goes on in that
    // same frame without losing another.
    Frames(10);
    EXPECT_EQ((std::vector<std::string>{"parent first", "child first", "child second",
                                        "parent after child at frame 6"}),
              trace);
    EXPECT_TRUE(finished);
}
