// Loading a level's colliders as a level change does: the text read and checked, the
// objects instantiated, then destroyed. All on one object, stacked at its origin as copies
// of {"type": "BoxCollider"} added to a shipped level's object are, against the baseline
// of the same colliders one per object, the objects spread over a plane (placed in a line,
// in order, they would make Bullet's bounding-volume tree a chain, and its inserts, not the
// loader, would set the pace).
//
// Loading is to be linear in the components of one object: the one-object benchmark fails
// when the time per component at its largest size is more than 1.5 times that at its
// smallest (both measured in the same run).
#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"

using namespace Engine;

namespace {

constexpr int kSmallest = 1000;
constexpr int kLargest = 20000;
constexpr double kMaxGrowth = 1.5;

std::string OneObject(int count) {
    std::string text = R"({"name": "Many", "components": [)";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? ", " : "") + R"({"type": "BoxCollider"})";
    return text + "]}";
}

std::string SeparateObjects(int count) {
    std::string text = R"({"name": "Many", "children": [)";
    for (int i = 0; i < count; ++i) {
        text += std::string(i ? ", " : "") + R"({"name": "C)" + std::to_string(i) +
                R"(", "position": [)" + std::to_string(i * 7919 % 1000) + ", 0, " +
                std::to_string(i * 104729 % 997) + R"(], "components": [{"type": "BoxCollider"}]})";
    }
    return text + "]}";
}

// Reads, checks, instantiates and destroys the text; returns the seconds per component.
double Load(benchmark::State& state, const std::string& text) {
    RegisterPhysicsTypes();
    World world;
    const auto count = static_cast<double>(state.range(0));
    double spent = 0;  // seconds of CPU: the machine may be shared
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        Template t;
        std::string error;
        if (!Resources::Parse(text, "bench.json", t, error) || !Scene::Check(t, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        GameObject* root = world.scene().Instantiate(t);
        benchmark::DoNotOptimize(root);
        world.scene().LoadEmptyScene();
        spent += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    const double perComponent = spent / (static_cast<double>(state.iterations()) * count);
    state.counters["us_per_component"] = perComponent * 1e6;
    return perComponent;
}

// The time per component at each size, as this run measured it.
std::map<int64_t, double>& PerComponent() {
    static std::map<int64_t, double> measured;
    return measured;
}

void BM_LoadCollidersOnOneObject(benchmark::State& state) {
    PerComponent()[state.range(0)] = Load(state, OneObject(static_cast<int>(state.range(0))));
    if (state.range(0) != kLargest) return;
    auto smallest = PerComponent().find(kSmallest);
    if (smallest == PerComponent().end()) {
        state.SetLabel("growth not checked: the smallest size did not run");
        return;
    }
    const double growth = PerComponent()[kLargest] / smallest->second;
    state.counters["growth"] = growth;
    if (growth > kMaxGrowth) {
        const std::string what = "time per component grew " + std::to_string(growth) + "x from " +
                                 std::to_string(kSmallest) + " to " + std::to_string(kLargest) +
                                 " components (at most " + std::to_string(kMaxGrowth) + "x)";
        state.SkipWithError(what.c_str());
    }
}
BENCHMARK(BM_LoadCollidersOnOneObject)
    ->Arg(kSmallest)
    ->Arg(5000)
    ->Arg(kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LoadCollidersOnSeparateObjects(benchmark::State& state) {
    Load(state, SeparateObjects(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadCollidersOnSeparateObjects)
    ->Arg(kSmallest)
    ->Arg(5000)
    ->Arg(kLargest)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
