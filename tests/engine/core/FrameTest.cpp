/*
 * Checks the order in which World::Step drives systems, components and coroutines, and how time
 * scale, pause and a long frame change game time and the number of fixed steps. Small recorders
 * push a word into one shared vector when a phase reaches them, and the tests compare the whole
 * sequence or count one word in it. The vector outlives a single test, so the fixture empties it
 * before each one, and tests empty it again after warm-up frames whose entries would blur the
 * result.
 */
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/World.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

std::vector<std::string> g_order;

// Joins the world only when a test asks GetSystem for it. A test that does not ask, like the one
// on pending starts, has no "physics" in its expected order.
class PhaseSystem : public System {
public:
    explicit PhaseSystem(World&) {}
    void FixedStep(float) override { g_order.push_back("physics"); }
    void ProcessInput() override { g_order.push_back("input"); }
    void AfterRoutines() override { g_order.push_back("tweens"); }
    void Render() override { g_order.push_back("render"); }
};

class PhaseComponent : public Component {
public:
    void Start() override { g_order.push_back("Start"); }
    void FixedUpdate() override { g_order.push_back("FixedUpdate"); }
    void Update() override { g_order.push_back("Update"); }
    void LateUpdate() override { g_order.push_back("LateUpdate"); }
    void OnDestroy() override { g_order.push_back("OnDestroy"); }
};

// Yields the wait before it logs, so the entry lands in the phase that resumes the routine. Both
// parameters are taken by value, because the routine outlives the call and its temporaries.
Routine Mark(Wait wait, std::string name) {
    co_yield std::move(wait);
    g_order.push_back(name);
}

class Frame : public TestSupport::EngineTest {
protected:
    void SetUp() override { g_order.clear(); }
};

}  // namespace

TEST_F(Frame, PhasesRunInTheEngineOrder) {
    world.GetSystem<PhaseSystem>();
    auto& o = scene().CreateGameObject("o");
    auto& c = o.AddComponent<PhaseComponent>();
    world.Step(0.02f);  // the first frame: Start, then the same phases
    g_order.clear();
    c.StartCoroutine(Mark(Wait::FixedUpdate(), "routine:fixed"));
    c.StartCoroutine(Mark(Wait::NextFrame(), "routine:next"));
    c.StartCoroutine(Mark(Wait::EndOfFrame(), "routine:end"));
    // The 0.01 s delay runs out within the next 0.02 s step, and OnDestroy still comes after the
    // end-of-frame routine.
    scene().Destroy(o, 0.01f);
    world.Step(0.02f);
    EXPECT_EQ((std::vector<std::string>{"FixedUpdate", "physics", "routine:fixed", "input",
                                        "Update", "routine:next", "tweens", "LateUpdate", "render",
                                        "routine:end", "OnDestroy"}),
              g_order);
}

TEST_F(Frame, TimeScaleZeroFreezesGameTimeButNotRealTime) {
    world.GetSystem<PhaseSystem>();
    world.RunFrames(10, 0.02f);
    EXPECT_NEAR(0.2, world.time().time, 1e-6);
    EXPECT_EQ(10, std::count(g_order.begin(), g_order.end(), "physics"));
    g_order.clear();
    // From here only the real clocks move: 20 frames of 0.02 s make 0.4 s, while game time stays
    // at the 0.2 s of the first ten. Frozen frames still count as frames.
    Time::SetTimeScale(0);
    world.RunFrames(10, 0.02f);
    EXPECT_NEAR(0.2, world.time().time, 1e-6);
    EXPECT_NEAR(0.4, world.time().realtimeSinceStartup, 1e-6);
    EXPECT_NEAR(0.4, world.time().unscaledTime, 1e-6);
    EXPECT_EQ(0.0f, Time::deltaTime());
    EXPECT_FLOAT_EQ(0.02f, Time::unscaledDeltaTime());
    EXPECT_EQ(0, std::count(g_order.begin(), g_order.end(), "physics"));
    EXPECT_EQ(20, Time::frameCount());
}

// The game's pause stops game time whatever the time scale, which it keeps for the resume:
// no physics, a game-time wait stands still, a real-time wait runs out.
TEST_F(Frame, PauseFreezesGameTimeAtAnyScaleAndKeepsTheScale) {
    world.GetSystem<PhaseSystem>();
    auto& c = scene().CreateGameObject("o").AddComponent<PhaseComponent>();
    // Ten paused frames pass 0.2 s of real time, enough for the real wait of 0.1 s but none of the
    // game wait.
    c.StartCoroutine(Mark(Wait::Seconds(0.1f), "game wait"));
    c.StartCoroutine(Mark(Wait::RealSeconds(0.1f), "real wait"));
    Time::SetPaused(true);
    Time::SetTimeScale(1.5f);
    g_order.clear();
    world.RunFrames(10, 0.02f);
    EXPECT_EQ(0.0, world.time().time);
    EXPECT_EQ(0.0f, Time::deltaTime());
    EXPECT_EQ(0, std::count(g_order.begin(), g_order.end(), "physics"));
    EXPECT_EQ(0, std::count(g_order.begin(), g_order.end(), "game wait"));
    EXPECT_EQ(1, std::count(g_order.begin(), g_order.end(), "real wait"));
    Time::SetPaused(false);
    // 5 frames * 0.02 s * 1.5 = 0.15 s of game time, which also carries the game wait past its 0.1
    // s.
    world.RunFrames(5, 0.02f);
    EXPECT_NEAR(0.15, world.time().time, 1e-6) << "the scale set during the pause applies";
    EXPECT_EQ(1, std::count(g_order.begin(), g_order.end(), "game wait"));
}

TEST_F(Frame, FixedStepsFollowScaledTimeAndDeltaIsCapped) {
    world.GetSystem<PhaseSystem>();
    Time::SetTimeScale(2);
    world.RunFrames(5, 0.02f);  // 0.2 s of game time: ten 0.02 s steps
    EXPECT_EQ(10, std::count(g_order.begin(), g_order.end(), "physics"));
    Time::SetTimeScale(1);
    world.Step(5.0f);  // a hitch: the frame counts as at most a third of a second
    EXPECT_NEAR(1.0f / 3.0f, Time::deltaTime(), 1e-6);
    // The cap applies to the delta only: the real clock takes the whole hitch, 5 * 0.02 + 5.0 =
    // 5.1.
    EXPECT_NEAR(5.1, world.time().realtimeSinceStartup, 1e-5);
}

// An object made before a frame, or during a fixed step, starts before its first
// FixedUpdate and before input reaches anything; one made during input (a press that
// spawns it) starts before its Update.
TEST_F(Frame, PendingStartsRunBeforeFixedStepsAndInput) {
    class Spawner : public System {
    public:
        explicit Spawner(World& w) : _world(w) {}
        void ProcessInput() override {
            g_order.push_back("input");
            if (!spawnInInput) return;
            // Cleared before spawning, so one request makes one object.
            spawnInInput = false;
            _world.scene().CreateGameObject("spawned").AddComponent<PhaseComponent>();
        }
        bool spawnInInput = false;

    private:
        World& _world;
    };
    // Logs nothing itself, so the FixedUpdate entries below come from PhaseComponents alone. The
    // exchange clears the flag, which keeps the second fixed step of a frame from spawning again.
    class FixedSpawner : public Component {
    public:
        void FixedUpdate() override {
            if (std::exchange(spawn, false))
                scene().CreateGameObject("spawned").AddComponent<PhaseComponent>();
        }
        Scene& scene() { return gameObject().scene(); }
        bool spawn = false;
    };
    Spawner& input = world.GetSystem<Spawner>();
    scene().CreateGameObject("before").AddComponent<PhaseComponent>();
    world.Step(0.02f);
    EXPECT_EQ((std::vector<std::string>{"Start", "FixedUpdate", "input", "Update", "LateUpdate"}),
              g_order);

    world.Step(0.02f);
    auto& spawner = scene().CreateGameObject("spawner").AddComponent<FixedSpawner>();
    world.Step(0.02f);  // the spawner starts
    spawner.spawn = true;
    g_order.clear();
    // The first step logs one FixedUpdate, from "before"; the spawned object then starts, and the
    // second step logs two.
    world.Step(0.04f);  // two fixed steps: the first spawns
    EXPECT_EQ((std::vector<std::string>{"FixedUpdate", "Start", "FixedUpdate", "FixedUpdate",
                                        "input", "Update", "Update", "LateUpdate", "LateUpdate"}),
              g_order);

    // The third PhaseComponent appears after the fixed step, so FixedUpdate is logged twice but
    // Update and LateUpdate three times.
    input.spawnInInput = true;
    g_order.clear();
    world.Step(0.02f);
    EXPECT_EQ(
        (std::vector<std::string>{"FixedUpdate", "FixedUpdate", "input", "Start", "Update",
                                  "Update", "Update", "LateUpdate", "LateUpdate", "LateUpdate"}),
        g_order);
}
