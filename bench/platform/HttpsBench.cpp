// The main thread's cost of HTTPS requests: 20 requests to a loopback TLS server started
// in one frame, then one poll per frame until all have completed. Each iteration is one such
// batch; the counters give the longest frame seen and the frames a batch took.
//
// Baseline: the same batch on a libcurl multi handle driven from the frame itself (each
// frame's poll runs the transfers: connects, handshakes, reads), which is how requests
// were made before the client moved its transfers to a thread of its own.
//
// Arg 0: trust a one-certificate CA file; arg 1: trust the system's bundle (about 140
// certificates) with the test CA appended, the size of the store a default client reads.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "tests/engine/platform/LoopbackServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Requests = 20;

struct Fixture {
    Fixture() : server(certificates.serverCert, certificates.serverKey) {
        // A thread per connection of a batch, so that no request waits for a kept-alive one.
        server.Http().new_task_queue = [] { return new httplib::ThreadPool(2 * Requests); };
        // One request per connection: every request pays a full TCP and TLS handshake.
        server.Http().set_keep_alive_max_count(1);
        server.Http().Post("/ping", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ServerReturnCode\":0}", "application/json");
        });
        server.Start();
        systemSized = certificates.dir.path() / "system-and-test.pem";
        std::ofstream out(systemSized);
        out << std::ifstream("/etc/ssl/certs/ca-certificates.crt").rdbuf();
        out << std::ifstream(certificates.caFile).rdbuf();
    }
    std::string Trust(int kind) const {
        return kind == 0 ? certificates.caFile.string() : systemSized.string();
    }

    PlatformTests::TestCertificates certificates;
    PlatformTests::LoopbackServer server;
    std::filesystem::path systemSized;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

struct FrameStats {
    double longest = 0;
    double longestSend = 0;  // the frame that starts the batch
    double frames = 0;
    double overOneMs = 0;
    void Add(Clock::duration frame, bool sending = false) {
        const double ms = std::chrono::duration<double, std::milli>(frame).count();
        longest = std::max(longest, ms);
        if (sending) longestSend = std::max(longestSend, ms);
        overOneMs += ms > 1 ? 1 : 0;
        ++frames;
    }
};

void Report(benchmark::State& state, const FrameStats& stats, int failures) {
    state.counters["longest_frame_ms"] = stats.longest;
    state.counters["longest_first_frame_ms"] = stats.longestSend;
    state.counters["frames_over_1ms"] = stats.overOneMs;
    state.counters["frames_per_batch"] = stats.frames / static_cast<double>(state.iterations());
    if (failures > 0) state.SkipWithError("some requests failed");
}

void BM_HttpsBatchFrames(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.certificates.ok) return state.SkipWithError("openssl could not make the test CA");
    Engine::HttpClient client;
    client.SetCaFile(f.Trust(static_cast<int>(state.range(0))));
    FrameStats stats;
    int failures = 0;
    for (auto _ : state) {
        int done = 0;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < Requests; ++i) {
            client.Send(Engine::HttpRequest(f.server.Url("/ping"), Engine::HttpForm(), 10),
                        [&](const Engine::HttpResponse& r) {
                            ++done;
                            failures += r.IsSuccess() ? 0 : 1;
                        });
        }
        client.Poll();
        stats.Add(Clock::now() - start, true);
        while (done < Requests) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            start = Clock::now();
            client.Poll();
            stats.Add(Clock::now() - start);
        }
    }
    Report(state, stats, failures);
}
BENCHMARK(BM_HttpsBatchFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpsBatchFramesOnTheFrameBaseline(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.certificates.ok) return state.SkipWithError("openssl could not make the test CA");
    const std::string trust = f.Trust(static_cast<int>(state.range(0)));
    CURLM* multi = curl_multi_init();
    FrameStats stats;
    int failures = 0;
    const std::string url = f.server.Url("/ping");
    for (auto _ : state) {
        std::vector<CURL*> easies;
        Clock::time_point start = Clock::now();
        for (int i = 0; i < Requests; ++i) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, "");
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
            curl_easy_setopt(easy, CURLOPT_CAINFO, trust.c_str());
            curl_easy_setopt(
                easy, CURLOPT_WRITEFUNCTION,
                +[](char*, std::size_t size, std::size_t n, void*) { return size * n; });
            curl_multi_add_handle(multi, easy);
            easies.push_back(easy);
        }
        int running = Requests;
        for (bool first = true; running > 0; first = false) {
            if (!first) {
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                start = Clock::now();
            }
            curl_multi_perform(multi, &running);
            stats.Add(Clock::now() - start, first);
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued))
            failures += message->msg == CURLMSG_DONE && message->data.result != CURLE_OK ? 1 : 0;
        for (CURL* easy : easies) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
    }
    curl_multi_cleanup(multi);
    Report(state, stats, failures);
}
BENCHMARK(BM_HttpsBatchFramesOnTheFrameBaseline)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
