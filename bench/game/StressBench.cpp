#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/BulletController.h"
#include "game/flow/GameTypes.h"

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
// more bullets fly among the level's bumpers and enemies.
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
    for (auto _ : state) {
        run->world().Step(1.0f / 60);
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
}
BENCHMARK(BM_StressFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
