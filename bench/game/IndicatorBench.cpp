#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>

#include "bench/game/CountingAllocator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/math/Ray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Log.h"
#include "engine/ui/Input.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/IndicatorBehaviour.h"

namespace {

using Game::Autoplay::LevelRun;
using Game::Scripts::Behaviours::IndicatorBehaviour;

// The bounce level with the finger down and the aim on the bumper, so that the indicator
// casts all four of its rays every frame; colour changes have settled.
struct AimedAtBumper {
    AimedAtBumper() : run(std::make_unique<LevelRun>("Bounce")) {
        run->WaitUntilReady();
        Engine::Vector2 at = Game::Autoplay::ScreenCentre();
        float degrees = std::atan2(6.5f, 9.5f) * 180 / 3.14159265f;
        Engine::Input::QueuePointerDown(at);
        run->world().Step(1.0f / 60);
        Engine::Input::QueuePointerMove({at.x + degrees / 0.2f, at.y});
        run->world().RunFor(0.5f);
        indicator = Engine::FindObjectOfType<IndicatorBehaviour>();
    }
    std::unique_ptr<LevelRun> run;
    IndicatorBehaviour* indicator = nullptr;
};

void Setup() {
    // The levels log the hint controller's warnings at every start; keep them off the output.
    static Engine::LogCapture quiet;
    Game::RegisterGameTypes();
    Engine::Resources::SetContentDir(RICOCHET_CONTENT_DIR);
}

// The indicator's frame: levelling, two rays along the aim, two along the bounce, the cut
// and the colours. Fails when the frame allocates.
void BM_IndicatorFrame(benchmark::State& state) {
    Setup();
    AimedAtBumper scene;
    if (!scene.indicator) {
        state.SkipWithError("no indicator");
        return;
    }
    scene.indicator->Update();
    size_t before = GameBench::AllocationCount();
    for (auto _ : state) {
        scene.indicator->Update();
    }
    size_t allocations = GameBench::AllocationCount() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (allocations > 0) state.SkipWithError("the indicator's frame allocated on the heap");
}
BENCHMARK(BM_IndicatorFrame);

// The same four ray casts alone.
void BM_IndicatorRaysAlone(benchmark::State& state) {
    Setup();
    AimedAtBumper scene;
    if (!scene.indicator) {
        state.SkipWithError("no indicator");
        return;
    }
    Engine::Transform& t = scene.indicator->transform();
    Engine::Vector3 f = t.forward();
    Engine::Ray aim(t.position(), {f.x, 0, f.z});
    int mask = ~Engine::LayerMask::GetMask({"Bullet", "Player", "PowerUp", "Ragdoll"});
    std::optional<Engine::RaycastHit> hit =
        Engine::Physics::Raycast(aim, Engine::Physics::Infinity, mask);
    if (!hit) {
        state.SkipWithError("the aim meets nothing");
        return;
    }
    Engine::Vector3 n = hit->collider->transform().forward();
    n = {n.x, 0, n.z};
    Engine::Vector3 i = aim.direction;
    Engine::Ray bounce(hit->point, i - 2 * Engine::Vector3::Dot(i, n) * n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::Physics::Raycast(aim, Engine::Physics::Infinity, mask));
        benchmark::DoNotOptimize(Engine::Physics::Raycast(aim, Engine::Physics::Infinity, mask));
        benchmark::DoNotOptimize(Engine::Physics::Raycast(bounce, Engine::Physics::Infinity, mask));
        benchmark::DoNotOptimize(Engine::Physics::Raycast(bounce, Engine::Physics::Infinity, mask));
    }
}
BENCHMARK(BM_IndicatorRaysAlone);

}  // namespace
