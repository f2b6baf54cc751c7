// The stat store's reads and writes by key, on the game's four player stats. Neither touches
// the preferences; a write that changes the value marks the stat dirty.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "foundation/stats/PlayerStats.h"

using namespace Plugins::VelStats;

namespace {

std::shared_ptr<StatMap> PlayerStatsDeclaration() {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    auto stats = std::make_shared<StatMap>();
    stats->Add<IntStat>("CurrencyAmount", 0, kMax);
    stats->Add<IntStat>("PlayerLevel", 1, kMax);
    stats->Add<BoolStat>("FirstLevelCompleted", false);
    stats->Add<BoolStat>("Vibration", true);
    return stats;
}

// A world with the store initialised on preferences in a fresh temporary folder.
class InitializedStore {
public:
    InitializedStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stats-bench-XXXXXX").string();
        _folder = mkdtemp(pattern.data());
        Engine::Preferences::OpenShared(_folder);
        PlayerStats::Initialize(PlayerStatsDeclaration());
    }
    // The store file stays open until the next OpenShared; removing it is safe meanwhile.
    ~InitializedStore() { std::filesystem::remove_all(_folder); }

private:
    Engine::World _world;
    std::filesystem::path _folder;
};

void BM_GetInt(benchmark::State& state) {
    InitializedStore store;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerStats::Get<std::int32_t>("PlayerLevel"));
}
BENCHMARK(BM_GetInt);

void BM_GetBool(benchmark::State& state) {
    InitializedStore store;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlayerStats::Get<bool>("Vibration"));
}
BENCHMARK(BM_GetBool);

// Every write changes the value, so each one marks the stat dirty and raises its Changed.
void BM_SetIntChanging(benchmark::State& state) {
    InitializedStore store;
    std::int32_t value = 1;
    for (auto _ : state) {
        value = value == 1 ? 2 : 1;
        PlayerStats::Set<std::int32_t>("PlayerLevel", value);
    }
}
BENCHMARK(BM_SetIntChanging);

// Writes of the value the stat already has change nothing.
void BM_SetIntUnchanged(benchmark::State& state) {
    InitializedStore store;
    for (auto _ : state)
        PlayerStats::Set<std::int32_t>("PlayerLevel", 1);
}
BENCHMARK(BM_SetIntUnchanged);

}  // namespace
