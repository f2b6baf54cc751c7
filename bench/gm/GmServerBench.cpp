// The reference service's throughput for "updatePlayerProgress" over HTTPS on loopback:
// N clients, each on its own kept-alive connection, posting reports one after another, each
// a new one (a stored row of its own): on SQLite (its own transaction, WAL with
// synchronous=NORMAL) and on a private PostgreSQL cluster (the tests' one: fsync off). Baseline:
// the same clients with a wrong secret key, refused before anything is stored, which times
// the HTTP, TLS and form work alone.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/services/gm-server/PostgresCluster.h"

namespace {

constexpr int RequestsPerClient = 100;

// Each report's step lasts a different number of seconds, so no two are the same report.
std::atomic<int64_t> nextDuration{1};

constexpr int MostClients = 8;

// Players 1 to MostClients: each client reports as a player of its own, as real ones do.
bool Register(const GmServerTests::GmServerProcess& server) {
    bool ok = true;
    for (int c = 0; c < MostClients; ++c) {
        auto fields = server.CommonFields();
        fields.emplace_back("deviceId", "bench-device-" + std::to_string(c));
        ok = ok && server.Post("/gm/initialize", fields).statusCode == 200;
    }
    return ok;
}

GmServerTests::GmServerProcess& Server(bool postgresql) {
    if (postgresql) {
        static GmServerTests::GmServerProcess server(
            "", {}, GmServerTests::PostgresCluster::Shared().FreshDatabase());
        static const bool registered = Register(server);
        (void)registered;
        return server;
    }
    static GmServerTests::GmServerProcess server;
    static const bool registered = Register(server);
    (void)registered;
    return server;
}

std::size_t Ignore(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// Posts `count` reports on one connection; the number that came back with status 200.
int Client(const std::string& url, const std::string& ca, const std::string& head, int count) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Ignore);
    curl_easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    int ok = 0;
    for (int i = 0; i < count; ++i) {
        const std::string body =
            head + std::to_string(nextDuration++) + "%2C%22status%22%3A1%7D%5D";
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
        long status = 0;
        if (curl_easy_perform(easy) == CURLE_OK)
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        ok += status == 200 ? 1 : 0;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    return ok;
}

void Run(benchmark::State& state, const std::string& secretKey, bool postgresql) {
    GmServerTests::GmServerProcess& server = Server(postgresql);
    if (!server.IsRunning()) return state.SkipWithError("gm-server did not start");
    const int clients = static_cast<int>(state.range(0));
    const std::string url = server.BaseUrl() + "/updatePlayerProgress";
    const std::string ca = server.Certificates().caFile.string();
    const std::string start =
        "clientApiVersion=1.1&secretKey=" + secretKey + "&gameId=42&playerId=";
    const std::string progress =
        "&progress=%5B%7B%22stepName%22%3A%22L001%22%2C%22stepCount%22%3A1%2C%22stepDuration%22%3A";
    int failed = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        std::atomic<int> ok{0};
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                const std::string head = start + std::to_string(c + 1) + progress;
                ok += Client(url, ca, head, RequestsPerClient);
            });
        for (auto& t : threads)
            t.join();
        failed += clients * RequestsPerClient - ok;
    }
    state.SetItemsProcessed(state.iterations() * clients * RequestsPerClient);
    if (failed > 0) state.SkipWithError("some requests failed");
}

void BM_GmServerProgressReports(benchmark::State& state) {
    Run(state, GmServerTests::GmServerProcess::SecretKey, false);
}
BENCHMARK(BM_GmServerProgressReports)
    ->Arg(1)
    ->Arg(MostClients)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GmServerProgressReportsPostgresql(benchmark::State& state) {
    Run(state, GmServerTests::GmServerProcess::SecretKey, true);
}
BENCHMARK(BM_GmServerProgressReportsPostgresql)
    ->Arg(1)
    ->Arg(MostClients)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_GmServerRefusedBeforeStorageBaseline(benchmark::State& state) {
    Run(state, "wrong-key", false);
}
BENCHMARK(BM_GmServerRefusedBeforeStorageBaseline)
    ->Arg(1)
    ->Arg(MostClients)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
