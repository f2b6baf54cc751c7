// The cost to the main thread of a level's end for the progress tracker: stopping the step,
// storing it and queueing its send. Requests go to a fake transport (no network). Each case
// runs twice: on a preference store on disk (one SQLite transaction a write) and on a store
// that lives in memory, whose difference is the write's share. Baseline: the same preference
// write alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmWebRequest.h"
#include "gm/reporting/KorGmPlayerProgress.h"
#include "tests/support/TempDir.h"

namespace {

using KorvexGM::KorGm;
using KorvexGM::KorGmPlayerProgress;

// An initialized GM client whose requests wait in `pending` until answered.
class Client {
public:
    explicit Client(bool onDisk) {
        // A folder that is a file cannot hold a store: the preferences then live in memory.
        const std::filesystem::path store = onDisk ? _folder.path() : _folder.path() / "file";
        if (!onDisk) std::fclose(std::fopen(store.c_str(), "w"));
        Engine::Preferences::OpenShared(store);
        Engine::Preferences::Shared().SetInt(KorGmPlayerProgress::GameStartKey, 1);
        KorvexGM::KorGmWebRequest::SetTransport(
            [this](Engine::HttpRequest, Engine::HttpClient::Callback complete) {
                pending.push_back(std::move(complete));
            });
        KorGm::Configure({"http://127.0.0.1:9/gm", 42, "bench-key", ""});
        KorGm facade(KorvexGM::Models::KorGmGameSettings("", false, false, false));
        KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, "bench-key"));
        AnswerAll(R"({"ServerReturnCode":0,"playerId":7,"gameSettings":{"trackProgress":true}})");
    }

    // Runs frames until a request is waiting, then answers every waiting one.
    void AnswerAll(const std::string& body) {
        for (int i = 0; i < 10 && pending.empty(); ++i)
            _world.Step(1.0f / 60.0f);
        Engine::HttpResponse response;
        response.statusCode = 200;
        response.body = body;
        for (auto& complete : std::exchange(pending, {}))
            complete(response);
        _world.Step(1.0f / 60.0f);
    }
    bool IsPersistent() const { return Engine::Preferences::Shared().IsPersistent(); }

    std::vector<Engine::HttpClient::Callback> pending;

private:
    Engine::LogCapture _log;  // the memory store's complaint stays out of the figures
    TestSupport::TempDir _folder;
    Engine::World _world;
};

// A level ends while nothing is being sent: the step is stored and its send registered.
void BM_StopProgressAndQueueSend(benchmark::State& state) {
    Client client(state.range(0) == 1);
    KorGmPlayerProgress& progress = *KorGm::PlayerProgress();
    for (auto _ : state) {
        progress.StartProgress(1);
        progress.StopProgress(1, 0);
        state.PauseTiming();
        client.AnswerAll(R"({"ServerReturnCode":0})");
        state.ResumeTiming();
    }
    if (progress.FinalizedProgress().Count() != 0) state.SkipWithError("a send was not delivered");
    state.SetLabel(client.IsPersistent() ? "store on disk" : "store in memory");
}
BENCHMARK(BM_StopProgressAndQueueSend)->Arg(1)->Arg(0);

// A level ends while the report of the one before is in flight: the step waits, stored with
// the other.
void BM_StopProgressDuringSend(benchmark::State& state) {
    Client client(state.range(0) == 1);
    KorGmPlayerProgress& progress = *KorGm::PlayerProgress();
    int waited = 0;
    for (auto _ : state) {
        state.PauseTiming();
        progress.StartProgress(1);
        progress.StopProgress(1, 0);
        progress.StartProgress(2);
        state.ResumeTiming();
        progress.StopProgress(2, 0);
        state.PauseTiming();
        waited += static_cast<int>(progress.WaitingProgress().size());
        client.AnswerAll(R"({"ServerReturnCode":0})");  // the first report
        client.AnswerAll(R"({"ServerReturnCode":0})");  // the follow-up with the waiting step
        state.ResumeTiming();
    }
    if (waited != static_cast<int>(state.iterations()))
        state.SkipWithError("a step did not wait for the send in flight");
    state.SetLabel(client.IsPersistent() ? "store on disk" : "store in memory");
}
BENCHMARK(BM_StopProgressDuringSend)->Arg(1)->Arg(0);

// The baseline: the preference write of a stored form of one step, alone.
void BM_StoredFormWrite(benchmark::State& state) {
    TestSupport::TempDir folder;
    Engine::Preferences prefs(folder.path());
    std::string form =
        R"({"m_keys":["L0010"],"m_values":[{"stepName":"L001","stepCount":1,"stepDuration":12,"status":0}]})";
    int n = 0;
    for (auto _ : state) {
        // A changed value each time, as SQLite skips a page whose bytes stay the same.
        form[form.size() - 14] = static_cast<char>('0' + ++n % 10);
        prefs.SetString(KorGmPlayerProgress::PlayerProgressKey, form);
    }
    if (!prefs.IsPersistent()) state.SkipWithError(prefs.Error().c_str());
}
BENCHMARK(BM_StoredFormWrite);

}  // namespace
