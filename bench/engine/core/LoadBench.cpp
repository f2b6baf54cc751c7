// Loading a data file whose objects carry many components: all on one object against the
// same components spread over as many objects, which the loader has always handled in
// linear time.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsTypes.h"

using namespace Engine;

namespace {

// Trigger boxes scattered over a plane: placed in a line, in order, they would make Bullet's
// bounding-volume tree a chain, and its inserts, not the loader, would set the pace.
std::string Collider(int i) {
    return R"({"type": "BoxCollider", "isTrigger": true, "center": [)" +
           std::to_string(i * 7919 % 1000) + ", 0, " + std::to_string(i * 104729 % 997) +
           R"(], "size": [1, 1, 1]})";
}

std::string OneObject(int count) {
    std::string text = R"({"name": "Many", "components": [)";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") + Collider(i);
    return text + "]}";
}

std::string SeparateObjects(int count) {
    std::string text = R"({"name": "Many", "children": [)";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? ", " : "") + R"({"name": "C)" + std::to_string(i) +
                R"(", "components": [)" + Collider(i) + "]}";
    return text + "]}";
}

// Reads and checks the text as Resources::Load does a file.
void Load(benchmark::State& state, const std::string& text) {
    RegisterPhysicsTypes();
    World world;
    for (auto _ : state) {
        Template t;
        std::string error;
        if (!Resources::Parse(text, "bench.json", t, error) || !Scene::Check(t, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(t);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadCollidersOnOneObject(benchmark::State& state) {
    Load(state, OneObject(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadCollidersOnOneObject)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

void BM_LoadCollidersOnSeparateObjects(benchmark::State& state) {
    Load(state, SeparateObjects(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadCollidersOnSeparateObjects)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

// Loads and instantiates the text, then destroys what was made.
void Spawn(benchmark::State& state, const std::string& text) {
    RegisterPhysicsTypes();
    for (auto _ : state) {
        World world;
        Template t;
        std::string error;
        if (!Resources::Parse(text, "bench.json", t, error) || !Scene::Check(t, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(world.scene().Instantiate(t));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SpawnCollidersOnOneObject(benchmark::State& state) {
    Spawn(state, OneObject(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SpawnCollidersOnOneObject)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

void BM_SpawnCollidersOnSeparateObjects(benchmark::State& state) {
    Spawn(state, SeparateObjects(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SpawnCollidersOnSeparateObjects)->RangeMultiplier(2)->Range(1000, 8000)->Complexity();

}  // namespace
