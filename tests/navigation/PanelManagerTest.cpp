/*
 * Checks how the panel manager opens, closes and swaps panels while at most one is active. With a
 * panel showing, ChangePanel closes it within the call and opens the next one after a physics
 * step, so tests run a few frames before they look at the result. Much of the rest concerns the
 * closing report, which may come from the panel, from the manager or from both, but must arrive
 * once per open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "navigation/Nav.h"
#include "tests/navigation/NavFixture.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;
using Engine::LogChannel;

class PanelManagerTest : public NavTestSupport::NavFixture {
protected:
    // A panel whose own Close already reports closed, as the game's panels do.
    class SelfReportingPanel : public PanelView {
    public:
        // The report is made inside Close, so it arrives while the manager's own close is still
        // under way.
        void Close() override {
            PanelView::Close();
            OnClosed();
        }
    };

    // Call this once per test: a second call would meet the name already defined, which logs an
    // error and keeps the first panel.
    SelfReportingPanel& AddSelfReportingPanel() {
        Engine::GameObject& o =
            scene().CreateGameObject("SelfReporting", &Object("Panels").transform());
        o.SetActive(false);
        auto& panel = o.AddComponent<SelfReportingPanel>();
        panels().AddDefinition("SelfReporting", &panel);
        return panel;
    }
};

TEST_F(PanelManagerTest, ChangeClosesNowAndOpensAfterThePhysicsStep) {
    ASSERT_NE(nullptr, panels().Open("MainMenuPanel"));
    // Recording starts after the first open, so the list holds the events of the change alone.
    RecordEvents();
    std::vector<std::string> order;
    auto menu = panels().ActivePanelView();
    // The callback is put on the open view itself and the one in its record is cleared, so the
    // entry in order can only come from the view's field.
    menu->Params()->CloseCallback = nullptr;
    menu->CloseCallback = [&](bool) { order.push_back("menu CloseCallback"); };
    panels().Closed.Add([&](const std::string&) { order.push_back("manager Closed"); });

    panels().ChangePanel("ShopPanel");
    EXPECT_EQ(nullptr, panels().ActiveView()) << "for one physics step no panel is active";
    EXPECT_EQ(menu, panels().PreviousPanelView.get());
    // Both entries are there before any frame has run, the manager's Closed ahead of the callback.
    EXPECT_EQ((std::vector<std::string>{"manager Closed", "menu CloseCallback"}), order);
    Frames(2);
    ASSERT_NE(nullptr, panels().ActivePanelView());
    EXPECT_EQ("ShopPanel", panels().ActivePanelView()->ContentType);
    EXPECT_TRUE(Object("Panels/ShopPanel").activeSelf());
    EXPECT_FALSE(Object("Panels/MainMenuPanel").activeSelf());
    EXPECT_EQ(
        (std::vector<std::string>{"Panel.Closing:MainMenuPanel", "Panel.Closed:MainMenuPanel",
                                  "Panel.Opening:ShopPanel", "Panel.ActiveViewChanged:ShopPanel"}),
        events)
        << "panels never report opened by themselves";
}

TEST_F(PanelManagerTest, ChangeToTheActivePanelDoesNothingAndWithNonePanelOpensAtOnce) {
    auto first = std::make_shared<PanelParams>("ShopPanel");
    panels().ChangePanel(first);
    ASSERT_NE(nullptr, panels().ActiveView()) << "opened within the call";
    // A different record with the same content type. The request is dropped because the type is
    // already showing, and the pointer checks below would reveal a reopening, since the second
    // record would then be in use.
    panels().ChangePanel(std::make_shared<PanelParams>("ShopPanel"));
    Frames(3);
    EXPECT_EQ(first, panels().ActiveParams());
    EXPECT_EQ(first, panels().ActiveView()->Params());
}

TEST_F(PanelManagerTest, TwoChangesInARowKeepTheLaterPanel) {
    expectNoErrors = false;
    panels().Open("MainMenuPanel");
    // Closes MainMenuPanel and leaves ShopPanel waiting for the physics step. The next call finds
    // no active panel and opens ExamplePanel at once, so the waiting open is refused when it comes
    // due and logs the error checked below.
    panels().ChangePanel("ShopPanel");
    panels().ChangePanel("ExamplePanel");
    EXPECT_EQ("ExamplePanel", panels().ActiveView()->ContentType);
    Frames(2);
    EXPECT_EQ("ExamplePanel", panels().ActiveView()->ContentType);
    EXPECT_EQ(
        std::vector<std::string>{
            "[PanelManager] : ExamplePanel is ALREADY opened. Close it or use ChangePanel"},
        Errors());
    EXPECT_FALSE(Object("Panels/ShopPanel").activeSelf());
}

TEST_F(PanelManagerTest, BadRequestsLeaveTheActivePanelShowing) {
    expectNoErrors = false;
    panels().Open("MainMenuPanel");
    RecordEvents();
    EXPECT_EQ(nullptr, panels().Open("ShopPanel"));
    // This request and the null one are turned down before the active panel is touched. Closing
    // first would leave no panel showing; the empty event list proves that not even Closing was
    // raised.
    panels().ChangePanel("NoSuchPanel");
    // The null is typed as a record pointer because a bare nullptr could also match an overload
    // that takes a name.
    panels().ChangePanel(std::shared_ptr<PanelParams>());
    Frames(2);
    EXPECT_EQ((std::vector<std::string>{
                  "[PanelManager] : MainMenuPanel is ALREADY opened. Close it or use ChangePanel",
                  "[ContentManagerBase] : Content Definition could NOT be found!",
                  "[ContentManagerBase] : Content Params could NOT be found!"}),
              Errors());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ("MainMenuPanel", panels().ActiveView()->ContentType);
    EXPECT_TRUE(Object("Panels/MainMenuPanel").activeSelf());
}

TEST_F(PanelManagerTest, SelfReportingPanelCallsItsCloseCallbackOnce) {
    SelfReportingPanel& panel = AddSelfReportingPanel();
    int closedReports = 0, callbacks = 0, managerClosed = 0;
    panel.Closed.Add([&](bool) { ++closedReports; });
    panels().Closed.Add([&](const std::string&) { ++managerClosed; });
    auto params = std::make_shared<PanelParams>("SelfReporting");
    params->CloseCallback = [&](bool) { ++callbacks; };

    panels().Open(params);
    // The panel reports closed from its own Close and the manager is closing it too, yet the
    // panel's listener, the manager's listener and the record's callback each run once.
    panels().Close();
    EXPECT_EQ(1, closedReports);
    EXPECT_EQ(1, callbacks);
    EXPECT_EQ(1, managerClosed);
    EXPECT_EQ(nullptr, panels().ActiveView());
}

TEST_F(PanelManagerTest, PanelReopenedFromItsCloseCallbackStaysOpen) {
    // A panel that reports closed by itself, and one that leaves that to the manager.
    for (bool selfReporting : {true, false}) {
        PanelView* panel = selfReporting ? static_cast<PanelView*>(&AddSelfReportingPanel())
                                         : panels().GetPanelView("ShopPanel");
        const std::string type = selfReporting ? "SelfReporting" : "ShopPanel";
        int closedReports = 0;
        // The listener refers to a local of this pass, so it is removed before the pass ends.
        const auto token = panel->Closed.Add([&](bool) { ++closedReports; });
        auto first = std::make_shared<PanelParams>(type);
        // Opened again, once, with the same record.
        bool reopened = false;
        first->CloseCallback = [&](bool) {
            // std::exchange returns the old value, so the first close reopens the panel and the
            // last close of the pass does not. Without the flag each close would open it again.
            if (!std::exchange(reopened, true)) panels().Open(first);
        };
        panels().Open(first);
        panels().Close();
        // The reopening happens in the middle of the first close. Were the rest of that close
        // applied to the new open, the count would be 2 or the reopened panel would be shut.
        EXPECT_EQ(1, closedReports) << type;
        ASSERT_NE(nullptr, panels().ActiveView()) << "the second open is still active; " << type;
        EXPECT_EQ(type, panels().ActiveView()->ContentType);
        EXPECT_TRUE(panel->gameObject().activeSelf()) << type;
        panel->Closed.Remove(token);
        panels().Close();
        EXPECT_EQ(nullptr, panels().ActiveView()) << type;
    }
}

TEST_F(PanelManagerTest, OpensAndClosesLeaveNoListenersOnThePanel) {
    PanelView* shop = panels().GetPanelView("ShopPanel");
    for (int i = 0; i < 3; ++i) {
        panels().Open("ShopPanel");
        // The one listener comes with the open and must go with the close. If it stayed, the count
        // would grow with each pass and one report would be handled several times.
        EXPECT_EQ(1u, shop->Opened.ListenerCount());
        panels().Close();
        EXPECT_EQ(0u, shop->Opened.ListenerCount());
        EXPECT_EQ(0u, shop->Closed.ListenerCount());
    }
}

TEST_F(PanelManagerTest, GetPanelViewAndIdleClose) {
    EXPECT_EQ(&Object("Panels/ShopPanel"), &panels().GetPanelView("ShopPanel")->gameObject());
    // An unknown name throws, while a name defined with another class of view gives null, as
    // Loading does below. Catching by hand allows the message to be compared as well.
    try {
        panels().GetPanelView("Nowhere");
        // Reached only when nothing was thrown. It records a failure without ending the test.
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("Content type Nowhere is not defined as a panel!", e.what());
    }
    panels().AddDefinition("Loading", overlays().GetOverlayView("LoadingOverlay"));
    EXPECT_EQ(nullptr, panels().GetPanelView("Loading"));

    RecordEvents();
    // With no panel active the call is ignored: it raises no event, and since expectNoErrors is
    // still set, it may not log an error either.
    panels().Close();
    EXPECT_TRUE(events.empty());
}

}  // namespace
