#include <benchmark/benchmark.h>

#include <memory>

#include "bench/game/CountingAllocator.h"
#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/ui/Input.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/BulletController.h"

namespace {

using Game::Autoplay::LevelRun;
using Game::Scripts::Controllers::BulletController;

constexpr size_t kCrowd = 50;

size_t InFlight() {
    BulletController* bullets = BulletController::Instance();
    return bullets ? bullets->ActiveBullets.size() : 0;
}

// The stress level after its one shot through the row of gates, once 50 bullets fly.
std::unique_ptr<LevelRun> Crowded() {
    auto run = std::make_unique<LevelRun>("Stress");
    if (!run->Loaded() || !run->WaitUntilReady()) return nullptr;
    Game::Autoplay::Swipe(run->world(), 0);
    for (int frame = 0; frame < 600 && InFlight() < kCrowd; ++frame)
        run->world().Step(1.0f / 60);
    return InFlight() >= kCrowd ? std::move(run) : nullptr;
}

// One frame of play (physics steps, triggers, routines, tweens, the indicator) while 50 or
// more bullets fly among the level's bumpers and enemies; allocs/frame counts the heap
// allocations of the frames themselves.
void BM_StressFrame(benchmark::State& state) {
    // The levels log the hint controller's warnings at every start; keep them off the output.
    static Engine::LogCapture quiet;
    Game::RegisterGameTypes();
    Engine::Resources::SetContentDir(RICOCHET_CONTENT_DIR);
    std::unique_ptr<LevelRun> run = Crowded();
    if (!run) {
        state.SkipWithError("the stress level never had 50 bullets in flight");
        return;
    }
    double bullets = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = GameBench::AllocationCount();
        run->world().Step(1.0f / 60);
        allocations += GameBench::AllocationCount() - before;
        bullets += static_cast<double>(InFlight());
        if (InFlight() < kCrowd) {
            state.PauseTiming();
            run.reset();
            run = Crowded();
            state.ResumeTiming();
            if (!run) break;
        }
    }
    state.counters["bullets"] = benchmark::Counter(bullets, benchmark::Counter::kAvgIterations);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StressFrame)->Unit(benchmark::kMicrosecond);

// A frame of a level in its steady state: the character waits at its waypoint while the
// IK chain, the animator, the camera and the hints run; `aiming` with the finger down and
// dragged (the aim line casting its rays), else untouched (the drag hint's hand swings,
// starting one tween per swing). allocs/frame counts the frames' heap allocations; an
// aiming frame must not allocate at all and fails when one does.
void BM_SteadyLevelFrame(benchmark::State& state) {
    static Engine::LogCapture quiet;
    Game::RegisterGameTypes();
    Engine::Resources::SetContentDir(RICOCHET_CONTENT_DIR);
    const bool aiming = state.range(0) == 1;
    LevelRun run("Stress");
    if (!run.Loaded() || !run.WaitUntilReady()) {
        state.SkipWithError("the stress level never became ready");
        return;
    }
    if (aiming) {
        Engine::Vector2 at = Game::Autoplay::ScreenCentre();
        Engine::Input::QueuePointerDown(at);
        run.world().Step(1.0f / 60);
        Engine::Input::QueuePointerMove({at.x + 60, at.y});
    }
    run.world().RunFor(1.0f);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = GameBench::AllocationCount();
        run.world().Step(1.0f / 60);
        allocations += GameBench::AllocationCount() - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (aiming && allocations > 0) state.SkipWithError("an aiming frame allocated on the heap");
}
BENCHMARK(BM_SteadyLevelFrame)->ArgName("aiming")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
