#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

// Throws from the one callback it is told to.
class Thrower : public Component {
public:
    static inline std::string throwIn;

    void Awake() override { Maybe("Awake"); }
    void OnEnable() override { Maybe("OnEnable"); }
    void Start() override { Maybe("Start"); }
    void FixedUpdate() override { Maybe("FixedUpdate"); }
    void Update() override { Maybe("Update"); }
    void LateUpdate() override { Maybe("LateUpdate"); }
    void OnDisable() override { Maybe("OnDisable"); }
    void OnDestroy() override { Maybe("OnDestroy"); }

private:
    static void Maybe(const char* callback) {
        if (throwIn == callback) throw std::runtime_error(std::string("boom in ") + callback);
    }
};

// Counts what the frame does for it after the thrower's turn.
class Witness : public Component {
public:
    static inline int destroyed = 0;  // objects are freed once destroyed: count outside
    bool started = false;
    int fixedUpdates = 0, updates = 0, lateUpdates = 0, routineSteps = 0;

    void Start() override {
        started = true;
        StartCoroutine(Count());
    }
    void FixedUpdate() override { ++fixedUpdates; }
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
    void OnDestroy() override { ++destroyed; }

private:
    Routine Count() {
        for (;;) {
            co_yield nullptr;
            ++routineSteps;
        }
    }
};

}  // namespace

// Wherever a component's callback throws, the exception is logged on the exception channel
// naming the callback and the object, and the frame goes on with the next component: the
// start queue, the updates, the routines and the destructions all complete.
TEST(FrameFaults, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    const char* callbacks[] = {"Awake",  "OnEnable",   "Start",     "FixedUpdate",
                               "Update", "LateUpdate", "OnDisable", "OnDestroy"};
    for (const char* callback : callbacks) {
        SCOPED_TRACE(callback);
        LogCapture log;
        World world;
        Thrower::throwIn = callback;
        GameObject& thrower = world.scene().CreateGameObject("thrower");
        EXPECT_NO_THROW(thrower.AddComponent<Thrower>());
        Witness& witness = world.scene().CreateGameObject("witness").AddComponent<Witness>();
        GameObject& doomed = world.scene().CreateGameObject("doomed");
        doomed.AddComponent<Witness>();
        world.scene().Destroy(thrower);
        world.scene().Destroy(doomed);
        Witness::destroyed = 0;
        EXPECT_NO_THROW(world.RunFrames(2, 0.02f));

        auto exceptions = log.Texts(LogChannel::Exception);
        ASSERT_EQ(1u, exceptions.size());
        EXPECT_EQ(std::string(callback) + " on 'thrower': boom in " + callback, exceptions[0]);
        EXPECT_TRUE(witness.started);
        EXPECT_EQ(2, witness.fixedUpdates);
        EXPECT_EQ(2, witness.updates);
        EXPECT_EQ(2, witness.lateUpdates);
        EXPECT_EQ(1, witness.routineSteps);  // started in the first frame, resumed in the second
        EXPECT_EQ(1, Witness::destroyed);
        EXPECT_EQ(1u, world.scene().ObjectCount());
    }
    Thrower::throwIn.clear();
}

// A listener that throws is logged; the other listeners still hear the raise, and the
// raising code goes on.
TEST(FrameFaults, AThrowingListenerIsLoggedAndTheOthersStillHear) {
    LogCapture log;
    Event<int> e;
    int heard = 0;
    e.Add([](int) { throw std::runtime_error("listener failed"); });
    e.Add([&](int v) { heard += v; });
    EXPECT_NO_THROW(e.Raise(3));
    EXPECT_EQ(3, heard);
    EXPECT_TRUE(log.Contains(LogChannel::Exception, "listener failed"));
}
