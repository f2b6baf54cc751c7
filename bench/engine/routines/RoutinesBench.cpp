#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/compat/Coroutine.h"
#include "engine/routines/RoutineRunner.h"

using namespace Engine;

namespace {

Routine Ticker(int64_t& ticks) {
    for (;;) {
        ++ticks;
        co_yield nullptr;
    }
}

// Resuming one routine through the runner: each iteration is a new frame's routine pass,
// in which the routine is due and is resumed once.
void BM_RoutineResume(benchmark::State& state) {
    RoutineClock clock;
    RoutineRunner runner(clock);
    int64_t ticks = 0;
    int owner = 0;
    runner.Start(&owner, Ticker(ticks));
    const int64_t before = ticks;
    for (auto _ : state) {
        ++clock.frameCount;
        runner.AfterUpdate();
    }
    const auto resumes = static_cast<double>(ticks - before);
    state.counters["resumes/iter"] =
        benchmark::Counter(resumes, benchmark::Counter::kAvgIterations);
    if (ticks - before != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("the routine was not resumed once per iteration");
}
BENCHMARK(BM_RoutineResume);

struct RawTask {
    struct promise_type {
        RawTask get_return_object() {
            return {Engine::Coroutines::coroutine_handle<promise_type>::from_promise(*this)};
        }
        Engine::Coroutines::suspend_always initial_suspend() noexcept { return {}; }
        Engine::Coroutines::suspend_always final_suspend() noexcept { return {}; }
        Engine::Coroutines::suspend_always yield_value(int) { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    Engine::Coroutines::coroutine_handle<promise_type> handle;
};

RawTask RawTicker(int64_t& ticks) {
    for (;;) {
        ++ticks;
        co_yield 0;
    }
}

// The floor: resuming a raw coroutine handle with the same body.
void BM_RawCoroutineResume(benchmark::State& state) {
    int64_t ticks = 0;
    RawTask t = RawTicker(ticks);
    for (auto _ : state)
        t.handle.resume();
    benchmark::DoNotOptimize(ticks);
    t.handle.destroy();
}
BENCHMARK(BM_RawCoroutineResume);

constexpr int kMany = 100;

// A pass over 100 routines of 100 owners, each resumed once per iteration: the cost of a
// pass shared out over a frame's worth of routines (items are resumes).
void BM_RoutineResumeHundred(benchmark::State& state) {
    RoutineClock clock;
    RoutineRunner runner(clock);
    int64_t ticks = 0;
    int owners[kMany];
    for (int& owner : owners)
        runner.Start(&owner, Ticker(ticks));
    const int64_t before = ticks;
    for (auto _ : state) {
        ++clock.frameCount;
        runner.AfterUpdate();
    }
    state.SetItemsProcessed(ticks - before);
    if (ticks - before != kMany * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("each routine was not resumed once per iteration");
}
BENCHMARK(BM_RoutineResumeHundred);

// Its floor: 100 raw coroutine handles resumed in turn.
void BM_RawCoroutineResumeHundred(benchmark::State& state) {
    int64_t ticks = 0;
    std::vector<RawTask> tasks;
    for (int i = 0; i < kMany; ++i)
        tasks.push_back(RawTicker(ticks));
    for (auto _ : state) {
        for (RawTask& t : tasks)
            t.handle.resume();
    }
    state.SetItemsProcessed(ticks);
    for (RawTask& t : tasks)
        t.handle.destroy();
}
BENCHMARK(BM_RawCoroutineResumeHundred);

}  // namespace
