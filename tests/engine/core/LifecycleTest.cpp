/*
 * Checks when components and objects get their callbacks, from creation through activation to
 * destruction. Recorder writes each callback into g_calls under its id, and the tests step the
 * world and compare the whole list, so an extra or misplaced call fails as well as a lacking one.
 * Ref shows whether an object still exists, and the Forever routine counts how often a coroutine
 * was resumed.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

// File-wide state that would carry over between tests, so SetUp clears it.
std::vector<std::string> g_calls;

// Records its callbacks as "name.Callback".
class Recorder : public Component {
public:
    // Recorders added by type alone keep this default, because Awake has already logged it by the
    // time AddComponent returns.
    std::string id = "r";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// Spawns a recorder in its first Update.
class Spawner : public Component {
public:
    void Update() override {
        if (spawned) return;
        spawned = true;
        gameObject().scene().CreateGameObject("child").AddComponent<Recorder>();
    }
    bool spawned = false;
};

// Counts before it yields, so the first step happens inside StartCoroutine and the count is 1
// before a frame has run. The counter is held by reference and must stay alive for as long as the
// routine can be resumed.
Routine Forever(int& steps) {
    for (;;) {
        ++steps;
        co_yield nullptr;
    }
}

class Lifecycle : public TestSupport::EngineTest {
protected:
    void SetUp() override { g_calls.clear(); }
    Recorder& Add(GameObject& o, std::string id) {
        // Awake and OnEnable run inside AddComponent, before the id is set: name first.
        auto r = std::make_unique<Recorder>();
        r->id = std::move(id);
        // The object takes ownership. The cast back to Recorder is valid because the component
        // handed in is the one returned.
        return static_cast<Recorder&>(o.AddComponent(std::move(r)));
    }
};

using Calls = std::vector<std::string>;

}  // namespace

// Awake and OnEnable are logged before a frame runs, while Start waits for the first step and is
// not repeated in the second.
TEST_F(Lifecycle, AwakeAndEnableAtOnceStartBeforeFirstUpdate) {
    auto& o = scene().CreateGameObject("a");
    Add(o, "a");
    EXPECT_EQ((Calls{"a.Awake", "a.OnEnable"}), g_calls);
    world.Step(0.016f);
    world.Step(0.016f);
    EXPECT_EQ((Calls{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                     "a.LateUpdate"}),
              g_calls);
}

// The child wakes at once inside the spawner's Update but gets no Start, Update or LateUpdate in
// that frame, although LateUpdate is still to come.
TEST_F(Lifecycle, ObjectCreatedDuringUpdateStartsOnTheNextFrame) {
    scene().CreateGameObject("spawner").AddComponent<Spawner>();
    world.Step(0.016f);
    EXPECT_EQ((Calls{"r.Awake", "r.OnEnable"}), g_calls);
    world.Step(0.016f);
    EXPECT_EQ((Calls{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}), g_calls);
}

TEST_F(Lifecycle, DestroyTakesEffectAtTheEndOfTheFrame) {
    auto& parent = scene().CreateGameObject("p");
    Add(parent, "p");
    auto& child = scene().CreateGameObject("c", &parent.transform());
    Add(child, "c");
    world.Step(0.016f);
    g_calls.clear();
    // The ref turns false once its object is gone, so it can be tested after the destruction, when
    // the plain reference must not be used.
    Ref<GameObject> ref(&parent);
    scene().Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the frame ends
    // Both objects still get their full frame. Then the child is taken down before its parent,
    // each with OnDisable ahead of OnDestroy.
    world.Step(0.016f);
    EXPECT_EQ((Calls{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate", "c.OnDisable",
                     "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}),
              g_calls);
    EXPECT_FALSE(ref);
    EXPECT_EQ(0u, scene().ObjectCount());
}

TEST_F(Lifecycle, DelayedDestroyUsesGameTime) {
    auto& o = scene().CreateGameObject("a");
    Ref<GameObject> ref(&o);
    scene().Destroy(o, 0.5f);
    // 0.45 s is short of the 0.5 s delay. The frozen second that follows must not count towards
    // it, and the last 0.1 s brings the total to 0.55 s.
    world.RunFor(0.45f);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0);
    world.RunFor(1.0f);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1);
    world.RunFor(0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DeactivationDisablesChildrenAndStopsTheirRoutines) {
    auto& parent = scene().CreateGameObject("p");
    auto& child = scene().CreateGameObject("c", &parent.transform());
    Recorder& r = Add(child, "c");
    int steps = 0;
    // One step on starting and one in the first frame make 2. The count must then stay there for
    // good.
    r.StartCoroutine(Forever(steps));
    EXPECT_EQ(1, steps);
    world.Step(0.016f);
    EXPECT_EQ(2, steps);
    g_calls.clear();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    // Deactivating the parent leaves the child's own flag set, which is why activating the parent
    // brings the child back without another call.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_EQ((Calls{"c.OnDisable"}), g_calls);
    world.Step(0.016f);
    parent.SetActive(true);
    // The child is enabled again and updated, but Start is absent from the list because it already
    // ran in the first step.
    world.Step(0.016f);
    EXPECT_EQ(2, steps) << "a deactivated object's routines do not resume";
    EXPECT_EQ((Calls{"c.OnDisable", "c.OnEnable", "c.Update", "c.LateUpdate"}), g_calls);
}

// Unlike deactivating the object, disabling the component lets its routine go on: one step at the
// start plus two frames make 3. Start and Update do not run, as the component was disabled before
// its first frame.
TEST_F(Lifecycle, DisablingAComponentKeepsItsRoutines) {
    auto& o = scene().CreateGameObject("a");
    Recorder& r = Add(o, "a");
    int steps = 0;
    r.StartCoroutine(Forever(steps));
    r.SetEnabled(false);
    world.RunFrames(2);
    EXPECT_EQ(3, steps);
    EXPECT_EQ((Calls{"a.Awake", "a.OnEnable", "a.OnDisable"}), g_calls);
}

// Awake is held back while the object is inactive, and activation then runs it together with
// OnEnable. Searching by type passes over the component in the meantime unless inactive ones are
// asked for with true.
TEST_F(Lifecycle, ComponentsOnInactiveObjectsWakeWhenFirstActivated) {
    auto& o = scene().CreateGameObject("a");
    o.SetActive(false);
    Add(o, "a");
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(nullptr, scene().FindObjectOfType<Recorder>());
    EXPECT_NE(nullptr, scene().FindObjectOfType<Recorder>(true));
    o.SetActive(true);
    EXPECT_EQ((Calls{"a.Awake", "a.OnEnable"}), g_calls);
    EXPECT_NE(nullptr, scene().FindObjectOfType<Recorder>());
}

TEST_F(Lifecycle, LoadingASceneKeepsOnlyPersistentObjects) {
    auto& kept = scene().CreateGameObject("kept");
    scene().CreateGameObject("child", &kept.transform());
    scene().CreateGameObject("gone");
    // The child was not marked itself. It stays because its parent does, which gives a count of 2.
    scene().DontDestroyOnLoad(kept);
    scene().LoadEmptyScene();
    ASSERT_EQ(2u, scene().ObjectCount());
    EXPECT_NE(nullptr, scene().Find("kept/child"));
    EXPECT_EQ(nullptr, scene().Find("gone"));
}

// Each component keeps its own list, so the test can tell that the active one heard all three
// notifications and the one on the deactivated object heard none.
TEST_F(Lifecycle, ApplicationNotificationsReachActiveComponents) {
    struct App : Component {
        std::vector<std::string> seen;
        void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
        void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
        void OnApplicationQuit() override { seen.push_back("quit"); }
    };
    auto& active = scene().CreateGameObject("a").AddComponent<App>();
    auto& hidden = scene().CreateGameObject("b").AddComponent<App>();
    hidden.gameObject().SetActive(false);
    world.SendApplicationPause(true);
    world.SendApplicationFocus(false);
    world.SendApplicationQuit();
    EXPECT_EQ((std::vector<std::string>{"pause", "blur", "quit"}), active.seen);
    EXPECT_TRUE(hidden.seen.empty());
}

// No frame runs between the call and the first checks, so both callbacks and both refs must
// already show the destruction. The step afterwards checks that the frame copes with the object
// being gone.
TEST_F(Lifecycle, DestroyImmediateRunsTheCallbacksInsideTheCall) {
    auto& o = scene().CreateGameObject("a");
    Recorder& r = Add(o, "a");
    Ref<GameObject> object(&o);
    Ref<Recorder> component(&r);
    g_calls.clear();
    scene().DestroyImmediate(o);
    EXPECT_EQ((Calls{"a.OnDisable", "a.OnDestroy"}), g_calls);
    EXPECT_FALSE(object);
    EXPECT_FALSE(component);
    EXPECT_EQ(nullptr, scene().FindObjectOfType<Recorder>());
    world.Step(0.016f);
    EXPECT_EQ(0u, scene().ObjectCount());
}
