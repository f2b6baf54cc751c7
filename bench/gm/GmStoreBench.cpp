// The store alone, without HTTP: one request stored, on SQLite (a file, WAL with
// synchronous=NORMAL) and on the tests' private PostgreSQL cluster (fsync off). A session
// report is one INSERT; a progress report is a transaction under its player's lock that
// also finds the player's previous report (to tell a resend apart). Baseline: the session
// report's plain INSERT on the same engine, so the progress path's extra cost shows beside it.
// Each thread stores as a player of its own.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "services/gm-server/GmStore.h"
#include "tests/services/gm-server/PostgresCluster.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int MostThreads = 8;

GmServer::GmStore* Store(bool postgresql) {
    static TestSupport::TempDir dir;
    static std::unique_ptr<GmServer::GmStore> stores[2];
    static std::once_flag opened[2];
    std::call_once(opened[postgresql], [&] {
        std::string error;
        const std::string location = postgresql
                                         ? GmServerTests::PostgresCluster::Shared().FreshDatabase()
                                         : (dir.path() / "bench.sqlite").string();
        stores[postgresql] = GmServer::GmStore::Open(location, error, MostThreads);
        for (int p = 0; stores[postgresql] && p < MostThreads; ++p)
            stores[postgresql]->RegisterPlayer(42, "device-" + std::to_string(p), error);
    });
    return stores[postgresql].get();
}

std::atomic<int64_t> nextDuration{1};

void Record(benchmark::State& state, bool postgresql, const char* kind) {
    GmServer::GmStore* store = Store(postgresql);
    if (store == nullptr) return state.SkipWithError("the store did not open");
    const std::string player = std::to_string(state.thread_index() + 1);
    std::string error;
    for (auto _ : state) {
        const std::string seconds = std::to_string(nextDuration++);
        const GmServer::Fields fields = {
            {"clientApiVersion", "1.1"},
            {"gameId", "42"},
            {"playerId", player},
            {"progress",
             R"([{"stepName":"L001","stepCount":1,"stepDuration":)" + seconds + R"(,"status":1}])"},
            {"duration", seconds}};
        if (!store->Record(kind, 42, std::stoll(player), fields, error))
            return state.SkipWithError(error.c_str());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_StoreProgressReport(benchmark::State& state) {
    Record(state, state.range(0) == 1, "updatePlayerProgress");
}
void BM_StoreSessionReportBaseline(benchmark::State& state) {
    Record(state, state.range(0) == 1, "updateSession");
}

// Arg 0: SQLite, 1: PostgreSQL.
BENCHMARK(BM_StoreProgressReport)->Arg(0)->Arg(1)->Threads(1)->Threads(MostThreads)->UseRealTime();
BENCHMARK(BM_StoreSessionReportBaseline)
    ->Arg(0)
    ->Arg(1)
    ->Threads(1)
    ->Threads(MostThreads)
    ->UseRealTime();

}  // namespace
