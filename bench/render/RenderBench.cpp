#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/game/CountingAllocator.h"
#include "engine/core/Resources.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/BulletController.h"

namespace {

using namespace Engine;
using Game::Autoplay::LevelRun;
using Game::Scripts::Controllers::BulletController;

size_t InFlight() {
    BulletController* bullets = BulletController::Instance();
    return bullets ? bullets->ActiveBullets.size() : 0;
}

// The offscreen 540x960 window every benchmark draws into.
Window* SharedWindow() {
    static std::unique_ptr<Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        Window::Options options;
        options.vsync = false;
        auto w = Window::Open(options, error);
        if (!w) std::fprintf(stderr, "render bench: %s\n", error.c_str());
        return w;
    }();
    return window.get();
}

// A level with the renderer attached: the Finale as it starts, or the stress level once
// 50 bullets fly.
struct Scene {
    std::unique_ptr<LevelRun> run;
    RenderSystem* renderer = nullptr;
};

// Without `render` no renderer is attached: the same game step, headless.
Scene Start(const std::string& level, bool crowded, bool render = true) {
    static LogCapture quiet;
    Game::RegisterGameTypes();
    Resources::SetContentDir(RICOCHET_CONTENT_DIR);
    Scene s;
    Window* window = SharedWindow();
    if (!window) return s;
    s.run = std::make_unique<LevelRun>(level);
    if (!s.run->Loaded() || !s.run->WaitUntilReady()) return {};
    std::string error;
    if (render) {
        s.renderer = &RenderSystem::Of(s.run->world());
        if (!s.renderer->Attach(*window, error)) return {};
    }
    if (crowded) {
        Game::Autoplay::Swipe(s.run->world(), 0);
        for (int frame = 0; frame < 600 && InFlight() < 50; ++frame)
            s.run->world().Step(1.0f / 60);
        if (InFlight() < 50) return {};
    }
    return s;
}

// Seconds per frame of nothing but the clear, the resolve and the swap.
double EmptyFrameSeconds(RenderSystem& r) {
    for (int i = 0; i < 10; ++i)
        r.RenderEmpty();
    r.Finish();
    auto t0 = std::chrono::steady_clock::now();
    constexpr int kFrames = 100;
    for (int i = 0; i < kFrames; ++i)
        r.RenderEmpty();
    r.Finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / kFrames;
}

// Drawing one frame of a level (the game does not advance), finished on the GPU; the counters
// give the ratio to an empty frame measured alongside at the same quality, the draw calls and
// the heap allocations per frame.
void RenderLevel(benchmark::State& state, const std::string& level, bool crowded) {
    Scene s = Start(level, crowded);
    if (!s.renderer) {
        state.SkipWithError("the level or the window did not start");
        return;
    }
    double empty = EmptyFrameSeconds(*s.renderer);
    s.renderer->Render();  // first frame: glyphs, sprites, buffers
    s.renderer->Finish();
    size_t allocations = GameBench::AllocationCount();
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        s.renderer->Render();
        s.renderer->Finish();
    }
    double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
    size_t allocated = GameBench::AllocationCount() - allocations;
    const RenderStats& stats = s.renderer->stats();
    state.counters["x_empty_frame"] = frame / empty;
    state.counters["empty_frame_us"] = empty * 1e6;
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshInstances;
    state.counters["quality"] = stats.quality;
    state.counters["msaa"] = stats.samples;
    state.counters["shadow_map"] = stats.shadowMapSize;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
    s.renderer->Detach();
}

// At the device's default quality (no level set).
// The goal: at the default quality the Finale takes at most 4 empty frames; the run is marked
// failed when it takes more.
void BM_RenderFinale(benchmark::State& state) {
    Screen::Reset();
    RenderLevel(state, "Finale", false);
    constexpr double kGoal = 4;
    if (auto ratio = state.counters.find("x_empty_frame");
        ratio != state.counters.end() && ratio->second.value > kGoal) {
        state.SkipWithError(("the default quality's frame is " +
                             std::to_string(ratio->second.value) + " empty frames, above " +
                             std::to_string(kGoal))
                                .c_str());
    }
}
BENCHMARK(BM_RenderFinale)->Unit(benchmark::kMicrosecond);

void BM_RenderStress(benchmark::State& state) {
    Screen::Reset();
    RenderLevel(state, "Stress", true);
}
BENCHMARK(BM_RenderStress)->Unit(benchmark::kMicrosecond);

// From the highest level down.
void EachLevel(benchmark::internal::Benchmark* b) {
    for (int level = Screen::HighestQuality; level >= Screen::LowestQuality; --level)
        b->Arg(level);
}

// The table by quality level: each level as the live tuner applies it, the level and the
// resolution scaled by (level + 8) / 18 (the GM controller's multiplier).
void ApplyQuality(int level) {
    Screen::Reset();
    Screen::SetQualityLevel(level);
    float m = (static_cast<float>(level) + 8.0f) / 18.0f;
    Screen::SetResolution(static_cast<int>(std::nearbyint(m * Screen::HeadlessWidth)),
                          static_cast<int>(std::nearbyint(m * Screen::HeadlessHeight)), true);
}

void BM_RenderFinaleAtQuality(benchmark::State& state) {
    ApplyQuality(static_cast<int>(state.range(0)));
    RenderLevel(state, "Finale", false);
    Screen::Reset();
}
BENCHMARK(BM_RenderFinaleAtQuality)->Apply(EachLevel)->Unit(benchmark::kMicrosecond);

void BM_RenderStressAtQuality(benchmark::State& state) {
    ApplyQuality(static_cast<int>(state.range(0)));
    RenderLevel(state, "Stress", true);
    Screen::Reset();
}
BENCHMARK(BM_RenderStressAtQuality)->Apply(EachLevel)->Unit(benchmark::kMicrosecond);

// A whole frame of the stress level with 50 or more bullets in flight: the game's step with
// the renderer in its render phase, finished on the GPU; with `render` false, the same
// frames headless, the baseline the rendered frame is read against.
void WholeFrameStress(benchmark::State& state, bool render) {
    Scene s = Start("Stress", true, render);
    if (!s.run || (render && !s.renderer)) {
        state.SkipWithError("the stress level never had 50 bullets in flight");
        return;
    }
    if (s.renderer) s.renderer->SetPresent(true);
    for (auto _ : state) {
        s.run->world().Step(1.0f / 60);
        if (s.renderer) s.renderer->Finish();
        if (InFlight() < 50) {
            state.PauseTiming();
            if (s.renderer) s.renderer->Detach();
            s = {};  // the old world goes before a new one starts
            s = Start("Stress", true, render);
            state.ResumeTiming();
            if (!s.run || (render && !s.renderer)) break;
        }
    }
    if (s.renderer) {
        state.counters["draw_calls"] = s.renderer->stats().drawCalls;
        state.counters["particles"] = s.renderer->stats().particles;
        s.renderer->Detach();
    }
}

void BM_WholeFrameStressRendered(benchmark::State& state) {
    WholeFrameStress(state, true);
}
BENCHMARK(BM_WholeFrameStressRendered)->Unit(benchmark::kMicrosecond);

void BM_WholeFrameStressHeadlessBaseline(benchmark::State& state) {
    WholeFrameStress(state, false);
}
BENCHMARK(BM_WholeFrameStressHeadlessBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
