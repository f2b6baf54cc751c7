/*
 * Runs the main scene with the GM client configured and a fake service in place of the network, so
 * that each test decides when and how a request is answered. The usual path is to spawn the scene,
 * wait for the initialize request, answer or fail it, and step frames to see what the game does.
 * The tests cover starting offline, the update popup, the consent and no-connection overlays, and
 * the progress reported for won, lost and restarted levels. Reports are gathered as raw text and
 * searched, not parsed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/SocialSdk.h"
#include "foundation/connectivity/InternetConnectionController.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/flow/InGameController.h"
#include "game/model/PlayerData.h"
#include "game/screens/CommonUiController.h"
#include "game/screens/PausePopup.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmIDFAController.h"
#include "navigation/Nav.h"
#include "social/KorFacebookController.h"
#include "tests/game/support/GameTest.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using namespace Game::KorvexTemplates::UI::Common::Scripts;
using Game::Scripts::Controllers::InGameController;
using Game::Scripts::Models::PlayerData;
using Game::Scripts::Views::Popups::PausePopup;
using KorvexGM::KorGm;
using KorvexGM::KorGmControllerBase;
using KorvexGM::KorGmIDFAController;
using KorvexNavigation::Nav;

constexpr float kFrame = 1.0f / 60;

// The first scene with the GM client configured for a service that the test plays.
class GameWithGm : public GameTestSupport::GameTest {
protected:
    // The fake service is installed and the client configured before a test spawns the scene, so
    // the client finds both when it starts. The two Initialize calls also come before the scene,
    // whose navigation the tests then use.
    void SetUp() override {
        GameTest::SetUp();
        Engine::Preferences::OpenShared(dataDir.path());
        Engine::DataPaths::SetUserDataDir(dataDir.path());
        service.Install();
        KorGm::Configure({"http://127.0.0.1:9/gm", 42, "test-secret", ""});
        CommonUiController::Initialize();
        KorvexFacebook::KorFacebookController::Initialize();
        _started = InGameController::GameStarted.Add([this] { ++started; });
        _ended = InGameController::GameEnded.Add([this](bool won) { ended.push_back(won); });
    }
    void TearDown() override {
        InGameController::GameStarted.Remove(_started);
        InGameController::GameEnded.Remove(_ended);
        Engine::DataPaths::SetUserDataDir({});
        // Version and URL opener are global settings that the update test changes. The opener also
        // captures that test's locals, so it must not stay behind.
        Engine::Application::SetVersion("1.0");
        Engine::Application::SetUrlOpener({});
        GameTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kFrame);
    }
    // Returns the index of the first initialize request, waiting up to 300 frames, or 5 seconds. A
    // fatal assertion is not possible in a function that returns a value, so on a timeout the
    // failure is recorded and 0 comes back, which is then no real request.
    std::size_t AwaitInitialize() {
        for (int i = 0; i < 300 && service.To("initialize").empty(); ++i)
            Frames(1);
        EXPECT_FALSE(service.To("initialize").empty()) << "no initialize request";
        return service.To("initialize").empty() ? 0 : service.To("initialize").front();
    }

    // Lines of the social network stand-in's event log that name the event.
    int SocialEvents(const std::string& name) const {
        // The log is read afresh on each call; if it cannot be opened the count is 0.
        std::ifstream in(dataDir.path() / Engine::SocialSdk::EventLogFileName);
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find("\"" + name + "\"") != std::string::npos;
        return n;
    }

    // Every progress report sent until one holds `until` (or 5 s pass), answered as the
    // service would.
    std::string ProgressReported(const std::string& until) {
        std::string reported;
        for (int frame = 0; frame < 300; ++frame) {
            for (std::size_t i : service.To("updatePlayerProgress")) {
                // Passing over answered requests keeps a report from being collected again in each
                // later frame. It also means a second call returns only reports not collected by
                // the first.
                if (service.sent[i].answered) continue;
                for (const auto& [key, value] : service.FieldsOf(i))
                    if (key == "progress") reported += value + "\n";
                service.Answer(i, 200, R"({"ServerReturnCode":0})");
            }
            // Tested after collecting and before stepping, so reports already waiting are returned
            // without a further frame. On a timeout the caller gets whatever did arrive.
            if (reported.find(until) != std::string::npos) break;
            Frames(1);
        }
        return reported;
    }
    // The status reported for a step: the first "status" after its name.
    static std::string StatusOf(const std::string& reported, const std::string& step) {
        // Takes the first mention of the step, then the first status after it; a step without a
        // status of its own would pick up the next one in the text.
        size_t at = reported.find("\"stepName\":\"" + step + "\"");
        size_t status = at == std::string::npos ? at : reported.find("\"status\":", at);
        // The searched key with its quotes and colon is 9 characters long, so status + 9 is the
        // value's first character: "status":1 gives "1". Only that one character is returned.
        return status == std::string::npos ? "<none>" : reported.substr(status + 9, 1);
    }

    GmTests::FakeService service;
    int started = 0;
    std::vector<bool> ended;

private:
    Engine::Event<>::Token _started = 0;
    Engine::Event<bool>::Token _ended = 0;
};

TEST_F(GameWithGm, TheGameWaitsForTheClientAndStartsFromDefaultsWhenTheServiceIsDown) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    std::size_t request = AwaitInitialize();
    // Half a second with the request left unanswered: neither success nor failure has been
    // reported, so the game must not start.
    Frames(30);
    EXPECT_EQ(0, started) << "the game waits for the GM client";
    service.Fail(request, "Couldn't connect to server");
    Frames(60);
    EXPECT_TRUE(KorGmControllerBase::IsInitialized());
    EXPECT_EQ(1, started) << "offline, the cached or default settings start the game";
}

TEST_F(GameWithGm, ATooOldClientGetsTheUpdatePopupWhoseButtonOpensTheStore) {
    // Set before the scene is spawned, and below the minimum of 1.5 that the answer carries.
    Engine::Application::SetVersion("1.4");
    std::vector<std::string> opened;
    Engine::Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    // The settings are a JSON text held inside a JSON string, hence the escaped quotes.
    service.Answer(
        AwaitInitialize(), 200,
        GmTests::Accepted(
            R"("gameSettings":"{\"minClientVersion\":1.5,\"appStoreId\":\"1234567\"}")"));
    Frames(60);
    // The popup does not hold back the game: the first run has started as well.
    EXPECT_EQ(1, started);
    auto* popup = dynamic_cast<UpdateRequiredPopup*>(Nav::Popup()->ActiveView());
    ASSERT_NE(nullptr, popup) << "the update-required popup shows";
    popup->OnOkButtonClicked();
    ASSERT_EQ(1u, opened.size());
    // The number at the end is the appStoreId from the settings answered above.
    EXPECT_EQ(opened[0], "https://apps.apple.com/app/id1234567");
    Frames(5);
    EXPECT_EQ(popup, Nav::Popup()->ActiveView()) << "the popup stays";
}

TEST_F(GameWithGm, AConsentRequestWaitsForTheOverlayShowingAndLaterOnesAreIgnored) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    KorvexNavigation::OverlayManager* overlays = Nav::Overlay();
    overlays->Open("LoadingOverlay");
    // Both requests arrive while another overlay is showing. The first is kept until that one
    // closes; the second must not add another showing, which the count of 1 below confirms.
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(true, true);
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(false, true);
    EXPECT_EQ("LoadingOverlay", overlays->ActiveView()->ContentType);
    overlays->Close();
    // Read directly after Close with no frame between, so the waiting consent overlay has to open
    // as part of the closing.
    auto* consent = dynamic_cast<IDFAAuthorizationOverlay*>(overlays->ActiveView());
    ASSERT_NE(nullptr, consent) << "the consent overlay follows the one that closed";
    EXPECT_EQ(1, IDFAAuthorizationOverlay::TotalShowCount());
    consent->LaterClicked();
    EXPECT_EQ(nullptr, overlays->ActiveView());
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(true, false);
    EXPECT_EQ(nullptr, overlays->ActiveView()) << "requests after a deferred opening are ignored";
    EXPECT_EQ(1, IDFAAuthorizationOverlay::TotalShowCount());
}

TEST_F(GameWithGm, TheNoConnectionOverlayClosesItselfOnTheFirstReportOfAConnection) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    KorvexNavigation::OverlayManager* overlays = Nav::Overlay();
    overlays->Open("NoInternetOverlay");
    std::vector<std::string> closing, closed;
    // Scoped connections end with the test, which matters because the handlers write to its local
    // vectors.
    Engine::ScopedConnection onClosing =
        overlays->Closing.Connect([&](const std::string& type) { closing.push_back(type); });
    Engine::ScopedConnection onClosed =
        overlays->Closed.Connect([&](const std::string& type) { closed.push_back(type); });
    // A report of no connection must leave the overlay open; only the next report, true, closes
    // it.
    KorvexUtils::InternetConnectionController::StatusChanged.Raise(false);
    ASSERT_NE(nullptr, overlays->ActiveView());
    EXPECT_EQ("NoInternetOverlay", overlays->ActiveView()->ContentType);
    EXPECT_TRUE(closed.empty());
    KorvexUtils::InternetConnectionController::StatusChanged.Raise(true);
    EXPECT_EQ(nullptr, overlays->ActiveView());
    // Closed through its own CloseOverlay, not through the manager's Close.
    EXPECT_EQ(std::vector<std::string>{"NoInternetOverlay"}, closed);
    EXPECT_EQ(std::vector<std::string>{}, closing);
}

TEST_F(GameWithGm, TheConsentShowCountHoldsAtItsMaximum) {
    constexpr int kMax = std::numeric_limits<int>::max();
    // Stored before the scene exists, so the showing below starts from the largest int, where
    // adding one would overflow.
    Engine::Preferences::Shared().SetInt(IDFAAuthorizationOverlay::_totalShowCountKey, kMax);
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(true, true);
    // Makes sure the overlay really was shown; without a showing, an unchanged count would prove
    // nothing.
    ASSERT_NE(nullptr, dynamic_cast<IDFAAuthorizationOverlay*>(Nav::Overlay()->ActiveView()));
    EXPECT_EQ(kMax, IDFAAuthorizationOverlay::TotalShowCount());
}

TEST_F(GameWithGm, LevelRunsReportTheirProgressAndTheFirstFinishedOneItsFunnelEventOnce) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    service.Answer(AwaitInitialize(), 200,
                   GmTests::Accepted(R"("gameSettings":"{\"trackProgress\":true}")"));
    // The bot wins the first level and loses the second (it aims straight ahead there).
    Game::Autoplay::AutoplayBot bot{{{"Straight", {0}}}};
    // At most 2400 frames, or 40 seconds of game time, for both runs.
    for (int frame = 0; frame < 60 * 40 && ended.size() < 2; ++frame) {
        bot.BeforeFrame();
        world.Step(kFrame);
    }
    ASSERT_EQ((std::vector<bool>{true, false}), ended);
    // Waiting for L002 gathers the L001 report on the way, as reports are joined in the order they
    // are found.
    const std::string reported = ProgressReported(R"("stepName":"L002")");
    EXPECT_EQ("1", StatusOf(reported, "L001")) << "the won first level: " << reported;
    EXPECT_EQ("0", StatusOf(reported, "L002")) << "the lost second level: " << reported;
    // Gives a second funnel event half a second to appear before the count is taken.
    Frames(30);
    EXPECT_EQ(1, SocialEvents("FB_FirstLevelCompleted")) << "once, after the first run only";
}

// Restart level in the pause menu ends the run as a lost one: the level's progress step is
// stopped as not passed, no reward is paid, and the same level is played again, unpaused.
TEST_F(GameWithGm, RestartInThePauseMenuIsALostRunWithoutRewardAndPlaysTheSameLevelAgain) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    service.Answer(AwaitInitialize(), 200,
                   GmTests::Accepted(R"("gameSettings":"{\"trackProgress\":true}")"));
    // True only while the active popup is the pause popup, so another popup or none counts as not
    // paused.
    auto paused = [] { return dynamic_cast<PausePopup*>(Nav::Popup()->ActiveView()) != nullptr; };
    for (int frame = 0; frame < 600 && !paused(); ++frame) {
        // Asked again before each frame until the popup is up, for at most 10 seconds; by then the
        // first run has started.
        PausePopup::Request();
        Frames(1);
    }
    ASSERT_TRUE(paused());
    ASSERT_EQ(1, started);
    // The checks that follow step no frame, so ending the run, closing the popup and lifting the
    // pause all have to happen within the click.
    dynamic_cast<PausePopup*>(Nav::Popup()->ActiveView())->RestartClicked();
    EXPECT_EQ(std::vector<bool>{false}, ended);
    EXPECT_FALSE(paused());
    EXPECT_FALSE(Engine::Time::paused());
    for (int frame = 0; frame < 180 && started < 2; ++frame)
        Frames(1);
    EXPECT_EQ(2, started);
    EXPECT_EQ("Straight", InGameController::Instance()->CurrentLevelName());
    // The level number stays at 1, which is why the second run plays the same level.
    EXPECT_EQ(1, PlayerData::Instance().PlayerLevel());
    EXPECT_EQ(0, PlayerData::Instance().CurrencyAmount()) << "no reward";
    const std::string reported = ProgressReported(R"("stepName":"L001")");
    EXPECT_EQ("0", StatusOf(reported, "L001")) << reported;
    // No report may name the second level, since the restart did not advance to it.
    EXPECT_EQ(std::string::npos, reported.find("L002")) << reported;
}

}  // namespace
