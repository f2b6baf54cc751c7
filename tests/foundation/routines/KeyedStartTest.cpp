/*
 * Checks how coroutines are registered under a string key, refused as duplicates, overridden,
 * stopped and reported when they end. A start registers the key at once, but the body first runs
 * in the next frame; a stop unregisters at once, but the callback waits until the routine's
 * current wait is over. Routines, callbacks and scheduler events write into one trace, so a single
 * comparison fixes their order across frames. Refused starts and unknown keys are read back from
 * the error log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/CoroutineWorker.h"
#include "foundation/routines/EnumeratorExtensions.h"
#include "foundation/routines/RoutineKind.h"
#include "tests/foundation/routines/SchedulerTest.h"

using Engine::Routine;
using KorvexCoroutine::CoroutineController;
using KorvexCoroutine::CoroutineWorker;
using KorvexCoroutine::KorCoroutine;
using SchedulerTest::Blinker;
using SchedulerTest::Scheduler;

namespace {

// The whole message for a second start without a key of Blinker's Blink, compared exactly, so a
// change to the wording or the line break has to be made here as well.
constexpr const char* kDuplicate =
    "[CoroutineController] : Coroutine ALREADY exists! Key: BlinkerBlink\nHint: You can override "
    "it or if you want multiple instances then give this coroutine a key!";

// Writes the scheduler's events into a trace while it lives.
class EventTrace {
public:
    // Create it before the first start, or that start's event is missed. The handlers capture this
    // object and are added to events that outlive it, so the destructor must remove both;
    // otherwise a later coroutine would call into a destroyed trace. The ids returned by Add are
    // kept for that purpose.
    explicit EventTrace(std::vector<std::string>& trace) : _trace(trace) {
        _started = CoroutineController::CoroutineStarted.Add(
            [this](KorCoroutine& h) { _trace.push_back("started " + h.Key); });
        _finished = CoroutineController::CoroutineFinished.Add([this](KorCoroutine& h, bool s) {
            _trace.push_back("finished " + h.Key + (s ? " stopped" : " ended"));
        });
    }
    ~EventTrace() {
        CoroutineController::CoroutineStarted.Remove(_started);
        CoroutineController::CoroutineFinished.Remove(_finished);
    }

private:
    std::vector<std::string>& _trace;
    uint64_t _started, _finished;
};

// The callback runs frames after this function has returned, so the name is captured by copy. The
// trace is captured by reference and must outlive the routine.
CoroutineController::OnFinished Note(std::vector<std::string>& trace, std::string name) {
    return [&trace, name](bool isStopped) {
        trace.push_back(name + " callback " + (isStopped ? "stopped" : "ended"));
    };
}

// A routine without a kind, as any plain coroutine function makes.
Routine Plain() {
    // The yield is what makes this function a coroutine.
    co_yield nullptr;
}

}  // namespace

// Both routines come from the same function and so get the same key. The refused one leaves
// nothing but the error: its body does not run and its callback is not called, not even as
// stopped. The first goes on undisturbed through both of its steps.
TEST_F(Scheduler, SecondKeylessStartOfOneRoutineFunctionIsRefused) {
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "a", 2), false, Note(trace, "a"));
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "b", 2), false, Note(trace, "b"));

    EXPECT_EQ(std::vector<std::string>{kDuplicate}, Errors());
    Frames(4);
    EXPECT_EQ((std::vector<std::string>{"a:0", "a:1", "a callback ended"}), trace);
}

TEST_F(Scheduler, OverrideStopsTheFirstWhoseCallbackHearsItWhenItsWaitEnds) {
    EventTrace events(trace);
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "a", 5), false, Note(trace, "a"));
    Frames(1);  // a:0, then a waits for the next frame
    // The first routine has four of its five steps left and none of them shows up, because the
    // stop is seen before its body can go on. Its late callback also brings no second "finished"
    // line, so it does not disturb the new registration under the shared key.
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "b", 1), true, Note(trace, "b"));
    Frames(3);

    EXPECT_EQ((std::vector<std::string>{
                  "started BlinkerBlink", "a:0",
                  // the override: a is unregistered at once, b registered
                  "finished BlinkerBlink stopped", "started BlinkerBlink",
                  // next frame: a's wait ends and it sees the stop; b takes its first step
                  "a callback stopped", "b:0",
                  // b ends by itself: its callback, then its unregistering
                  "b callback ended", "finished BlinkerBlink ended"}),
              trace);
    EXPECT_TRUE(Errors().empty());
}

// During the callback the routine already counts as not running while its key is still taken. Code
// that restarts a routine from its own callback therefore cannot rely on IsCoroutineRunning: it
// says no, and a plain start is refused all the same.
TEST_F(Scheduler, RoutineThatEndsItselfCallsBackBeforeItIsUnregistered) {
    EventTrace events(trace);
    CoroutineController::StartCoroutine(
        Blinker::Blink(&trace, "a", 1), false, [this](bool isStopped) {
            trace.push_back(
                std::string("callback ") + (isStopped ? "stopped" : "ended") + ", running " +
                (CoroutineController::IsCoroutineRunning("BlinkerBlink") ? "yes" : "no"));
            // Still registered: a new start under the key is refused.
            CoroutineController::StartCoroutine(Blinker::Blink(&trace, "again", 1));
        });
    Frames(3);

    EXPECT_EQ((std::vector<std::string>{"started BlinkerBlink", "a:0", "callback ended, running no",
                                        "finished BlinkerBlink ended"}),
              trace);
    EXPECT_EQ(std::vector<std::string>{kDuplicate}, Errors());
    // The key does go once the callback has returned, and the refused start has left no entry
    // behind.
    EXPECT_TRUE(CoroutineWorker::Instance().ActiveCoroutines.empty());
}

// Registration and first step are apart: right after the call the key counts as running although
// the body has done nothing yet.
TEST_F(Scheduler, RoutineStartsOneFrameAfterTheStartCall) {
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "a", 3), "key");
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("key"));
    Frames(1);
    EXPECT_EQ(std::vector<std::string>{"a:0"}, trace);
}

// The key is the class name followed directly by the function name, so Blink and Fade of one class
// run side by side without explicit keys.
TEST_F(Scheduler, GeneratedKeyIsTheClassAndTheFunctionName) {
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "blink", 3));
    CoroutineController::StartCoroutine(Blinker::Fade(&trace, "fade", 3));
    Frames(1);

    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ((std::vector<std::string>{"blink:0", "fade:0"}), trace);
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("BlinkerBlink"));
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("BlinkerFade"));
    // Any routine of the function names the same key.
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(Blinker::Fade(nullptr, "", 0)));
    // The routine passed in serves to name the key and is not the one that is running, so its
    // arguments can be null and empty.
    CoroutineController::StopCoroutine(Blinker::Fade(nullptr, "", 0));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("BlinkerFade"));
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("BlinkerBlink"));
}

// A lambda coroutine reads its captures from the lambda object, which is normally gone once the
// starting statement ends; Capturing has to keep it alive for as long as the routine runs.
TEST_F(Scheduler, ACapturingRoutineKeepsItsCapturesAndEndsInTheFrameItsBodyEnds) {
    std::string name = "held";
    Routine capturing = KorvexCoroutine::Capturing([this, name]() -> Routine {
        for (int i = 0; i < 2; ++i) {
            trace.push_back(name + ":" + std::to_string(i));
            co_yield nullptr;
        }
    });
    // Gives the wrapped routine the key "TestCapturing", as a lambda has no class and function
    // kind of its own.
    capturing.SetKind({"Test", "Capturing"});
    CoroutineController::StartCoroutine(std::move(capturing));
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "plain", 2));
    name = "changed";  // the routine reads its own copy
    // A plain routine of the same length runs alongside as a yardstick. Both take two steps and
    // end in the third frame; a wrapper that needed an extra frame to notice the end would differ
    // there.
    for (int frame = 0; frame < 3; ++frame) {
        Frames(1);
        EXPECT_EQ(CoroutineController::IsCoroutineRunning("BlinkerBlink"),
                  CoroutineController::IsCoroutineRunning("TestCapturing"))
            << "frame " << frame;
    }
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("TestCapturing"));
    EXPECT_EQ((std::vector<std::string>{"held:0", "plain:0", "held:1", "plain:1"}), trace);
}

TEST_F(Scheduler, RoutineWithoutAClassIsKeyedByTheEmptyString) {
    CoroutineController::StartCoroutine(Plain());
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning(""));
    EXPECT_EQ(std::vector<std::string>{""}, CoroutineWorker::Instance().ActiveCoroutines);
    // Having no kind does not exempt a routine from the duplicate check, so two such coroutines
    // cannot run together under their default key.
    CoroutineController::StartCoroutine(Plain());
    ASSERT_EQ(1u, Errors().size());
    // A find result of 0 means the message starts with this text; the hint that follows it is left
    // unchecked.
    EXPECT_EQ(0u, Errors()[0].find("[CoroutineController] : Coroutine ALREADY exists! Key: \n"));
}

TEST_F(Scheduler, StoppedRoutineIsUnregisteredAtOnceAndCallsBackWhenItsWaitEnds) {
    struct Case {
        const char* name;
        // A function pointer rather than a ready wait, so that the wait is created inside the
        // routine when its body first runs.
        Engine::Wait (*wait)();
        int framesUntilCallback;  // -1: never
    };
    const Case cases[] = {
        {"real-time wait", [] { return Engine::Wait::RealSeconds(0.1f); }, 5},
        {"condition that never holds", [] { return Engine::Wait::Until([] { return false; }); },
         -1},
    };
    for (const Case& c : cases) {
        // Each case has a world of its own, so a routine left waiting by one case is not stepped
        // in the next.
        Engine::World w;
        std::vector<std::string> calls;
        // The function is passed as a parameter and not captured: parameters are copied into the
        // coroutine's own frame, while a capture would stay in the lambda object.
        auto body = [](Engine::Wait (*wait)()) -> Routine {
            Engine::Wait pending = wait();
            co_yield std::move(pending);
        };
        CoroutineController::StartCoroutine(body(c.wait), "k", false, Note(calls, "k"));
        w.RunFrames(1, SchedulerTest::kFrame);  // the routine now waits

        // The stop takes effect on the key at once, but the routine is not woken early for it, so
        // the callback list is still empty here.
        CoroutineController::StopCoroutine("k");
        EXPECT_FALSE(CoroutineController::IsCoroutineRunning("k")) << c.name;
        EXPECT_TRUE(CoroutineWorker::Instance().ActiveCoroutines.empty()) << c.name;
        EXPECT_TRUE(calls.empty()) << c.name;

        int frames = 0;
        // The limit of 100 frames ends the loop for the condition that never holds; in that case
        // the callback is never expected, even though the routine was stopped.
        while (calls.empty() && frames < 100) {
            w.RunFrames(1, SchedulerTest::kFrame);
            ++frames;
        }
        if (c.framesUntilCallback < 0) {
            EXPECT_TRUE(calls.empty()) << c.name;
        } else {
            EXPECT_EQ(c.framesUntilCallback, frames) << c.name;
            EXPECT_EQ(std::vector<std::string>{"k callback stopped"}, calls) << c.name;
        }
    }
    EXPECT_TRUE(Errors().empty());
}

// An empty routine names no key and is ignored without a line in the log, whereas a key that is
// not registered is reported as an error.
TEST_F(Scheduler, StoppingAnUnknownKeyIsAnErrorAndAnEmptyRoutineIsNothing) {
    CoroutineController::StopCoroutine(Routine());
    EXPECT_TRUE(log.Lines().empty());
    CoroutineController::StopCoroutine("nope");
    EXPECT_EQ(
        std::vector<std::string>{"[CoroutineController] : Coroutine does NOT exist! Key: nope"},
        Errors());
}

// In C++ a string literal converts to bool more readily than to std::string, so a call with "mine"
// could silently pick an override flag. The second start would hide nothing: it uses the generated
// key, and both keys must be running.
TEST_F(Scheduler, LiteralKeyIsAKeyNotAnOverrideFlag) {
    KorvexCoroutine::EnumeratorExtensions::StartCoroutine(Blinker::Blink(&trace, "a", 2), "mine");
    KorvexCoroutine::EnumeratorExtensions::StartCoroutine(Blinker::Blink(&trace, "b", 2));
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("mine"));
    EXPECT_TRUE(CoroutineController::IsCoroutineRunning("BlinkerBlink"));
    // With an explicit key the routine argument may be empty, since the key alone decides what
    // stops.
    KorvexCoroutine::EnumeratorExtensions::StopCoroutine(Routine(), "mine");
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("mine"));
    KorvexCoroutine::EnumeratorExtensions::StopCoroutine(Blinker::Blink(nullptr, "", 0));
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("BlinkerBlink"));
    EXPECT_TRUE(Errors().empty());
}

// The first start creates the worker, which is the one object in the scene. After the load it must
// be the same instance and still hold the routine, whose first step had not yet run when the scene
// changed.
TEST_F(Scheduler, WorkerIsOneHiddenObjectKeptAcrossSceneLoads) {
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "a", 100));
    CoroutineWorker& worker = CoroutineWorker::Instance();
    EXPECT_EQ(CoroutineWorker::ObjectName, worker.gameObject().name());
    EXPECT_EQ(1u, scene().ObjectCount());

    scene().LoadEmptyScene();
    Frames(1);
    EXPECT_EQ(&worker, &CoroutineWorker::Instance());
    EXPECT_EQ(std::vector<std::string>{"a:0"}, trace);
}

// Destroying the worker drops its routines and their keys together. That is why the next start of
// the same function is accepted without an override, on a new worker whose list holds that one
// key.
TEST_F(Scheduler, DestroyedWorkerTakesItsRoutinesAndANewOneServesTheNextStart) {
    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "a", 100));
    Frames(1);
    scene().DestroyImmediate(CoroutineWorker::Instance().gameObject());
    Frames(2);
    EXPECT_EQ(std::vector<std::string>{"a:0"}, trace);
    EXPECT_FALSE(CoroutineController::IsCoroutineRunning("BlinkerBlink"));

    CoroutineController::StartCoroutine(Blinker::Blink(&trace, "b", 1));
    Frames(1);
    EXPECT_EQ((std::vector<std::string>{"a:0", "b:0"}), trace);
    EXPECT_EQ(std::vector<std::string>{"BlinkerBlink"},
              CoroutineWorker::Instance().ActiveCoroutines);
    EXPECT_TRUE(Errors().empty());
}
