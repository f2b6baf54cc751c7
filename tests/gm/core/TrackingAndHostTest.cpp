/*
 * Checks the tracking authorization, the host configuration and the life of a web request. The
 * tracking tests count callbacks and log lines, because an attempt that can't be carried out must
 * still let the caller continue. The host tests run tables of URLs and file texts through a
 * validator and a reader that give their reason in an error string. The last test stops a
 * coroutine while its request is open and lets the reply arrive afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/Preferences.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGmHostConfig.h"
#include "gm/core/KorGmIDFAController.h"
#include "gm/core/KorGmWebRequest.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using Engine::LogChannel;
using Engine::Preferences;
using KorvexGM::KorGmHostConfig;
using KorvexGM::KorGmIDFAController;
using Status = KorvexGM::Models::IDFAAuthorizationStatus;

class Tracking : public GmTests::GmTest {};

// On both platforms the attempt ends as NotNecessary with one warning. The callback runs before
// TryToInitiateAuthorization returns, so a caller must have its own state ready before the call.
TEST_F(Tracking, WithoutTheServiceAnAttemptEndsAtOnce) {
    for (auto platform :
         {Engine::RuntimePlatform::Android, Engine::RuntimePlatform::IPhonePlayer}) {
        Engine::Application::SetPlatformOverride(platform);
        // Emptied on each pass, so that the count of 1 below belongs to this platform alone.
        log.Clear();
        int continued = 0;
        KorGmIDFAController::TryToInitiateAuthorization(true, true, [&] { ++continued; });
        EXPECT_EQ(continued, 1);  // inside the call
        EXPECT_EQ(KorGmIDFAController::IDFAAuthorizationStatus(), Status::NotNecessary);
        EXPECT_EQ(CountLogged(LogChannel::Warning,
                              platform == Engine::RuntimePlatform::Android
                                  ? "Request Authorization is ONLY avaliable in iOS"
                                  : "Tracking authorization is not available on this device"),
                  1);
        // The callback is given up once it has run, so a later trigger can't continue the caller
        // twice.
        KorGmIDFAController::ExecuteCallback();  // nothing left to run
        EXPECT_EQ(continued, 1);
    }
}

TEST_F(Tracking, TheRequestIsMadeOncePerInstallationAndOnlyWhenEnabled) {
    // The first call stores the mark 1. The second finds it and returns without a log line, which
    // is how the test sees that nothing is asked again.
    KorGmIDFAController::RequestAuthorization();
    EXPECT_EQ(Preferences::Shared().GetInt("idfaAuthorizationRequested", -1), 1);
    EXPECT_TRUE(KorGmIDFAController::IDFAAuthorizationRequested());
    log.Clear();
    KorGmIDFAController::RequestAuthorization();
    EXPECT_TRUE(log.Lines().empty());

    // Switched off by the service: nothing is asked or stored.
    Engine::World fresh;
    GmTests::FakeService fake;
    fake.Install();
    Configure();
    // Removes the mark left by the first half. With it in place, the mark and not the switch would
    // hold the request back, and the HasKey check at the end would fail.
    Preferences::Shared().DeleteAll();
    KorGmIDFAController::AuthorizationStatusChanged();  // the switches exist from here on
    KorvexGM::KorGm facade{KorvexGM::Models::KorGmGameSettings()};
    KorvexGM::KorGm::Initialize(std::make_shared<KorvexGM::KorGmConfig>(42, SecretKey));
    fresh.RunFrames(3);
    fake.Answer(0, 200, GmTests::Accepted(R"("settings":{"idfaAuthorizationEnabled":false})"));
    fresh.RunFrames(3);
    // The reply has switched the feature off by now. As no mark is stored, a later run with the
    // switch on can still ask.
    KorGmIDFAController::RequestAuthorization();
    EXPECT_FALSE(Preferences::Shared().HasKey("idfaAuthorizationRequested"));
}

TEST(GmHostConfig, OnlyHttpsOrLoopbackUrlsAreAllowed) {
    const struct {
        const char* url;
        bool allowed, loopback;
    } cases[] = {
        {"https://gm.example.com/api", true, false},
        {"https://127.0.0.1:8443/gm", true, true},
        {"http://127.0.0.1:8080/gm", true, true},
        {"http://127.1.2.3/gm", true, true},
        {"http://localhost/gm", true, true},
        {"http://[::1]:80/gm", true, true},
        {"http://gm.example.com/api", false, false},
        {"http://127.evil.example/gm", false, false},
        {"http://user@127.0.0.1.evil.example/", false, false},
        {"https://gm.example.com/api/", false, false},
        {"ftp://127.0.0.1/", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(KorGmHostConfig::IsAllowedUrl(c.url, error), c.allowed) << c.url;
        EXPECT_EQ(KorGmHostConfig::IsLoopback(c.url), c.loopback) << c.url;
        // The error text is filled exactly when the URL is refused, so callers may test either
        // one.
        EXPECT_EQ(error.empty(), c.allowed) << c.url;
    }
}

TEST(GmHostConfig, TheFileGivesUrlGameKeyAndCaOrAClearError) {
    TestSupport::TempDir dir;
    const auto file = dir.path() / "gm.json";
    const struct {
        const char* text;
        bool ok;
        const char* error;
    } cases[] = {
        {R"({"url":"https://h/gm","gameId":42,"secretKey":"k","caFile":"/ca.pem"})", true, ""},
        {R"({"gameId":7})", true, ""},
        {R"({"gameId":0})", false, "gameId a positive integer"},
        {R"({"gameId":"42"})", false, "gameId a positive integer"},
        {R"({"secretKey":5})", false, "must be texts"},
        {R"([1])", false, "is not a JSON object"},
        {R"({"url":)", false, "gm.json:1:8"},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, closed at the end of the statement, so the text is written
        // out before ReadFile opens the file. Opening it also discards the previous row's text.
        std::ofstream(file) << c.text;
        std::string error;
        const auto config = KorGmHostConfig::ReadFile(file, error);
        EXPECT_EQ(config.has_value(), c.ok) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    std::ofstream(file) << cases[0].text;
    const auto full = KorGmHostConfig::ReadFile(file, error);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->url, "https://h/gm");
    EXPECT_EQ(full->gameId, 42);
    EXPECT_EQ(full->secretKey, "k");
    EXPECT_EQ(full->caFile, "/ca.pem");
    // A missing file is reported like a bad one, with no value and a reason; it does not yield a
    // default configuration.
    EXPECT_FALSE(KorGmHostConfig::ReadFile(dir.path() / "absent.json", error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

// The app logs the error of a file it cannot use; a key the parser stopped in must not be in it.
TEST(GmHostConfig, AFileThatDoesNotParseNamesThePlaceButNotTheKey) {
    TestSupport::TempDir dir;
    const auto file = dir.path() / "gm.json";
    // In each text the parser fails within or at the end of the secret's value, which is where an
    // error message that quotes its input would repeat the secret.
    const char* texts[] = {
        "{\"gameId\":42,\"secretKey\":\"k3y-0f-the-game",        // no closing quote
        "{\"gameId\":42,\"secretKey\":\"k3y-0f-the-game\t\"}",   // a raw tab in the text
        "{\"gameId\":42,\"secretKey\":\"k3y-0f-the-game\\q\"}",  // a broken escape
    };
    for (const char* text : texts) {
        std::ofstream(file) << text;
        std::string error;
        EXPECT_FALSE(KorGmHostConfig::ReadFile(file, error)) << text;
        EXPECT_NE(error.find("gm.json:1:"), std::string::npos) << error;
        EXPECT_EQ(error.find("k3y-0f-the-game"), std::string::npos) << error;
    }
}

class WebRequest : public GmTests::GmTest {};

// The routine keeps the request in its own frame and counts only after the completion resumes it.
// `finished` points at a variable of the test, which must outlive the routine.
Engine::Routine Waiting(int* finished) {
    auto request = KorvexGM::KorGmWebRequest::Post("http://127.0.0.1:9/x", Engine::HttpForm(), 3);
    co_yield request->Completion();
    ++*finished;
}

TEST_F(WebRequest, AReplyToAStoppedRoutineLandsInTheSharedRequest) {
    int finished = 0;
    KorvexCoroutine::CoroutineController::StartCoroutine(Waiting(&finished), "waiting");
    // Lets the routine run to its yield and the request go out, so that it is stopped while
    // waiting.
    Frames(2);
    ASSERT_EQ(service.sent.size(), 1u);
    EXPECT_EQ(service.sent[0].request.timeoutSeconds, 3);
    // Stopping destroys the suspended frame and its hold on the request. The open exchange needs a
    // share of its own, or the reply below would land in freed memory. The counter stays 0 because
    // the code after the yield is never reached.
    KorvexCoroutine::CoroutineController::StopCoroutine("waiting");
    service.Answer(0, 200, "late");  // the routine's frame is gone; the request is not
    Frames(2);
    EXPECT_EQ(finished, 0);
}

}  // namespace
