#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "game/flow/InGameController.h"
#include "game/screens/CommonUiController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmIDFAController.h"
#include "navigation/Nav.h"
#include "tests/game/support/GameTest.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using namespace Game::KorvexTemplates::UI::Common::Scripts;
using Game::Scripts::Controllers::InGameController;
using KorvexGM::KorGm;
using KorvexGM::KorGmControllerBase;
using KorvexGM::KorGmIDFAController;
using KorvexNavigation::Nav;

constexpr float kFrame = 1.0f / 60;

// The first scene with the GM client configured for a service that the test plays.
class GameWithGm : public GameTestSupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Preferences::OpenShared(dataDir.path());
        service.Install();
        KorGm::Configure({"http://127.0.0.1:9/gm", 42, "test-secret", ""});
        CommonUiController::Initialize();
        _started = InGameController::GameStarted.Add([this] { ++started; });
    }
    void TearDown() override {
        InGameController::GameStarted.Remove(_started);
        Engine::Application::SetVersion("1.0");
        Engine::Application::SetUrlOpener({});
        GameTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Step(kFrame);
    }
    std::size_t AwaitInitialize() {
        for (int i = 0; i < 300 && service.To("initialize").empty(); ++i)
            Frames(1);
        EXPECT_FALSE(service.To("initialize").empty()) << "no initialize request";
        return service.To("initialize").empty() ? 0 : service.To("initialize").front();
    }

    GmTests::FakeService service;
    int started = 0;

private:
    Engine::Event<>::Token _started = 0;
};

TEST_F(GameWithGm, TheGameWaitsForTheClientAndStartsFromDefaultsWhenTheServiceIsDown) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    std::size_t request = AwaitInitialize();
    Frames(30);
    EXPECT_EQ(0, started) << "the game waits for the GM client";
    service.Fail(request, "Couldn't connect to server");
    Frames(60);
    EXPECT_TRUE(KorGmControllerBase::IsInitialized());
    EXPECT_EQ(1, started) << "offline, the cached or default settings start the game";
}

TEST_F(GameWithGm, ATooOldClientGetsTheUpdatePopupWhoseButtonOpensTheStore) {
    Engine::Application::SetVersion("1.4");
    std::vector<std::string> opened;
    Engine::Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    service.Answer(AwaitInitialize(), 200,
                   GmTests::Accepted(R"("gameSettings":"{\"minClientVersion\":1.5}")"));
    Frames(60);
    EXPECT_EQ(1, started);
    auto* popup = dynamic_cast<UpdateRequiredPopup*>(Nav::Popup()->ActiveView());
    ASSERT_NE(nullptr, popup) << "the update-required popup shows";
    popup->OnOkButtonClicked();
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(0u, opened[0].find("https://")) << opened[0];
    Frames(5);
    EXPECT_EQ(popup, Nav::Popup()->ActiveView()) << "the popup stays";
}

TEST_F(GameWithGm, AConsentRequestWaitsForTheOverlayShowingAndLaterOnesAreIgnored) {
    ASSERT_NE(nullptr, Spawn("Scenes/Main"));
    KorvexNavigation::OverlayManager* overlays = Nav::Overlay();
    overlays->Open("LoadingOverlay");
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(true, true);
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(false, true);
    EXPECT_EQ("LoadingOverlay", overlays->ActiveView()->ContentType);
    overlays->Close();
    auto* consent = dynamic_cast<IDFAAuthorizationOverlay*>(overlays->ActiveView());
    ASSERT_NE(nullptr, consent) << "the consent overlay follows the one that closed";
    EXPECT_EQ(1, IDFAAuthorizationOverlay::TotalShowCount());
    consent->LaterClicked();
    EXPECT_EQ(nullptr, overlays->ActiveView());
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Raise(true, false);
    EXPECT_EQ(nullptr, overlays->ActiveView()) << "requests after a deferred opening are ignored";
    EXPECT_EQ(1, IDFAAuthorizationOverlay::TotalShowCount());
}

}  // namespace
