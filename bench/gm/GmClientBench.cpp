// The GM client's cost to the frame: 20 requests to the reference service over HTTPS on
// loopback started in one frame by 20 routines, then one frame after another until every
// routine has its reply. The counters give the longest frame and the mean frame while
// requests are in flight. Baseline: the same world's frames with nothing in flight.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmWebRequest.h"
#include "tests/services/gm-server/GmServerProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Requests = 20;

// The server process is created on the first call and kept until the program exits, so repeated
// runs of the benchmark share it and its start-up falls outside the timed loop.
GmServerTests::GmServerProcess& Server() {
    static GmServerTests::GmServerProcess server;
    return server;
}

// The url is taken by value because the coroutine outlives the call that creates it, and a
// reference could dangle after a suspension. The two counters are raw pointers to locals of one
// iteration, so that iteration must not end before each routine has made its last write through
// them.
Engine::Routine Report(std::string url, int* finished, int* accepted) {
    Engine::HttpForm form = KorvexGM::KorGm::CreateRequest();
    form.AddField("deviceModel", "bench");
    form.AddField("qualitySetting", "7");
    const auto request = KorvexGM::KorGmWebRequest::Post(std::move(url), std::move(form), 10);
    co_yield request->Completion();
    // Counted whatever the status, so a refused request still lets the frame loop end; only a 200
    // also raises the accepted count.
    ++*finished;
    if (request->ResponseCode() == 200) ++*accepted;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_GmClientFramesWith20RequestsInFlight(benchmark::State& state) {
    GmServerTests::GmServerProcess& server = Server();
    if (!server.IsRunning()) return state.SkipWithError("gm-server did not start");
    Engine::World world;
    KorvexGM::KorGm::Configure({server.BaseUrl(), GmServerTests::GmServerProcess::GameId,
                                GmServerTests::GmServerProcess::SecretKey,
                                server.Certificates().caFile.string()});
    KorvexGM::KorGm::SetConfig(std::make_shared<KorvexGM::KorGmConfig>(
        GmServerTests::GmServerProcess::GameId, GmServerTests::GmServerProcess::SecretKey));
    const std::string url = KorvexGM::KorGm::KorGmTrackerUrl() + "/performance";
    // These run over all iterations of the run, while the two reply counters start again at zero
    // for each batch.
    double longest = 0, longestFirst = 0, total = 0, frames = 0, overOneMs = 0;
    int failed = 0;
    for (auto _ : state) {
        int finished = 0, accepted = 0;
        // Taken before the routines start, so the first frame includes the cost of starting them
        // as well as the step.
        Clock::time_point start = Clock::now();
        for (int i = 0; i < Requests; ++i)
            KorvexCoroutine::CoroutineController::StartCoroutine(Report(url, &finished, &accepted),
                                                                 "report" + std::to_string(i));
        world.Step(1.0f / 60.0f);
        longestFirst = std::max(longestFirst, Ms(Clock::now() - start));
        // The frame just stepped is recorded before the exit test, so the one that brings the last
        // reply counts too: replies complete after the third step give three frames.
        for (;;) {
            const double frame = Ms(Clock::now() - start);
            longest = std::max(longest, frame);
            overOneMs += frame > 1 ? 1 : 0;
            total += frame;
            ++frames;
            if (finished == Requests) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            // Restarted after the sleep, which keeps the pause out of the frame figures, though
            // the benchmark's own real time includes it.
            start = Clock::now();
            world.Step(1.0f / 60.0f);
        }
        failed += Requests - accepted;
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_first_frame_ms"] = longestFirst;
    state.counters["frames_over_1ms"] = overOneMs;
    state.counters["mean_frame_ms"] = total / frames;
    // A mean over batches: 12 frames in 3 iterations give 4.
    state.counters["frames_per_batch"] = frames / static_cast<double>(state.iterations());
    if (failed > 0) state.SkipWithError("some requests failed");
}
BENCHMARK(BM_GmClientFramesWith20RequestsInFlight)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GmClientIdleFramesBaseline(benchmark::State& state) {
    Engine::World world;
    // One step outside the timing keeps any first-step work of a new world out of the baseline.
    world.Step(1.0f / 60.0f);
    double longest = 0, overOneMs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        world.Step(1.0f / 60.0f);
        const double frame = Ms(Clock::now() - start);
        longest = std::max(longest, frame);
        overOneMs += frame > 1 ? 1 : 0;
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["frames_over_1ms"] = overOneMs;
}
BENCHMARK(BM_GmClientIdleFramesBaseline);

}  // namespace
