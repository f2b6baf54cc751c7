#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/AdvertisingIdentifier.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UtcClock.h"
#include "foundation/log/KorLog.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmController.h"
#include "gm/core/KorGmWebRequest.h"
#include "tests/support/EngineTest.h"

namespace GmTests {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Stands in for the GM service: keeps every request the client sends and lets the test
// answer each one with an exact status and body, or with a transport failure.
class FakeService {
public:
    struct Sent {
        Engine::HttpRequest request;
        Engine::HttpClient::Callback complete;
        bool answered = false;
    };

    void Install() {
        KorvexGM::KorGmWebRequest::SetTransport(
            [this](Engine::HttpRequest request, Engine::HttpClient::Callback complete) {
                sent.push_back({std::move(request), std::move(complete)});
            });
    }

    void Answer(std::size_t index, long status, std::string body) {
        Engine::HttpResponse response;
        response.result =
            status >= 400 ? Engine::HttpResult::ProtocolError : Engine::HttpResult::Success;
        response.statusCode = status;
        if (status >= 400) response.error = "HTTP status " + std::to_string(status);
        response.body = std::move(body);
        Complete(index, response);
    }
    // A transport failure: no reply at all.
    void Fail(std::size_t index, std::string error = "Timeout was reached") {
        Engine::HttpResponse response;
        response.transportCode = 28;
        response.error = std::move(error);
        Complete(index, response);
    }
    // Requests to a path ("initialize"), in the order they were sent.
    std::vector<std::size_t> To(const std::string& path) const {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].request.url.ends_with("/" + path)) found.push_back(i);
        }
        return found;
    }
    const Fields& FieldsOf(std::size_t index) const { return sent[index].request.form.Fields(); }

    std::vector<Sent> sent;

private:
    void Complete(std::size_t index, const Engine::HttpResponse& response) {
        Sent& s = sent.at(index);
        ASSERT_FALSE(s.answered) << "request " << index << " was answered already";
        s.answered = true;
        s.complete(response);
    }
};

// A headless world with a fresh preference store, the loggers on and captured, the GM
// service faked and configured on loopback.
class GmTest : public TestSupport::EngineTest {
protected:
    static constexpr const char* Url = "http://127.0.0.1:9/gm";
    static constexpr const char* SecretKey = "test-secret";

    GmTest() {
        Engine::Preferences::OpenShared(dataDir.path());
        Engine::AdvertisingIdentifier::Reset();
        KorvexLog::KorLog::IsDebugModeOn = true;
        service.Install();
    }
    ~GmTest() override {
        KorvexLog::KorLog::IsDebugModeOn = false;
        Engine::AdvertisingIdentifier::Reset();
        Engine::Application::SetPlatformOverride(std::nullopt);
        Engine::Application::SetReachabilityOverride(std::nullopt);
        Engine::Application::SetVersion("1.0");
        Engine::UtcClock::UseSystem();
    }

    void Configure(int gameId = 42, std::string url = Url) {
        KorvexGM::KorGm::Configure({std::move(url), gameId, SecretKey, ""});
    }

    // The controller in the scene, woken; its first frame has not run yet.
    KorvexGames::KorGmController& AddController() {
        return scene().CreateGameObject("GM").AddComponent<KorvexGames::KorGmController>();
    }

    void Frames(int n = 1) { world.RunFrames(n, 1.0f / 60.0f); }
    void Seconds(float s) { world.RunFor(s, 60); }

    // Runs frames until the client has sent `count` requests to the path (at most 5 s).
    std::size_t AwaitRequest(const std::string& path, std::size_t count = 1) {
        for (int frame = 0; frame < 300 && service.To(path).size() < count; ++frame)
            Frames();
        const auto found = service.To(path);
        EXPECT_GE(found.size(), count) << "no request to " << path;
        return found.size() >= count ? found[count - 1] : 0;
    }

    std::vector<std::string> Errors() const { return log.Texts(Engine::LogChannel::Error); }
    bool Logged(Engine::LogChannel channel, const std::string& text) const {
        for (const auto& line : log.Texts(channel)) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    int CountLogged(Engine::LogChannel channel, const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Texts(channel))
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    FakeService service;
};

// A reply that initialization accepts, with extra members spliced in before the end.
inline std::string Accepted(const std::string& extra = "") {
    return R"({"ServerReturnCode":0,"playerId":1234)" + (extra.empty() ? "" : "," + extra) + "}";
}

}  // namespace GmTests
