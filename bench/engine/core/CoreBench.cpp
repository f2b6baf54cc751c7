#include <benchmark/benchmark.h>

#include <coroutine>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace Engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += 1.5f; }
};

// One frame of the world with 1,000 objects, each with one updating component.
void BM_FrameWith1000UpdatingObjects(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) world.scene().CreateGameObject("o").AddComponent<Spinner>();
    world.Step(0.016f);
    for (auto _ : state) world.Step(0.016f);
}
BENCHMARK(BM_FrameWith1000UpdatingObjects);

// The floor: the same virtual calls in a plain loop.
void BM_PlainLoopOf1000VirtualUpdates(benchmark::State& state) {
    std::vector<std::unique_ptr<Component>> components;
    for (int i = 0; i < 1000; ++i) components.push_back(std::make_unique<Spinner>());
    for (auto _ : state) {
        for (auto& c : components) c->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopOf1000VirtualUpdates);

Routine Ticker(int64_t& ticks) {
    for (;;) {
        ++ticks;
        co_yield nullptr;
    }
}

// Resuming one routine through the runner (one frame's routine pass).
void BM_RoutineResume(benchmark::State& state) {
    World world;
    auto& host = world.scene().CreateGameObject("host").AddComponent<Spinner>();
    int64_t ticks = 0;
    host.StartCoroutine(Ticker(ticks));
    for (auto _ : state) world.routines().AfterUpdate();
    benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_RoutineResume);

struct RawTask {
    struct promise_type {
        RawTask get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(int) { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

RawTask RawTicker(int64_t& ticks) {
    for (;;) {
        ++ticks;
        co_yield 0;
    }
}

// The floor: resuming a raw coroutine handle.
void BM_RawCoroutineResume(benchmark::State& state) {
    int64_t ticks = 0;
    RawTask t = RawTicker(ticks);
    for (auto _ : state) t.handle.resume();
    benchmark::DoNotOptimize(ticks);
    t.handle.destroy();
}
BENCHMARK(BM_RawCoroutineResume);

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
    e.Add([&d](int v) { d += v; });
    for (auto _ : state) e.Raise(1);
    benchmark::DoNotOptimize(a.n + b.n + c.n + d);
}
BENCHMARK(BM_EventRaiseFourListeners);

}  // namespace
