#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {

constexpr int kTweens = 1000;

// One frame's tween update with 1,000 position tweens running (endless yoyo loops, so
// they never end), each on its own object.
void BM_TweenUpdate1000Moves(benchmark::State& state) {
    World world;
    for (int i = 0; i < kTweens; ++i) {
        Transform& t = world.scene().CreateGameObject("o").transform();
        Tweens::DOMove(t, {1, 2, 3}, 1 + i * 0.001f).SetLoops(-1, LoopType::Yoyo);
    }
    world.Step(0.016f);
    auto& tweens = world.GetSystem<TweenSystem>();
    for (auto _ : state)
        tweens.AfterRoutines();
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenUpdate1000Moves);

// The same through the generic getter and setter, onto plain floats.
void BM_TweenUpdate1000Floats(benchmark::State& state) {
    World world;
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        Tweens::To<float>([v] { return *v; }, [v](float x) { *v = x; }, 10, 1 + i * 0.001f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    world.Step(0.016f);
    auto& tweens = world.GetSystem<TweenSystem>();
    for (auto _ : state) {
        tweens.AfterRoutines();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenUpdate1000Floats);

// 1,000 objects moving along curved paths with waypoint callbacks.
void BM_TweenUpdate1000CurvedPaths(benchmark::State& state) {
    World world;
    int reached = 0;
    for (int i = 0; i < kTweens; ++i) {
        Transform& t = world.scene().CreateGameObject("o").transform();
        Tweens::DOPath(t, {{1, 0, 1}, {2, 0, 0}, {3, 0, 1}, {4, 0, 0}}, 2 + i * 0.001f,
                       PathType::CatmullRom)
            .SetLoops(-1, LoopType::Yoyo)
            .OnWaypointChange([&reached](int) { ++reached; });
    }
    world.Step(0.016f);
    auto& tweens = world.GetSystem<TweenSystem>();
    for (auto _ : state)
        tweens.AfterRoutines();
    benchmark::DoNotOptimize(reached);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenUpdate1000CurvedPaths);

// A whole frame of a world whose only work is 1,000 running position tweens.
void BM_Frame1000Moves(benchmark::State& state) {
    World world;
    for (int i = 0; i < kTweens; ++i) {
        Transform& t = world.scene().CreateGameObject("o").transform();
        Tweens::DOMove(t, {1, 2, 3}, 1 + i * 0.001f).SetLoops(-1, LoopType::Yoyo);
    }
    world.Step(0.016f);
    for (auto _ : state)
        world.Step(0.016f);
}
BENCHMARK(BM_Frame1000Moves);

// Creating a tween, playing it to its end in one frame and dropping it: the churn of
// short-lived tweens such as coin flights.
void BM_TweenCreateAndComplete(benchmark::State& state) {
    World world;
    Transform& t = world.scene().CreateGameObject("o").transform();
    world.Step(0.016f);  // a frame's delta for the updates below
    auto& tweens = world.GetSystem<TweenSystem>();
    for (auto _ : state) {
        Tweens::DOScale(t, 2, 0).OnComplete([&t] { t.SetLocalScale(Vector3::one()); });
        tweens.AfterRoutines();
    }
}
BENCHMARK(BM_TweenCreateAndComplete);

}  // namespace
