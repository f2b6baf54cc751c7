// The GM client in a headless engine against the reference service over HTTPS on loopback,
// with a CA made by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/platform/Preferences.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmLiveTune.h"
#include "gm/core/RemoteSettings/RemoteVariable.h"
#include "tests/gm/core/GmFixture.h"
#include "tests/services/gm-server/GmServerProcess.h"

namespace {

using Engine::LogChannel;
using GmServerTests::GmServerProcess;
using KorvexGM::KorGm;
using KorvexGM::KorGmControllerBase;
using KorvexGM::Models::InitializationStatus;

std::vector<std::string> Names(const GmServerTests::Fields& fields) {
    std::vector<std::string> names;
    for (const auto& [name, value] : fields)
        names.push_back(name);
    return names;
}

std::string Value(const GmServerTests::Fields& fields, const std::string& name) {
    for (const auto& [n, v] : fields) {
        if (n == name) return v;
    }
    return "<absent>";
}

class GmEndToEnd : public TestSupport::EngineTest {
protected:
    GmEndToEnd() {
        Engine::Preferences::OpenShared(dataDir.path());
        Engine::AdvertisingIdentifier::Reset();
        KorvexLog::KorLog::IsDebugModeOn = true;
    }
    ~GmEndToEnd() override {
        KorvexLog::KorLog::IsDebugModeOn = false;
        Engine::HttpClient::Shared().SetCaFile("");
    }

    void Configure(const GmServerProcess& server, const std::string& caFile = "") {
        KorGm::Configure({server.BaseUrl(), GmServerProcess::GameId, GmServerProcess::SecretKey,
                          caFile.empty() ? server.Certificates().caFile.string() : caFile});
    }
    void AddController() {
        scene().CreateGameObject("GM").AddComponent<KorvexGames::KorGmController>();
    }
    // Steps 60 fps frames, with a little wall time between them for the network, until the
    // condition holds or `limit` of wall time has passed.
    bool RunUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            world.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool Logged(LogChannel channel, const std::string& text) const {
        for (const auto& line : log.Texts(channel)) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(GmEndToEnd, TheControllerInitializesAndTheServiceStoresTheRequestInOrder) {
    GmServerProcess server(R"("remoteSettings":{"idfaAuthorizationInterval":9},)"
                           R"("gameSettings":{"liveTuneEnabled":false},)"
                           R"("abTest":{"abTestId":5,"groups":3})");
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    Configure(server);
    KorvexGM::RemoteSettings::RemoteInt interval("idfaAuthorizationInterval", 3);
    AddController();
    ASSERT_TRUE(RunUntil([] { return KorGmControllerBase::IsInitialized(); }));
    EXPECT_TRUE(KorGm::IsInitialized());
    EXPECT_EQ(interval.Value, 9);

    const auto stored = server.Stored("initialize");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].playerId, KorGm::PlayerId());
    // The service keeps every field but the key, in the order sent.
    EXPECT_EQ(Names(stored[0].fields),
              (std::vector<std::string>{"clientApiVersion", "gameId", "platform", "environment",
                                        "deviceId", "userAge", "lang", "deviceModel", "deviceOs",
                                        "clientVersion", "refSource", "adjustId"}));
    EXPECT_EQ(Value(stored[0].fields, "deviceId"), KorGm::Config()->DeviceId);
    EXPECT_EQ(Value(stored[0].fields, "clientVersion"), "1");
    EXPECT_EQ(KorGm::Config()->AbTestId, 5);
    EXPECT_EQ(KorGm::Config()->AbTestGroup, KorGm::PlayerId() % 3 + 1);
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(GmServerProcess::SecretKey), std::string::npos) << line.text;
}

TEST_F(GmEndToEnd, FailedAttemptsAreRetriedWithTheLongerTimeOut) {
    // The first attempt's 5 s time-out ends it before the service's 5.5 s delay; the next
    // attempts wait 10 s, so the same delay is waited out.
    GmServerProcess server(R"("faults":{"initialize":{"count":1,"kind":"delay","delayMs":5500}})");
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    Configure(server);
    std::vector<InitializationStatus> statuses;
    KorGm::StatusChanged().Add([&](InitializationStatus s) { statuses.push_back(s); });
    AddController();
    ASSERT_TRUE(RunUntil([] { return KorGm::Status() == InitializationStatus::Failed; },
                         std::chrono::seconds(8)));
    EXPECT_TRUE(Logged(LogChannel::Error, "Initialization FAILED!\nresponseCode: 0\nerror: "));
    ASSERT_TRUE(server.InjectFault("initialize", "status", 1, 500));
    // Retried 10 s of real time later: a 500.
    ASSERT_TRUE(RunUntil([&] { return statuses.size() == 5; }, std::chrono::seconds(5)));
    EXPECT_TRUE(Logged(LogChannel::Error, "Initialization FAILED!\nresponseCode: 500"));
    // The next retry waits out the same delay that ended the first attempt.
    ASSERT_TRUE(server.InjectFault("initialize", "delay", 1, 0, 5500));
    ASSERT_TRUE(RunUntil([] { return KorGm::IsInitialized(); }, std::chrono::seconds(15)));
    using S = InitializationStatus;
    EXPECT_EQ(statuses,
              (std::vector<S>{S::Initializing, S::Failed, S::Initializing,
                              S::RetryingToSolveConnectionProblems, S::Failed, S::Initializing,
                              S::RetryingToSolveConnectionProblems, S::Initialized}));
    // The timed-out first attempt was still received and answered by the service.
    EXPECT_EQ(server.Stored("initialize").size(), 2u);
}

TEST_F(GmEndToEnd, OfflineTheGameStartsFromTheSettingsCachedOnline) {
    {
        GmServerProcess server(R"("remoteSettings":{"idfaAuthorizationInterval":7})");
        ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
        Engine::World online;
        Configure(server);
        online.scene().CreateGameObject("GM").AddComponent<KorvexGames::KorGmController>();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!KorGmControllerBase::IsInitialized() &&
               std::chrono::steady_clock::now() < deadline) {
            online.Step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(KorGm::IsInitialized());
    }
    // The next launch: the service is gone.
    GmServerProcess stopped;
    const std::string url = stopped.BaseUrl();
    stopped.Stop();
    KorGm::Configure({url, GmServerProcess::GameId, GmServerProcess::SecretKey, ""});
    KorvexGM::RemoteSettings::RemoteInt interval("idfaAuthorizationInterval", 3);
    AddController();
    ASSERT_TRUE(RunUntil([] { return KorGmControllerBase::IsInitialized(); }));
    EXPECT_FALSE(KorGm::IsInitialized());
    EXPECT_EQ(interval.Value, 7);
    EXPECT_TRUE(Logged(LogChannel::Error, "Korvex GM is not initialized yet!"));
}

TEST_F(GmEndToEnd, LiveTuneReportsTheFinalSetting) {
    GmServerProcess server(R"("gameSettings":{"liveTuneEnabled":true})");
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    Configure(server);
    AddController();
    ASSERT_TRUE(RunUntil([] { return KorGm::IsInitialized(); }));
    // The quick tune measures 60 fps against 60 and leaves the setting; a snapshot at the
    // target then makes it final, which stores and reports it.
    world.RunFor(2.5f, 60);
    KorvexGM::KorGmLiveTune& tune = *KorGm::LiveTune();
    tune.TakeSnapshot(1);
    world.RunFor(1.5f, 60);
    tune.ApplyResult();
    EXPECT_TRUE(tune.IsTuningCompleted);
    ASSERT_TRUE(RunUntil([&] { return server.Stored("performance").size() == 1; }));
    const auto report = server.Stored("performance")[0];
    EXPECT_EQ(report.playerId, std::nullopt);  // the report names the device only
    EXPECT_EQ(Names(report.fields),
              (std::vector<std::string>{"clientApiVersion", "gameId", "deviceModel", "deviceOs",
                                        "qualitySetting", "initialFps", "finalFps"}));
    EXPECT_EQ(Value(report.fields, "qualitySetting"), "10");
    // A 1/60 s frame as a float reads 59.99... frames per second, cut to 59.
    EXPECT_EQ(Value(report.fields, "initialFps"), "59");
    EXPECT_EQ(Value(report.fields, "finalFps"), "59");
    EXPECT_EQ(Engine::Preferences::Shared().GetInt("qualitySetting"), 10);
    ASSERT_TRUE(RunUntil([&] { return Logged(LogChannel::Info, "Performance report is sent!"); }));
}

TEST_F(GmEndToEnd, AServiceWhoseCertificateDoesNotVerifyIsRefused) {
    GmServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    PlatformTests::TestCertificates other;  // another CA, which did not sign the service's
    ASSERT_TRUE(other.ok);
    Configure(server, other.caFile.string());
    AddController();
    ASSERT_TRUE(RunUntil([] { return KorGm::Status() == InitializationStatus::Failed; }));
    EXPECT_FALSE(KorGm::IsInitialized());
    EXPECT_TRUE(Logged(LogChannel::Error, "Initialization FAILED!\nresponseCode: 0\nerror: SSL"));
    EXPECT_TRUE(server.Stored("initialize").empty());
}

}  // namespace
