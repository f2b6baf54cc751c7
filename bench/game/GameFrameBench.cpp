#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bench/game/CountingAllocator.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Input.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/BulletController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "game/model/GameOverPanelParams.h"
#include "game/screens/GameOverPanel.h"
#include "navigation/Nav.h"

namespace {

using Game::Scripts::Behaviours::LevelBehaviour;
using Game::Scripts::Behaviours::PlayerBehaviour;
using Game::Scripts::Controllers::BulletController;
using Game::Scripts::Screens::GameOverPanelParams;
using Game::Scripts::Views::Panels::GameOverPanel;
using KorvexNavigation::Nav;

constexpr size_t kCrowd = 50;
constexpr float kFrame = 1.0f / 60;

size_t InFlight() {
    BulletController* bullets = BulletController::Instance();
    return bullets ? bullets->ActiveBullets.size() : 0;
}

// The first scene with the stress level as its only level, on preferences in a fresh folder.
void Prepare() {
    static bool done = false;
    if (done) return;
    done = true;
    Game::RegisterGameTypes();
    Engine::Resources::SetContentDir(RICOCHET_CONTENT_DIR);
    // Removed when the program ends.
    static struct DataDir {
        DataDir() {
            char pattern[] = "/tmp/ricochet-bench-XXXXXX";
            if (const char* dir = mkdtemp(pattern)) path = dir;
        }
        ~DataDir() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
        std::filesystem::path path;
    } dataDir;
    Engine::Preferences::OpenShared(dataDir.path);
    Engine::Template scene = *Engine::Resources::Load("Scenes/Main");
    for (Engine::TemplateNode& node : scene.root().children) {
        for (Engine::ComponentBlueprint& c : node.components) {
            if (c.type == "InGameController") {
                c.settings = {{"_levelList", Engine::Value(Engine::Value::List{"Stress"})}};
            }
        }
    }
    Engine::Resources::Register("Scenes/StressMain", std::move(scene));
}

bool RunUntil(Engine::World& world, const std::function<bool()>& condition, float limit) {
    for (float t = 0; t < limit; t += kFrame) {
        if (condition()) return true;
        world.Step(kFrame);
    }
    return condition();
}

// The whole game (navigation, panels, cover, controllers) playing the stress level after its
// one shot through the row of gates, once 50 bullets fly.
std::unique_ptr<Engine::World> CrowdedGame() {
    auto world = std::make_unique<Engine::World>();
    const Engine::Template* scene = Engine::Resources::Load("Scenes/StressMain");
    if (!scene || !world->scene().Instantiate(*scene)) return nullptr;
    int readyFrames = 0;
    bool ready = RunUntil(
        *world,
        [&] {
            LevelBehaviour* level = LevelBehaviour::Instance();
            PlayerBehaviour* player =
                level ? level->gameObject().GetComponentInChildren<PlayerBehaviour>() : nullptr;
            readyFrames = player && player->InputAvailable() ? readyFrames + 1 : 0;
            return readyFrames >= 30;  // and the cover is gone
        },
        5);
    if (!ready) return nullptr;
    Engine::Input::QueuePointerDown(Game::Autoplay::ScreenCentre());
    world->Step(kFrame);
    Engine::Input::QueuePointerUp(Game::Autoplay::ScreenCentre());
    if (!RunUntil(
            *world, [] { return InFlight() >= kCrowd; }, 10))
        return nullptr;
    return world;
}

// The game-over panel over the running game, its claim pressed: the count-down and the coin
// flight run.
GameOverPanel* ShowGameOver() {
    KorvexNavigation::PanelManager* panels = Nav::Panel();
    if (!panels) return nullptr;
    panels->ChangePanel(std::make_shared<GameOverPanelParams>(true, 150));
    Engine::World& world = Engine::World::Current();
    GameOverPanel* panel = nullptr;
    RunUntil(
        world, [&] { return (panel = dynamic_cast<GameOverPanel*>(panels->ActiveView())); }, 1);
    if (panel) panel->OnRegularClaimButtonClicked();
    return panel;
}

void GameFrame(benchmark::State& state, bool gameOver) {
    // The levels log the hint controller's warnings at every start; keep them off the output.
    static Engine::LogCapture quiet;
    Prepare();
    std::unique_ptr<Engine::World> world = CrowdedGame();
    GameOverPanel* panel = world && gameOver ? ShowGameOver() : nullptr;
    if (!world || (gameOver && !panel)) {
        state.SkipWithError("the game never reached 50 bullets in flight (or its game-over panel)");
        return;
    }
    int flightFrames = 0;
    double bullets = 0;
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = GameBench::AllocationCount();
        world->Step(kFrame);
        allocations += GameBench::AllocationCount() - before;
        bullets += static_cast<double>(InFlight());
        // A flight lasts 2.1 s; press again so that coins are always in the air.
        if (panel && ++flightFrames >= 120) {
            flightFrames = 0;
            panel->OnRegularClaimButtonClicked();
        }
        if (InFlight() < kCrowd) {
            state.PauseTiming();
            world.reset();
            world = CrowdedGame();
            panel = world && gameOver ? ShowGameOver() : nullptr;
            state.ResumeTiming();
            if (!world || (gameOver && !panel)) break;
        }
    }
    state.counters["bullets"] = benchmark::Counter(bullets, benchmark::Counter::kAvgIterations);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// A frame of the whole running game during play of the stress level; BM_StressFrame, the
// level alone with its first-scene pieces, is its baseline. allocs/frame counts the frames'
// heap allocations.
void BM_GameFrameStress(benchmark::State& state) {
    GameFrame(state, false);
}
BENCHMARK(BM_GameFrameStress)->Unit(benchmark::kMicrosecond);

// The same frame with the game-over panel showing and its coins flying; BM_GameFrameStress is
// its baseline.
void BM_GameFrameStressGameOver(benchmark::State& state) {
    GameFrame(state, true);
}
BENCHMARK(BM_GameFrameStressGameOver)->Unit(benchmark::kMicrosecond);

}  // namespace
