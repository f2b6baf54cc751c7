// The reporting against the reference GM service over HTTPS on loopback: runs of levels with
// injected faults, and a client killed with SIGKILL again and again, after which no finished
// step may be missing from the service's store.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/StrictJson.h"
#include "engine/platform/MonotonicClock.h"
#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmController.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/reporting/KorGmPlayerProgress.h"
#include "gm/reporting/KorGmReporting.h"
#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::LogChannel;
using GmServerTests::GmServerProcess;
using KorvexCoroutine::CoroutineController;
using KorvexGM::KorGm;
using KorvexGM::KorGmPlayerProgress;

// A bare JSON member without braces around it. Each server in these tests starts with it, so that
// step tracking is on for the client that initializes against it.
constexpr const char* TrackProgress = R"("gameSettings":{"trackProgress":true})";

// Gives the first field of that name. An absent field reads the same as an empty one, so comparing
// with a non-empty value fails in both cases.
std::string FieldOf(const GmServerTests::StoredRequest& row, const std::string& name) {
    for (const auto& [n, v] : row.fields) {
        if (n == name) return v;
    }
    return {};
}

// The step counts the service has received, by key (step name and status).
std::map<std::string, int> ReceivedSteps(const GmServerProcess& server) {
    // Each stored request carries a JSON list in its "progress" field, and the counts of equal
    // keys are added up over all requests: GameStart with status 1 sent once with count 1 and once
    // with count 2 gives GameStart1 = 3.
    std::map<std::string, int> received;
    for (const auto& row : server.Stored("updatePlayerProgress")) {
        std::string error;
        const auto list = Engine::StrictJson::Read(FieldOf(row, "progress"), "progress", error);
        EXPECT_TRUE(list && list->IsList()) << error;
        // EXPECT_TRUE does not leave the function, so a row that could not be read must be skipped
        // before the list is used.
        if (!list || !list->IsList()) continue;
        for (const Engine::Value& step : list->AsList()) {
            received[step.Find("stepName")->AsString() +
                     std::to_string(step.Find("status")->AsInt())] +=
                static_cast<int>(step.Find("stepCount")->AsInt());
        }
    }
    return received;
}

// Compares with "at least", not "equal": a step stopped 3 times and received 4 times passes,
// received twice it fails. Delivery may thus repeat a report but not lose one. Keys that only the
// service knows are ignored, since a client can die after storing a step and before printing it.
void ExpectEveryStepReceived(const std::map<std::string, int>& stopped,
                             const std::map<std::string, int>& received) {
    for (const auto& [key, count] : stopped) {
        const auto it = received.find(key);
        EXPECT_GE(it == received.end() ? 0 : it->second, count) << "steps " << key << " lost";
    }
}

// Runs the real client in the test process against a server process. Frames are stepped by hand
// while the network needs wall time, so the waits below are loops over both.
class ReportingEndToEnd : public TestSupport::EngineTest {
protected:
    ReportingEndToEnd() {
        Engine::Preferences::OpenShared(dataDir.path());
        KorvexLog::KorLog::IsDebugModeOn = true;
    }
    // Clock, debug flag and CA file are shared by the whole process, so they are put back here, or
    // the next test would run with a frozen clock or this server's certificate file.
    ~ReportingEndToEnd() override {
        Engine::MonotonicClock::UseSystem();
        KorvexLog::KorLog::IsDebugModeOn = false;
        Engine::HttpClient::Shared().SetCaFile("");
    }

    // The configuration has to be in place before the controller is added, as the controller
    // starts the client with it. ASSERT_TRUE needs the void return type, and on failure it leaves
    // only this method, not the calling test.
    void Start(const GmServerProcess& server) {
        KorGm::Configure({server.BaseUrl(), GmServerProcess::GameId, GmServerProcess::SecretKey,
                          server.Certificates().caFile.string()});
        scene().CreateGameObject("GM").AddComponent<KorvexGames::KorGmController>();
        ASSERT_TRUE(RunUntil([] { return KorGm::IsInitialized(); }));
    }
    // Steps frames of `dt` with a little wall time between them for the network, until the
    // condition holds or `limit` of wall time has passed.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(20), float dt = 0.05f) {
        // The deadline uses the steady clock and not MonotonicClock, which a test may have
        // stopped. The condition is checked before the first step, so one that already holds runs
        // no frame. With the default dt, game time passes up to 50 times faster than wall time: 30
        // ms are at most about 30 frames, or 1.5 s for the client.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // An empty store alone is not enough, since a send or a waiting retry may still be under way;
    // all three must be over at the same time.
    static bool AllDelivered() {
        return !Engine::Preferences::Shared().HasKey(KorGmPlayerProgress::PlayerProgressKey) &&
               !CoroutineController::IsCoroutineRunning(KorGmPlayerProgress::SendCoroutineKey) &&
               !CoroutineController::IsCoroutineRunning(KorGmPlayerProgress::RetryCoroutineKey);
    }
    bool Logged(LogChannel channel, const std::string& text) const {
        for (const auto& line : log.Texts(channel)) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(ReportingEndToEnd, EveryFinishedStepReachesTheServiceThroughInjectedFaults) {
    GmServerProcess server(TrackProgress);
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    Start(server);
    KorGmPlayerProgress& progress = *KorGm::PlayerProgress();
    // The count is how many requests the fault hits. In the list below the status is set only for
    // "status" and the delay only for "delay"; the other kinds leave them 0.
    struct Fault {
        const char* kind;
        int count;
        int status;
        int delayMs;
    };
    // Faults taken by the next reports, level by level; a time-out (the reply after the
    // client's 10 s) comes once, as it costs its 10 s of wall time.
    const std::vector<std::optional<Fault>> faults = {
        std::nullopt,
        Fault{"status", 1, 500, 0},
        Fault{"returnCode", 2, 0, 0},
        Fault{"malformed", 1, 0, 0},
        Fault{"drop", 1, 0, 0},
        Fault{"status", 1, 429, 0},
        Fault{"status", 2, 503, 0},
        Fault{"delay", 1, 0, 10500},
        std::nullopt,
        Fault{"returnCode", 1, 0, 0},
    };
    std::map<std::string, int> stopped;
    // The first StartProgress ends the GameStart step with status 1. The loop counts only level
    // steps, so this one is entered beforehand.
    stopped["GameStart1"] = 1;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        if (faults[i]) {
            ASSERT_TRUE(server.InjectFault("updatePlayerProgress", faults[i]->kind,
                                           faults[i]->count, faults[i]->status,
                                           faults[i]->delayMs));
        }
        // Read before StopProgress, so that the key names the level just played even if stopping
        // changes the saved level. Nothing is saved at first, which gives level 1.
        const int level =
            Engine::Preferences::Shared().GetInt(KorGmPlayerProgress::ProgressLevel, 1);
        progress.StartProgress();
        // A condition that never holds turns RunUntil into a plain delay, and its false result is
        // ignored.
        RunUntil([] { return false; }, std::chrono::milliseconds(30));
        // Rounds 0, 3, 6 and 9 end with status 0 and the other six with 1, so both kinds of key
        // occur.
        const int status = static_cast<int>(i % 3 == 0 ? 0 : 1);
        progress.StopProgress(status);
        ++stopped[KorvexGM::Models::PlayerProgress::LevelStepName(level) + std::to_string(status)];
        RunUntil([] { return false; }, std::chrono::milliseconds(60));
    }
    // The limit is above the default 20 s because the delayed reply alone uses up 10 s, and the
    // retries after the other faults come on top.
    ASSERT_TRUE(RunUntil(AllDelivered, std::chrono::seconds(60)));
    ExpectEveryStepReceived(stopped, ReceivedSteps(server));
    // 500, 429 and 503 are the injected statuses. Code 0 stands for no reply at all, from the
    // dropped or the timed-out request. Code 200 is a reply that arrived but was refused for its
    // content, from the "returnCode" and "malformed" faults.
    for (const char* code : {"responseCode: 500", "responseCode: 0", "responseCode: 429",
                             "responseCode: 503", "responseCode: 200"})
        EXPECT_TRUE(
            Logged(LogChannel::Error, std::string("UpdatePlayerProgress REJECTED! ") + code))
            << code;
}

TEST_F(ReportingEndToEnd, SessionsAndOneOffReportsReachTheService) {
    GmServerProcess server(TrackProgress);
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    // The session's stopwatch stands still but for the 3 s the test gives it.
    Engine::MonotonicClock::Advance({});
    Start(server);
    KorvexGM::KorGmReporting& reporting = *KorGm::Reporting();
    reporting.SaveAdWatched(KorvexGM::Models::AdFormat::Banner);
    // The clock must move after the start and before the pause, so that exactly these 3 s fall
    // into the session that is reported.
    Engine::MonotonicClock::AdvanceSeconds(3);
    world.SendApplicationPause(true);
    world.SendApplicationPause(false);

    // Set before the token is sent, so that the first attempt meets the 500 and the token can only
    // arrive through a retry.
    ASSERT_TRUE(server.InjectFault("updatePlayerPushAttributes", "status", 1, 500));
    reporting.UpdatePushToken("push-token-e2e");
    // Empty until the callback has run, which keeps "not answered yet" apart from "refused".
    std::optional<bool> approved;
    reporting.Payment(false, "receipt-e2e", true, 1.99, "USD",
                      [&](bool ok, const Engine::Value&) { approved = ok; });
    std::optional<bool> abTest;
    reporting.UpdateAbTestAttributes(3, 1, [&](bool ok) { abTest = ok; });
    // Here the optionals are tested only for having a value, so a refusal ends the wait at once
    // and fails at the expectations below instead of running into the time limit.
    ASSERT_TRUE(RunUntil([&] {
        return approved && abTest && KorGm::Config()->IsPushTokenSent() &&
               server.Stored("updateSession").size() == 1;
    }));
    EXPECT_TRUE(*approved);
    EXPECT_TRUE(*abTest);
    EXPECT_EQ(FieldOf(server.Stored("updateSession")[0], "duration"), "3");
    EXPECT_EQ(server.Stored("updatePlayerPushAttributes").size(), 1u);  // the 500 stored none
    EXPECT_EQ(FieldOf(server.Stored("payment")[0], "price"), "1.99");
    EXPECT_EQ(FieldOf(server.Stored("updatePlayerAbTestAttributes")[0], "abTestGroup"), "1");
}

// A client is killed with SIGKILL at random moments of a run of levels (5-150 ms after its first
// frame) and started again on the same data folder; afterwards the service holds every step the
// client had stopped.
TEST(ReportingKill, NoFinishedStepIsLostWhenTheClientIsKilled) {
    GmServerProcess server(TrackProgress);
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    // One folder for all runs: what a killed client had stored is found there by the next one, and
    // by the drain at the end.
    TestSupport::TempDir data;
    const std::vector<std::string> common = {PROGRESS_DRIVER,
                                             "--data-dir",
                                             data.path().string(),
                                             "--url",
                                             server.BaseUrl(),
                                             "--ca",
                                             server.Certificates().caFile.string(),
                                             "--secret",
                                             GmServerProcess::SecretKey};
    // The fixed seed repeats the same delays and driver seeds in each test run; where exactly a
    // kill lands still depends on the machine.
    std::mt19937 random(20261224);
    std::map<std::string, int> stopped;
    // Runs the driver; kills it after `killAfter` (or waits for it) and collects its lines.
    auto runDriver = [&](std::vector<std::string> args,
                         std::optional<std::chrono::milliseconds> killAfter) {
        // The pointers refer to the strings in args, which is taken by value and outlives the
        // fork. The array is built before the fork, so the child only has to make system calls.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        // O_CLOEXEC closes both pipe ends in the child at execv. The copy made by dup2 does not
        // inherit the flag, so the driver's stdout stays connected.
        if (pipe2(out, O_CLOEXEC) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit ends the child without running the test
            // program's exit handlers a second time, and 127 then shows up as a driver that ended
            // by itself.
            _exit(127);
        }
        // The parent must give up its write end, or the read loop below would never see the end of
        // the output.
        close(out[1]);
        std::string text;
        char buffer[4096];
        if (killAfter) {
            // Killed a while after its first frame, however long the start took.
            pollfd ready{out[0], POLLIN, 0};
            // The whole text is searched, as "ready" may arrive in pieces. After 10 s of silence,
            // or at the end of the output, the loop gives up and the kill follows anyway.
            while (text.find("ready\n") == std::string::npos && poll(&ready, 1, 10000) > 0) {
                const ssize_t n = read(out[0], buffer, sizeof buffer);
                if (n <= 0) break;
                text.append(buffer, static_cast<std::size_t>(n));
            }
            std::this_thread::sleep_for(*killAfter);
            kill(pid, SIGKILL);
        }
        // Lines printed during the sleep wait in the pipe and survive the kill. Reading goes on
        // until the driver's end is closed, so for the drain run this is also the wait for its
        // exit. It comes before waitpid so that a full pipe cannot block the driver.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // Only whole lines count: a kill may cut the last one.
        std::size_t start = 0;
        // Text such as "stopped GameStart1", a newline and "stop" counts GameStart1 once and drops
        // the rest. The 8 skipped characters are "stopped " with its space.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.starts_with("stopped ")) ++stopped[line.substr(8)];
        }
        return status;
    };
    const auto began = std::chrono::steady_clock::now();
    int kills = 0;
    for (; kills < 100; ++kills) {
        auto args = common;
        args.insert(args.end(), {"--seed", std::to_string(random())});
        const int status = runDriver(
            args, std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 150)(random)));
        // A driver that exits, for example with 2 for bad arguments, was not killed at work, and
        // its round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the driver ended by itself: " << status;
    }
    auto drain = common;
    drain.push_back("--drain");
    // No kill this time: the driver exits with 0 once its store is empty, or with 3 when its own
    // 60 s run out first.
    const int drained = runDriver(drain, std::nullopt);
    EXPECT_TRUE(WIFEXITED(drained) && WEXITSTATUS(drained) == 0) << drained;
    EXPECT_EQ(kills, 100);
    int steps = 0;
    for (const auto& [key, count] : stopped)
        steps += count;
    // Guards against an empty success: with 100 kills, more than one step per run must have ended
    // on average, or the comparison below would have little to check.
    EXPECT_GT(steps, 100) << "the kills came before most levels ended";
    ExpectEveryStepReceived(stopped, ReceivedSteps(server));
    RecordProperty("steps", steps);
    RecordProperty("seconds", static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                                   std::chrono::steady_clock::now() - began)
                                                   .count()));
}

}  // namespace
