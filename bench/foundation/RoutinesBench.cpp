// The keyed scheduler: a keyed start of a routine until it has finished and is unregistered,
// which takes one frame (the wrapper waits a frame before the routine's first step).
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/routines/Routine.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/CoroutineWorker.h"

using KorvexCoroutine::CoroutineController;

namespace {

constexpr float kFrame = 1.0f / 60;

Engine::Routine EndsAtOnce() {
    co_return;
}

Engine::Routine WaitsOneFrame() {
    co_yield nullptr;
}

// The frame alone, with the worker and nothing to run: the floor of the figures below.
void BM_FrameWithIdleWorker(benchmark::State& state) {
    Engine::World world;
    KorvexCoroutine::CoroutineWorker::Instance();
    for (auto _ : state)
        world.Step(kFrame);
}
BENCHMARK(BM_FrameWithIdleWorker);

// StartCoroutine under a key, then the frame in which the routine runs, ends and is
// unregistered with its callback.
void BM_KeyedStartToFinish(benchmark::State& state) {
    Engine::World world;
    KorvexCoroutine::CoroutineWorker::Instance();
    int finished = 0;
    for (auto _ : state) {
        CoroutineController::StartCoroutine(EndsAtOnce(), "bench", false,
                                            [&](bool) { ++finished; });
        world.Step(kFrame);
    }
    if (finished != state.iterations() || CoroutineController::IsCoroutineRunning("bench"))
        state.SkipWithError("a routine did not finish within its frame");
}
BENCHMARK(BM_KeyedStartToFinish);

// The same for a routine that waits one frame, so its instruction passes through the wrapper.
void BM_KeyedStartOfOneFrameWaitToFinish(benchmark::State& state) {
    Engine::World world;
    KorvexCoroutine::CoroutineWorker::Instance();
    for (auto _ : state) {
        CoroutineController::StartCoroutine(WaitsOneFrame(), "bench");
        world.Step(kFrame);
        world.Step(kFrame);
    }
    if (CoroutineController::IsCoroutineRunning("bench"))
        state.SkipWithError("a routine did not finish within two frames");
}
BENCHMARK(BM_KeyedStartOfOneFrameWaitToFinish);

}  // namespace
