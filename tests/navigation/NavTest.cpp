/*
 * Presses the back key on the navigation object, directly through Nav::HandleEscapeButton or as
 * queued engine input, and checks the active panel, the active popup and the quit request. The
 * quit request and the UTC clock are reached by static calls, so NavTest clears the request before
 * and after each test. A popup's closing is visible at once, while panel changes are read after
 * some frames have run. Views that answer the key themselves are built in the test and defined
 * under their own content types.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/TimeSpan.h"
#include "engine/platform/UtcClock.h"
#include "engine/ui/Input.h"
#include "navigation/Nav.h"
#include "navigation/examples/ExampleViews.h"
#include "navigation/views/IBackKeyHandler.h"
#include "tests/navigation/NavFixture.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;
using Engine::Application;
using Engine::TimeSpan;
using Engine::UtcClock;

// A view that answers the back key itself while `takes`, counting the presses it was asked.
template <class Base>
class BackKeyView : public Base, public IBackKeyHandler {
public:
    bool takes = true;
    int asked = 0;
    // Counts before answering, so a declined press is counted too.
    bool HandleBackKey() override {
        ++asked;
        return takes;
    }
};
using BackKeyPopup = BackKeyView<Examples::ExamplePopup>;
using BackKeyPanel = BackKeyView<PanelView>;

class NavTest : public NavTestSupport::NavFixture {
protected:
    // The quit request is static and could still stand from an earlier test in the same process.
    void SetUp() override {
        NavFixture::SetUp();
        Application::ClearQuitRequest();
    }
    void TearDown() override {
        Application::ClearQuitRequest();
        NavFixture::TearDown();
    }
    // Runs no frame, so the time between two presses is exactly the second call's argument; a
    // negative one turns the clock back.
    void Press(double afterMilliseconds) {
        UtcClock::Advance(TimeSpan::FromMilliseconds(afterMilliseconds));
        Nav::HandleEscapeButton();
    }
};

TEST_F(NavTest, TwoPressesOnTheMainMenuWithinASecondQuit) {
    panels().Open("MainMenuPanel");
    // The limit is exclusive: 999 ms quits and 1000 ms does not, while two presses at the same
    // instant do count as a pair.
    struct Case {
        double second;  // milliseconds after the first press
        bool quits;
    };
    // A clock that steps backwards makes no second press.
    for (const Case& c : {Case{999, true}, Case{1000, false}, Case{0, true}, Case{-5000, false}}) {
        Application::ClearQuitRequest();
        Press(5000);  // well past any earlier press
        Press(c.second);
        EXPECT_EQ(c.quits, Application::IsQuitRequested()) << "second press after " << c.second;
    }
}

TEST_F(NavTest, BackKeyClosesThePopupAndGoesToTheMainMenuInOnePress) {
    panels().Open("ShopPanel");
    popups().Register("StackPopup");
    Run(0.1f);
    // The press below needs a popup to close, so the test stops here if six frames did not bring
    // it up.
    ASSERT_EQ("StackPopup", ActivePopup());
    Nav::HandleEscapeButton();
    // Read before any frame runs: the popup stops being active within the press itself.
    EXPECT_EQ("", ActivePopup());
    Frames(2);
    EXPECT_EQ("MainMenuPanel", panels().ActiveView()->ContentType);
    EXPECT_FALSE(Application::IsQuitRequested());
}

TEST_F(NavTest, BackKeyWithoutAPanelOnlyClosesThePopup) {
    popups().Register("StackPopup");
    Run(0.1f);
    Nav::HandleEscapeButton();
    // Finds neither popup nor panel. No time passes between the two presses, which on the main
    // menu would quit, yet here no quit is requested.
    Nav::HandleEscapeButton();
    Frames(2);
    EXPECT_EQ("", ActivePopup());
    EXPECT_EQ(nullptr, panels().ActiveView());
    EXPECT_FALSE(Application::IsQuitRequested());
}

TEST_F(NavTest, PopupWithoutACloseButtonStaysOpen) {
    // The back key depends on this button: without it the press leaves the popup active.
    popups().GetPopupView("StackPopup")->CloseButton = nullptr;
    panels().Open("MainMenuPanel");
    popups().Register("StackPopup");
    Run(0.1f);
    Nav::HandleEscapeButton();
    EXPECT_EQ("StackPopup", ActivePopup());
}

TEST_F(NavTest, EscapeKeyReachesTheHandlerWhenListenedTo) {
    panels().Open("ShopPanel");
    Engine::Input::QueueKeyDown(Engine::KeyCode::Escape);
    Frames(3);
    EXPECT_EQ("ShopPanel", panels().ActiveView()->ContentType) << "off by default";

    navigation->GetComponent<Nav>()->_listenToBackKey = true;
    // The key is still down from the first half, so it is released to make the next key down a new
    // press.
    Engine::Input::QueueKeyUp(Engine::KeyCode::Escape);
    Engine::Input::QueueKeyDown(Engine::KeyCode::Escape);
    Frames(3);
    EXPECT_EQ("MainMenuPanel", panels().ActiveView()->ContentType);
}

TEST_F(NavTest, NavAddsMissingManagersAndFindsThem) {
    EXPECT_EQ(navigation->GetComponent<PanelManager>(), Nav::Panel());
    EXPECT_EQ(navigation->GetComponent<PanelManager>(),
              navigation->GetComponent<Nav>()->PanelManager.get());
    // Adding Nav to an object with no managers must add all three at once, since no frame runs
    // before the checks.
    Engine::GameObject& bare = scene().CreateGameObject("Bare");
    bare.AddComponent<Nav>();
    EXPECT_NE(nullptr, bare.GetComponent<PanelManager>());
    EXPECT_NE(nullptr, bare.GetComponent<PopupManager>());
    EXPECT_NE(nullptr, bare.GetComponent<OverlayManager>());
}

class NavWithoutSceneTest : public TestSupport::EngineTest {};

TEST_F(NavWithoutSceneTest, NoManagerInTheSceneYieldsNone) {
    EXPECT_EQ(nullptr, Nav::Panel());
    EXPECT_EQ(nullptr, Nav::Popup());
    EXPECT_EQ(nullptr, Nav::Overlay());
    // Passes by returning: there is no manager to act on.
    Nav::HandleEscapeButton();
}

}  // namespace

// The topmost view that answers the back key has it alone: the active popup before the
// active panel; one that declines leaves the press to the steps above.
TEST_F(NavTest, AViewThatAnswersTheBackKeyTakesItBeforeTheFramework) {
    auto& handlerPopup = scene()
                             .CreateGameObject("HandlerPopup", &Object("Popups").transform())
                             .AddComponent<BackKeyPopup>();
    handlerPopup.gameObject().SetActive(false);
    popups().AddDefinition("HandlerPopup", &handlerPopup);
    auto& handlerPanel = scene()
                             .CreateGameObject("HandlerPanel", &Object("Panels").transform())
                             .AddComponent<BackKeyPanel>();
    handlerPanel.gameObject().SetActive(false);
    panels().AddDefinition("HandlerPanel", &handlerPanel);

    panels().Open("HandlerPanel");
    // The panel takes this press, so the framework does not go on to the main menu.
    Nav::HandleEscapeButton();
    Frames(2);
    EXPECT_EQ(1, handlerPanel.asked);
    EXPECT_EQ("HandlerPanel", panels().ActiveView()->ContentType) << "taken by the panel";

    popups().Register("HandlerPopup");
    RunUntilOpened();
    Nav::HandleEscapeButton();
    Frames(2);
    EXPECT_EQ(1, handlerPopup.asked);
    EXPECT_EQ(1, handlerPanel.asked) << "the panel under a popup is not asked";
    EXPECT_EQ("HandlerPopup", ActivePopup());
    EXPECT_EQ("HandlerPanel", panels().ActiveView()->ContentType);

    // The popup's count now goes from 1 to 2 and the panel's stays at 1: after a popup declines,
    // the press goes to the usual steps and not to the panel's handler.
    handlerPopup.takes = false;
    Nav::HandleEscapeButton();
    Frames(2);
    EXPECT_EQ(2, handlerPopup.asked);
    EXPECT_EQ(1, handlerPanel.asked);
    EXPECT_EQ("MainMenuPanel", panels().ActiveView()->ContentType) << "declined: the usual steps";
}
