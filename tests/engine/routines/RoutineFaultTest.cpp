/*
 * Checks that a routine's failure stays contained: a throwing step is logged and costs just its
 * own routine, and a start on an inactive object runs none of the body. The small coroutines throw
 * from different places or leave a trace through a reference to a local of the test. The tests
 * start them, run frames, and compare the log, the handles and the counts of running routines.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class Host : public Component {};

// Sets a flag when the routine's frame is freed.
struct FreedFlag {
    explicit FreedFlag(bool& f) : freed(f) {}
    ~FreedFlag() { freed = true; }
    bool& freed;
};

Routine ThrowsAtOnce() {
    throw std::runtime_error("boom");
    // Unreachable, but it makes the function a coroutine. Without it the exception would leave the
    // plain call that builds the routine, not its first step.
    co_return;
}

Routine ThrowsOnSecondStep() {
    co_yield nullptr;
    throw std::runtime_error("boom");
}

Routine ParentOfThrower(bool& parentResumed) {
    // The nested throw ends the parent too, so the line after this yield must not run.
    co_yield ThrowsOnSecondStep();
    parentResumed = true;
}

Routine WaitsOnThrowingCondition() {
    // The exception comes from evaluating the predicate, not from a statement in the routine's own
    // body.
    co_yield Wait::Until([]() -> bool { throw std::runtime_error("boom"); });
}

Routine Ticks(int& ticks) {
    for (;;) {
        // Starting runs up to this yield without counting, so three frames give exactly three
        // ticks.
        co_yield nullptr;
        ++ticks;
    }
}

Routine EndsAfterOneFrame(bool& freed) {
    FreedFlag flag(freed);
    co_yield nullptr;
}

Routine Marks(bool& ran) {
    ran = true;
    co_yield nullptr;
}

class RoutineFaults : public TestSupport::EngineTest {
protected:
    Host& host = scene().CreateGameObject("host").AddComponent<Host>();
};

}  // namespace

// Wherever the exception comes from, it is logged, it ends only its own routine, and the
// runner goes on: later routines still resume and a routine that ends is still freed.
TEST_F(RoutineFaults, AThrowingStepIsLoggedAndEndsOnlyItsRoutine) {
    bool parentResumed = false;
    const struct {
        const char* name;
        std::function<Routine()> make;
    } cases[] = {
        {"first step", [] { return ThrowsAtOnce(); }},
        {"later step", [] { return ThrowsOnSecondStep(); }},
        {"nested routine", [&] { return ParentOfThrower(parentResumed); }},
        {"wait condition", [] { return WaitsOnThrowingCondition(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A world per case starts the running count at zero, whatever the case before left behind.
        World w;
        LogCapture captured;
        auto& h = w.scene().CreateGameObject("h").AddComponent<Host>();
        RoutineHandle thrower;
        // Starting performs the first step, so the "first step" case throws inside this very call.
        EXPECT_NO_THROW(thrower = h.StartCoroutine(c.make()));
        int ticks = 0;
        bool freed = false;
        h.StartCoroutine(Ticks(ticks));
        h.StartCoroutine(EndsAfterOneFrame(freed));
        EXPECT_NO_THROW(w.RunFrames(3));
        auto exceptions = captured.Texts(LogChannel::Exception);
        ASSERT_EQ(1u, exceptions.size());
        EXPECT_NE(std::string::npos, exceptions[0].find("boom"));
        EXPECT_FALSE(w.routines().IsRunning(thrower));
        EXPECT_EQ(3, ticks);
        EXPECT_TRUE(freed);
        // Of the three routines started, one has thrown and one has ended; the endless Ticks is
        // left.
        EXPECT_EQ(1u, w.routines().RunningCount());
        EXPECT_EQ(1, w.routines().OwnedCount(&h));
    }
    EXPECT_FALSE(parentResumed);
}

TEST_F(RoutineFaults, StartingOnAnInactiveObjectIsRefusedAndRunsNothing) {
    auto& parent = scene().CreateGameObject("parent");
    auto& child = scene().CreateGameObject("child", &parent.transform());
    // Turning off the parent leaves the child's own flag alone, so this host tests inactivity that
    // comes from higher up.
    auto& onChild = child.AddComponent<Host>();
    const struct {
        const char* name;
        GameObject& deactivate;
        Host& starter;
        const char* objectName;
    } cases[] = {
        {"the object itself", host.gameObject(), host, "'host'"},
        {"its parent", parent, onChild, "'child'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        c.deactivate.SetActive(false);
        bool ran = false;
        RoutineHandle handle = c.starter.StartCoroutine(Marks(ran));
        EXPECT_FALSE(handle);
        EXPECT_FALSE(ran);
        EXPECT_EQ(0u, world.routines().RunningCount());
        auto errors = log.Texts(LogChannel::Error);
        ASSERT_EQ(1u, errors.size());
        EXPECT_NE(std::string::npos, errors[0].find(c.objectName));
        EXPECT_NE(std::string::npos, errors[0].find("inactive"));
        // A refused routine is dropped, not queued: activating the object again must not start it.
        c.deactivate.SetActive(true);
        world.RunFrames(2);
        EXPECT_FALSE(ran);
    }
}
