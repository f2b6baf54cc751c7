/*
 * Tests the parameter records and the view base classes directly, without a manager or a loaded
 * template. The first tests build records and check equality, defaults, and what a conversion or
 * copy keeps. The fixtures then put small view classes on bare objects and make the calls
 * themselves, such as OnOpened and OnClosed, to pin down the order of notifications and the single
 * closing report per open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "navigation/models/CommonContentTypes.h"
#include "navigation/models/ContentParams.h"
#include "navigation/views/PanelView.h"
#include "navigation/views/PopupView.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;

TEST(PopupParamsTest, EqualityAndHashFollowTheContentTypeOnly) {
    // a and b share the content type but differ in navigation type, in both flags and in sorting
    // order, so their equality shows that none of these takes part.
    PopupParams a("Shop", NavigationType::Queue, false, true);
    PopupParams b("Shop", NavigationType::Stack, true, false);
    b.SortingOrder = 7;
    PopupParams c("Settings");
    AsyncPopupParams async("Shop");

    EXPECT_TRUE(a == b);
    // Equal keys must hash alike, or a hashed container could hold both as different entries.
    EXPECT_EQ(std::hash<PopupParams>()(a), std::hash<PopupParams>()(b));
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(PopupParams("shop") == a) << "content types compare case-sensitively";
    // Equals takes a pointer, accepts null and also compares the run-time class, while == looks at
    // the popup parameters alone. That is why a == async holds although a.Equals(&async) does not.
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_FALSE(a.Equals(&async)) << "another run-time class is never equal";
    EXPECT_TRUE(a == async) << "as popup parameters, the content type decides";
}

TEST(AsyncPopupParamsTest, LoadingOverlayTypeFallsBackUnlessGiven) {
    // A missing name and an empty one both lead to LoadingOverlay; Spinner is kept as given.
    struct Case {
        std::optional<std::string> given;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{std::nullopt, "LoadingOverlay"},
                                           {std::string(), "LoadingOverlay"},
                                           {std::string("Spinner"), "Spinner"}}) {
        // The other arguments are the same in each case, which shows that the choice of the
        // overlay name leaves them untouched.
        AsyncPopupParams p("Shop", 5, false, c.given, NavigationType::Stack, {}, true);
        EXPECT_EQ(c.expected, p.LoadingOverlayContentType);
        EXPECT_EQ(5, p.WaitTimeInSeconds);
        EXPECT_FALSE(p.ShowLoadingOverlay);
        EXPECT_TRUE(p.ShowBackgroundImage);
        EXPECT_EQ(NavigationType::Stack, p.NavigationType);
        EXPECT_TRUE(p.ForceShow);
    }
}

TEST(AsyncPopupParamsTest, BuiltFromPlainParamsLosesCallbacksAndWaitsWithoutLimit) {
    PopupParams plain("Shop", NavigationType::Stack, true, false);
    // Set so that their loss can be seen: the conversion keeps the content type and navigation
    // type, but both callbacks come out empty and the sorting order falls from 12 to 0.
    plain.OpenCallback = [] {};
    plain.CloseCallback = [](bool) {};
    plain.SortingOrder = 12;

    AsyncPopupParams p(plain);
    EXPECT_EQ("Shop", p.ContentType);
    EXPECT_EQ(NavigationType::Stack, p.NavigationType);
    EXPECT_TRUE(p.ForceShow);
    EXPECT_TRUE(p.ShowBackgroundImage);
    EXPECT_TRUE(p.ShowLoadingOverlay);
    EXPECT_EQ(CommonContentTypes::LoadingOverlay, p.LoadingOverlayContentType);
    EXPECT_EQ(-1, p.WaitTimeInSeconds);
    EXPECT_EQ(0, p.SortingOrder);
    EXPECT_FALSE(p.OpenCallback);
    EXPECT_FALSE(p.CloseCallback);
}

TEST(ContentParamsTest, ShallowCopyAndLoadingOverlayDefaults) {
    int calls = 0;
    PanelParams panel("Menu");
    panel.OpenCallback = [&calls] { ++calls; };
    // The copy is a separate record, but its callback is a copy of the same lambda, which refers
    // to the local counter. Calling it through the copy therefore raises calls to 1.
    auto copy = panel.CreateShallowCopy();
    ASSERT_NE(&panel, copy.get());
    EXPECT_EQ("Menu", copy->ContentType);
    copy->OpenCallback();
    EXPECT_EQ(1, calls);

    LoadingOverlayParams loading(false);
    EXPECT_EQ("LoadingOverlay", loading.ContentType);
    EXPECT_FALSE(loading.IgnoreCloseButton);
    EXPECT_TRUE(loading.ShowBackgroundImage);
    EXPECT_FALSE(loading.AnimationEnabled);
}

class ContentBaseTest : public TestSupport::EngineTest {
protected:
    // A view whose closing report can be driven directly.
    class View : public PanelView {
    public:
        // IsSuccess is the value that the closing report hands to Closed and CloseCallback. A view
        // on which this is not called reports false.
        void Succeed() { IsSuccess = true; }
    };

    // The object is made inactive first, so a test can see that opening the view is what activates
    // it.
    View& MakeView() {
        Engine::GameObject& o = scene().CreateGameObject("View");
        o.SetActive(false);
        return o.AddComponent<View>();
    }
};

TEST_F(ContentBaseTest, NotifiesInOrderAndReportsClosedOncePerOpen) {
    View& view = MakeView();
    std::vector<std::string> order;
    // Reads the active state at the moment of the notification, which proves that the object is
    // switched on before Opening is raised.
    view.Opening.Add(
        [&] { order.push_back(view.gameObject().activeSelf() ? "Opening(active)" : "Opening"); });
    view.Opened.Add([&] { order.push_back("Opened"); });
    view.Closed.Add([&](bool ok) { order.push_back(ok ? "Closed(true)" : "Closed(false)"); });
    auto params = std::make_shared<PanelParams>("Menu");
    params->OpenCallback = [&] { order.push_back("OpenCallback"); };
    params->CloseCallback = [&](bool ok) {
        order.push_back(ok ? "CloseCallback(true)" : "CloseCallback(false)");
    };

    view.OpenPanel(params);
    EXPECT_EQ("Menu", view.ContentType);
    EXPECT_EQ(params, view.Params());
    // OpenPanel alone does not report opened. This call does, first to the Opened listeners and
    // then to the record's OpenCallback.
    view.OnOpened();
    // A concrete panel whose own Close reports closed, closed again by its manager.
    view.ClosePanel();
    // ClosePanel has already reported this open as closed, so the second report must add nothing
    // to order.
    view.OnClosed();
    EXPECT_FALSE(view.gameObject().activeSelf());
    EXPECT_EQ((std::vector<std::string>{"Opening(active)", "Opened", "OpenCallback",
                                        "Closed(false)", "CloseCallback(false)"}),
              order);

    // The same view and record once more. The limit of one report counts per open, so ClosePanel
    // reports again, now with true. OnOpened is not called this time, hence no Opened entry.
    order.clear();
    view.Succeed();
    view.OpenPanel(params);
    view.ClosePanel();
    EXPECT_EQ((std::vector<std::string>{"Opening(active)", "Closed(true)", "CloseCallback(true)"}),
              order)
        << "a new open reports closed again";
}

TEST_F(ContentBaseTest, GetParametersIsACopyOfTheOpenRecord) {
    View& view = MakeView();
    auto params = std::make_shared<PanelParams>("Menu");
    view.OpenPanel(params);
    // A different pointer with the same content type, so a caller that assigns to the copy's
    // fields does not alter the record the view is using.
    auto copy = view.GetParameters();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(params, copy);
    EXPECT_EQ("Menu", copy->ContentType);
}

class PopupViewTest : public TestSupport::EngineTest {
protected:
    class Popup : public PopupView {};
};

TEST_F(PopupViewTest, CloseButtonVisibility) {
    Engine::GameObject& o = scene().CreateGameObject("Popup");
    Popup& popup = o.AddComponent<Popup>();
    Engine::GameObject& decoration = scene().CreateGameObject("Decoration", &o.transform());
    Engine::GameObject& buttonObject = scene().CreateGameObject("Close", &o.transform());
    Engine::Button& button = buttonObject.AddComponent<Engine::Button>();
    // The button's own object is not in this list, yet it is hidden and shown along with the
    // listed elements once CloseButton is set.
    popup._closeButtonElements = {&decoration};

    // Without a close button even the decorations stay as they are.
    popup.SetCloseButtonVisibility(false);
    EXPECT_TRUE(decoration.activeSelf());
    EXPECT_TRUE(buttonObject.activeSelf());

    popup.CloseButton = &button;
    popup.SetCloseButtonVisibility(false);
    EXPECT_FALSE(decoration.activeSelf());
    EXPECT_FALSE(buttonObject.activeSelf());
    // Hiding must leave no click listener behind, and showing must attach exactly one, even when
    // it is repeated.
    EXPECT_EQ(0u, button.onClick.ListenerCount());

    popup.SetCloseButtonVisibility(true);
    popup.SetCloseButtonVisibility(true);
    EXPECT_TRUE(decoration.activeSelf());
    EXPECT_TRUE(buttonObject.activeSelf());
    EXPECT_EQ(1u, button.onClick.ListenerCount()) << "shown twice, one click closes once";
}

TEST_F(PopupViewTest, BaseOpeningLeavesThePopupSmallAndUnreported) {
    Engine::GameObject& o = scene().CreateGameObject("Popup");
    o.SetActive(false);
    Popup& popup = o.AddComponent<Popup>();
    int opened = 0;
    popup.Opened.Add([&] { ++opened; });
    EXPECT_TRUE(popup.OpenPopup(std::make_shared<PopupParams>("Shop")));
    EXPECT_TRUE(o.activeSelf());
    // No frame has run, so this is the state right after OpenPopup: the object is active and
    // scaled to 0.3, and Opened has not been raised.
    EXPECT_FLOAT_EQ(0.3f, o.transform().localScale().x);
    EXPECT_EQ(0, opened);
}

}  // namespace
