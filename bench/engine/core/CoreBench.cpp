/*
 * Times the engine's per-frame update and its event raising, each beside a cheaper way of making
 * the same calls. The world's step over 1,000 components is set against a bare loop of virtual
 * calls, and connected listeners against added ones. Setup stays outside the timed loops, and the
 * results are kept observable so that the compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

// The update is a single addition, so the time measured is mostly the cost of reaching it.
class Spinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += 1.5f; }
};

// One frame of the world with 1,000 objects, each with one updating component.
void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i)
        world.scene().CreateGameObject("o").AddComponent<Spinner>();
    // One step runs untimed, so that first-frame work on the new objects stays out of the
    // measurement.
    world.Step(0.016f);
    for (auto _ : state)
        world.Step(0.016f);
}
BENCHMARK(BM_FrameWith1000UpdatingObjects);

// The floor: the same virtual calls in a plain loop.
void BM_PlainLoopOf1000VirtualUpdates(benchmark::State& state) {
    std::vector<std::unique_ptr<Component>> components;
    for (int i = 0; i < 1000; ++i)
        components.push_back(std::make_unique<Spinner>());
    for (auto _ : state) {
        for (auto& c : components)
            c->Update();
        // Makes the compiler assume that memory is read here, so the additions to `angle` cannot
        // be optimized away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopOf1000VirtualUpdates);

struct Counter {
    int64_t n = 0;
    void OnValue(int v) { n += v; }
};

void BM_EventRaiseFourListeners(benchmark::State& state) {
    Event<int> e;
    Counter a, b, c;
    e.Add(&a, &Counter::OnValue);
    e.Add(&b, &Counter::OnValue);
    e.Add(&c, &Counter::OnValue);
    int64_t d = 0;
    // The fourth listener is a lambda, so both kinds of callable are in the mix.
    e.Add([&d](int v) { d += v; });
    for (auto _ : state)
        e.Raise(1);
    benchmark::DoNotOptimize(a.n + b.n + c.n + d);
}
BENCHMARK(BM_EventRaiseFourListeners);

// A scene object's listener: connected, a raise checks that the object is alive before the
// call; added, it calls at once (the baseline).
struct SceneCounter : Engine::Object {
    int64_t n = 0;
    void OnValue(int v) { n += v; }
};

// Both variants share this body, so they differ only in how the listeners are attached.
void RaiseFourSceneListeners(benchmark::State& state, bool connected) {
    Event<int> e;
    SceneCounter counters[4];
    // Holds the connections for the whole run, as a ScopedConnection disconnects when destroyed.
    // Declared after the event and the counters, it is destroyed before them.
    std::vector<Engine::ScopedConnection> connections;
    for (SceneCounter& c : counters) {
        if (connected) {
            connections.push_back(e.Connect(&c, &SceneCounter::OnValue));
        } else {
            e.Add(&c, &SceneCounter::OnValue);
        }
    }
    for (auto _ : state)
        e.Raise(1);
    int64_t total = 0;
    for (const SceneCounter& c : counters)
        total += c.n;
    // Each raise adds 1 to each of the four counters, so 10 iterations must total 40; any other
    // sum marks the benchmark as failed.
    if (total != 4 * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("a call was lost");
    benchmark::DoNotOptimize(total);
}

void BM_EventRaiseFourAddedSceneListeners(benchmark::State& state) {
    RaiseFourSceneListeners(state, false);
}
BENCHMARK(BM_EventRaiseFourAddedSceneListeners);

void BM_EventRaiseFourConnectedSceneListeners(benchmark::State& state) {
    RaiseFourSceneListeners(state, true);
}
BENCHMARK(BM_EventRaiseFourConnectedSceneListeners);

}  // namespace
