// Preference writes (one committed transaction each, WAL with synchronous=NORMAL) and
// reads, on a store in a fresh temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Preferences.h"

namespace {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ricochet-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        _path = pattern;
    }
    ~TemporaryFolder() { std::filesystem::remove_all(_path); }
    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
};

// A store holding `keys` small values besides the one under test.
void Fill(Engine::Preferences& prefs, int keys) {
    for (int i = 0; i < keys; ++i)
        prefs.SetString("stat" + std::to_string(i), "value " + std::to_string(i));
}

void BM_PreferenceWriteInt(benchmark::State& state) {
    TemporaryFolder folder;
    Engine::Preferences prefs(folder.path());
    Fill(prefs, 100);
    int value = 0;
    for (auto _ : state)
        prefs.SetInt("level", ++value);
    if (!prefs.IsPersistent()) state.SkipWithError(prefs.Error().c_str());
}
BENCHMARK(BM_PreferenceWriteInt);

void BM_PreferenceWriteString(benchmark::State& state) {
    TemporaryFolder folder;
    Engine::Preferences prefs(folder.path());
    Fill(prefs, 100);
    std::string value(static_cast<std::size_t>(state.range(0)), 'x');
    int n = 0;
    for (auto _ : state) {
        // A changed value each time: SQLite skips rewriting a page whose bytes stay the same.
        value[0] = static_cast<char>('a' + ++n % 26);
        prefs.SetString("gmLastActiveAt", value);
    }
    if (!prefs.IsPersistent()) state.SkipWithError(prefs.Error().c_str());
}
BENCHMARK(BM_PreferenceWriteString)->Arg(16)->Arg(4096);

void BM_PreferenceReadInt(benchmark::State& state) {
    TemporaryFolder folder;
    Engine::Preferences prefs(folder.path());
    Fill(prefs, 100);
    prefs.SetInt("level", 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.GetInt("level"));
}
BENCHMARK(BM_PreferenceReadInt);

void BM_PreferenceReadString(benchmark::State& state) {
    TemporaryFolder folder;
    Engine::Preferences prefs(folder.path());
    Fill(prefs, 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.GetString("stat42"));
}
BENCHMARK(BM_PreferenceReadString);

// Opening reads every value; the game does it once at start.
void BM_PreferenceOpen(benchmark::State& state) {
    TemporaryFolder folder;
    {
        Engine::Preferences prefs(folder.path());
        Fill(prefs, static_cast<int>(state.range(0)));
    }
    for (auto _ : state) {
        Engine::Preferences prefs(folder.path());
        benchmark::DoNotOptimize(prefs.HasKey("stat0"));
    }
}
BENCHMARK(BM_PreferenceOpen)->Arg(100)->Arg(1000);

}  // namespace
