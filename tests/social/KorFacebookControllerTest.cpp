/*
 * Tests how KorFacebookController drives the social SDK: delivery of queued events, the
 * once-per-installation first open, and pausing when the game is hidden. A test calls the
 * controller, runs world frames so that initialization can finish, then reads back the SDK's event
 * log file. The controller, SDK, preferences and time scale are reached through static calls, so
 * the fixture resets the shared state around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/StrictJson.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/SocialSdk.h"
#include "foundation/log/KorLog.h"
#include "social/KorFacebookController.h"
#include "tests/support/EngineTest.h"

namespace {

using Engine::SocialSdk;
using KorvexFacebook::KorFacebookController;

// What the SDK stand-in wrote to its event log: "call event" for each line ("logAppEvent
// FB_FirstOpen", "activateApp").
std::vector<std::string> LoggedCalls() {
    // Reads the whole file again on each call, so results include the calls of earlier launches in
    // the same test. If the log does not exist yet, the result is empty, which the first test uses
    // to show that nothing was sent.
    std::vector<std::string> calls;
    std::ifstream file(SocialSdk::EventLogPath());
    std::string line;
    while (std::getline(file, line)) {
        std::string error;
        const auto value = Engine::StrictJson::Read(line, "event log", error);
        EXPECT_TRUE(value && value->IsMap()) << line << ": " << error;
        // The expectation above only records the failure; this keeps a bad line from being
        // dereferenced.
        if (!value || !value->IsMap()) continue;
        EXPECT_TRUE(value->Find("time") && value->Find("time")->IsString()) << line;
        std::string call = value->Find("call")->AsString();
        // A line with call "logAppEvent" and event "early" becomes "logAppEvent early"; one
        // without an event stays as "activateApp".
        if (const Engine::Value* event = value->Find("event")) call += " " + event->AsString();
        calls.push_back(call);
    }
    return calls;
}

class FacebookBridge : public TestSupport::EngineTest {
protected:
    // The base class has already made dataDir, so preferences and user data go to a folder of this
    // test's own.
    FacebookBridge() {
        Engine::DataPaths::SetUserDataDir(dataDir.path());
        Engine::Preferences::OpenShared(dataDir.path());
        SocialSdk::Reset();
        KorvexLog::KorLog::IsDebugModeOn = true;
    }
    // Runs before the base class removes dataDir, so the static data path is cleared while the
    // folder still exists.
    ~FacebookBridge() override {
        KorvexLog::KorLog::IsDebugModeOn = false;
        SocialSdk::Reset();
        Engine::DataPaths::SetUserDataDir({});
    }

    // A later launch of the application on the same installation.
    void Relaunch() {
        // The previous relaunched world goes before the SDK is reset, and the new one is made
        // after it. Preferences are opened again from the same folder, so stored keys survive as
        // they would between real launches.
        relaunched.reset();
        SocialSdk::Reset();
        relaunched.emplace();
        Engine::Preferences::OpenShared(dataDir.path());
    }
    // Steps the newest world only; after a Relaunch the fixture's first world stands still.
    void Run(int frames = 1) { (relaunched ? *relaunched : world).RunFrames(frames, 1.0f / 60.0f); }

    std::optional<Engine::World> relaunched;
};

TEST_F(FacebookBridge, EventsReportedBeforeActivationAreDeliveredInOrderAfterIt) {
    KorFacebookController::Initialize();
    // One parameter of each kind, integer, string and boolean, to check how each is written to the
    // log.
    KorFacebookController::Report(
        "early", 2.5f,
        KorFacebookController::Parameters{
            {"AbTestId", std::int64_t{7}}, {"Result", std::string("Accepted")}, {"AtStart", true}});
    KorFacebookController::ReportFirstLevelCompleted();
    EXPECT_FALSE(KorFacebookController::IsActivated());
    EXPECT_TRUE(LoggedCalls().empty());  // initialization ends on a later frame

    Run();
    EXPECT_TRUE(KorFacebookController::IsActivated());
    KorFacebookController::Report("late");
    // The tracking setting and activation come before any event, and FB_FirstOpen goes ahead of
    // "early". "late" is reported after activation and still lands behind the queued ones.
    EXPECT_EQ(LoggedCalls(),
              (std::vector<std::string>{"setAdvertiserTrackingEnabled", "activateApp",
                                        "logAppEvent FB_FirstOpen", "logAppEvent early",
                                        "logAppEvent FB_FirstLevelCompleted", "logAppEvent late"}));
    // Parameters and the value to sum are written as given.
    std::ifstream file(SocialSdk::EventLogPath());
    std::string line;
    bool found = false;
    while (std::getline(file, line)) {
        if (line.find("\"early\"") == std::string::npos) continue;
        found = true;
        // The match is on raw text, so it also fixes the order of the parameters and their types:
        // 7 and true stand without quotes.
        EXPECT_NE(
            line.find(
                R"("valueToSum":2.5,"parameters":{"AbTestId":7,"Result":"Accepted","AtStart":true})"),
            std::string::npos)
            << line;
    }
    EXPECT_TRUE(found);
    // Initialize runs once.
    KorFacebookController::Initialize();
    Run(2);
    // Still the six calls from above: a second Initialize neither activates again nor repeats the
    // first open.
    EXPECT_EQ(LoggedCalls().size(), 6u);
}

TEST_F(FacebookBridge, TheFirstOpenIsReportedOncePerInstallationOnceDelivered) {
    // The first launch's SDK start fails: the event never reaches it, so it is not marked.
    SocialSdk::SetInitializationFails(true);
    KorFacebookController::Initialize();
    Run(2);
    EXPECT_FALSE(KorFacebookController::IsActivated());
    EXPECT_TRUE(log.Contains(Engine::LogChannel::Error, "Failed to Initialize the Facebook SDK"));
    EXPECT_FALSE(Engine::Preferences::Shared().HasKey("gmFbIsFirstTime"));

    // Also ends the simulated failure, as the next Initialize is expected to succeed.
    Relaunch();
    KorFacebookController::Initialize();
    EXPECT_TRUE(KorFacebookController::IsFirstSession());
    Run();
    // The default of -1 tells a missing key from a stored 0. Absent means the first open is still
    // due; 0 means it was delivered.
    EXPECT_EQ(Engine::Preferences::Shared().GetInt("gmFbIsFirstTime", -1), 0);

    Relaunch();
    KorFacebookController::Initialize();
    EXPECT_FALSE(KorFacebookController::IsFirstSession());
    Run();
    EXPECT_TRUE(KorFacebookController::IsActivated());
    const auto calls = LoggedCalls();
    // Three launches share one log: the failed one adds nothing, the second adds activation and
    // first open, the third activation only. That gives one first open and two activations.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "logAppEvent FB_FirstOpen"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "activateApp"), 2);
}

TEST_F(FacebookBridge, HidingTheGameStopsTimeAndShowingItRestoresTheScaleItHad) {
    KorFacebookController::Initialize();
    Run();
    // A scale other than the usual 1, so that restoring it cannot be confused with a reset to the
    // default.
    Engine::Time::SetTimeScale(0.5f);
    SocialSdk::SimulateVisibility(false);
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    // Hiding twice must not save the scale again: it is 0 by now, and showing the game would then
    // leave it stopped.
    SocialSdk::SimulateVisibility(false);
    SocialSdk::SimulateVisibility(true);
    EXPECT_EQ(Engine::Time::timeScale(), 0.5f);
    // Shown without having been hidden: the game's scale stays.
    Engine::Time::SetTimeScale(2.0f);
    SocialSdk::SimulateVisibility(true);
    EXPECT_EQ(Engine::Time::timeScale(), 2.0f);
}

}  // namespace
