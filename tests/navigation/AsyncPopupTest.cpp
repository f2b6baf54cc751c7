/*
 * Drives a popup whose content takes time to prepare and checks what is on screen before, at and
 * after the moment it is ready. Each test sets the preparation time, registers the popup with a
 * wait limit and an overlay choice, and then steps time to either side of the moment that matters.
 * The preparation, the wait timer and the loading overlay run side by side, and closing the popup
 * has to end all of them. Visibility is read from the popup's game object, since the popup is
 * already the active one while still unseen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/CoroutineWorker.h"
#include "navigation/Nav.h"
#include "navigation/examples/ExampleViews.h"
#include "tests/navigation/NavFixture.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;
using Engine::LogChannel;

// Adds the example popup and short queries to the navigation fixture. The preparation time is left
// to each test and must be set before the popup is registered.
class AsyncPopupTest : public NavTestSupport::NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        async = dynamic_cast<Examples::ExampleAsyncPopup*>(popups().GetPopupView("AsyncPopup"));
        // The cast gives null if the view is missing or of another type, and the tests use the
        // pointer without checking it again.
        ASSERT_NE(nullptr, async);
    }

    // An empty string means that no overlay is open, so tests can compare names without a null
    // check.
    std::string ActiveOverlay() {
        ContentBase* view = overlays().ActiveView();
        return view ? view->ContentType : std::string();
    }
    bool Shown() { return async->gameObject().activeSelf(); }

    // Not owned; it points at the view held by the navigation scene.
    Examples::ExampleAsyncPopup* async = nullptr;
};

TEST_F(AsyncPopupTest, LateContentShowsTheLoadingOverlayThenThePopup) {
    async->_preparationSeconds = 1.0f;
    int opened = 0;
    auto params = std::make_shared<AsyncPopupParams>("AsyncPopup", 5);
    params->OpenCallback = [&] { ++opened; };
    popups().Register(params);
    Run(0.5f);
    EXPECT_EQ("AsyncPopup", ActivePopup());
    EXPECT_EQ("LoadingOverlay", ActiveOverlay());
    EXPECT_FALSE(Shown());

    // A click during preparation is ignored.
    async->CloseButtonClicked();
    popups().CloseButtonClicked();
    EXPECT_EQ("AsyncPopup", ActivePopup());

    // 0.5 + 0.6 = 1.1 s, just past the 1 s of preparation. The overlay has to go before the
    // opening is complete, hence the separate RunUntilOpened.
    Run(0.6f);
    EXPECT_EQ("", ActiveOverlay());
    EXPECT_TRUE(Shown());
    RunUntilOpened();
    EXPECT_EQ(1, opened);
    // The very object that was registered, not a copy with the same values.
    EXPECT_EQ(params, async->PopupParams());
    // The same click that was ignored during preparation now closes the popup.
    async->CloseButtonClicked();
    RunUntilNoPopup();
}

// The content needs 3 s but may take only 1 s. At 0.9 s both routines still run; at 1.4 s the
// timer has ended and has stopped the preparation, which could not have finished by itself yet.
TEST_F(AsyncPopupTest, ContentPastItsWaitClosesTheAttemptUnseen) {
    async->_preparationSeconds = 3.0f;
    std::vector<bool> closed;
    auto params = std::make_shared<AsyncPopupParams>("AsyncPopup", 1);
    params->CloseCallback = [&](bool ok) { closed.push_back(ok); };
    bool everShown = false;
    // Catches an opening at any moment, even a brief one that the checks of the visible state
    // would miss.
    async->Opening.Add([&] { everShown = true; });
    popups().Register(params);
    Run(0.9f);
    EXPECT_EQ("LoadingOverlay", ActiveOverlay());
    EXPECT_TRUE(
        KorvexCoroutine::CoroutineController::IsCoroutineRunning("AsyncPopupViewWaitTimer"));
    EXPECT_TRUE(KorvexCoroutine::CoroutineController::IsCoroutineRunning(
        "ExampleAsyncPopupInitializeContent"));
    Run(0.5f);
    EXPECT_TRUE(log.Contains(LogChannel::Info,
                             "[AsyncPopupView] : Waiting timer has finished. Closing popup!"));
    EXPECT_FALSE(
        KorvexCoroutine::CoroutineController::IsCoroutineRunning("AsyncPopupViewWaitTimer"));
    EXPECT_FALSE(KorvexCoroutine::CoroutineController::IsCoroutineRunning(
        "ExampleAsyncPopupInitializeContent"));
    EXPECT_EQ("", ActiveOverlay());
    RunUntilNoPopup();
    // One entry with the value false: the callback ran exactly once and reported no success.
    EXPECT_EQ(std::vector<bool>{false}, closed);
    EXPECT_FALSE(everShown);
    // Carries time past the 3 s the preparation would have needed, so a routine that was still
    // alive would show the popup here.
    Run(3);
    EXPECT_FALSE(Shown()) << "the stopped preparation never opens the popup";
}

TEST_F(AsyncPopupTest, PlainParamsShowTheLoadingOverlayAndWaitWithoutLimit) {
    // Far longer than the waits in the other tests, to show that no timer steps in: still loading
    // at 19.5 s, open at 20.5 s.
    async->_preparationSeconds = 20.0f;
    popups().Register("AsyncPopup", NavigationType::Queue);
    Run(19.5f);
    EXPECT_EQ("LoadingOverlay", ActiveOverlay());
    EXPECT_EQ("AsyncPopup", ActivePopup());
    // Registering by name alone gives the popup parameters with -1, which means no limit.
    EXPECT_EQ(-1, async->PopupParams()->WaitTimeInSeconds);
    Run(1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ("", ActiveOverlay());
}

TEST_F(AsyncPopupTest, WithoutALoadingOverlayThePopupOpensWhenReady) {
    async->_preparationSeconds = 0.5f;
    // The last argument turns the loading overlay off and -1 sets no limit. The popup is still
    // hidden at 0.3 s and shown at 0.7 s, on either side of the 0.5 s of preparation.
    popups().Register(std::make_shared<AsyncPopupParams>("AsyncPopup", -1, false));
    Run(0.3f);
    EXPECT_EQ("", ActiveOverlay());
    EXPECT_FALSE(Shown());
    Run(0.4f);
    EXPECT_TRUE(Shown());
}

TEST_F(AsyncPopupTest, AnotherOverlayIsNeitherCoveredNorClosed) {
    async->_preparationSeconds = 0.5f;
    // Opened first, so that the popup finds the overlay place taken when its preparation starts.
    overlays().Open("ExampleOverlay");
    popups().Register(std::make_shared<AsyncPopupParams>("AsyncPopup", 5));
    Run(0.3f);
    EXPECT_EQ("ExampleOverlay", ActiveOverlay()) << "no loading overlay over another overlay";
    Run(0.4f);
    EXPECT_EQ("ExampleOverlay", ActiveOverlay()) << "only its own loading overlay is closed";
    EXPECT_TRUE(Shown());
}

TEST_F(AsyncPopupTest, OnlyItsOwnLoadingOverlayClosingOpensIt) {
    async->_preparationSeconds = 0.5f;
    popups().Register(std::make_shared<AsyncPopupParams>("AsyncPopup", 5));
    Run(0.2f);
    // Someone else replaces the loading overlay while the content is prepared.
    overlays().Close();
    overlays().Open("ExampleOverlay");
    overlays().Close();
    EXPECT_FALSE(Shown()) << "another overlay's close does not open the popup";
    // At 0.7 s the content is ready, but the popup's own overlay is long gone. It must open all
    // the same and not wait for a close that has already happened.
    Run(0.5f);
    EXPECT_TRUE(Shown());
    EXPECT_EQ("", ActiveOverlay());
}

TEST_F(AsyncPopupTest, ClosingDuringPreparationStopsItAndItsOverlay) {
    async->_preparationSeconds = 1.0f;
    // The animated close and the immediate one.
    for (bool now : {false, true}) {
        // Both rounds use the same view, so the second also shows that a stopped attempt leaves
        // the popup fit to be opened again.
        int closed = 0;
        auto params = std::make_shared<AsyncPopupParams>("AsyncPopup", 5);
        params->CloseCallback = [&](bool) { ++closed; };
        popups().Register(params);
        Run(0.3f);
        ASSERT_EQ("LoadingOverlay", ActiveOverlay()) << "now: " << now;
        if (now) {
            popups().CloseNow();
        } else {
            popups().Close();
        }
        // Checked before another frame runs: the overlay goes with the close call itself, even
        // when the popup's close is animated.
        EXPECT_EQ("", ActiveOverlay()) << "now: " << now;
        RunUntilNoPopup();
        // Longer than the full second of preparation, so a routine that had survived would have
        // opened the popup by now.
        Run(2);
        EXPECT_FALSE(Shown()) << "the stopped preparation never opens it; now: " << now;
        EXPECT_EQ("", ActivePopup()) << "now: " << now;
        EXPECT_EQ("", ActiveOverlay()) << "now: " << now;
        EXPECT_EQ(1, closed) << "now: " << now;
    }
}

TEST_F(AsyncPopupTest, ContentRoutineWithoutAKindGetsAKeyOfItsOwn) {
    // Its preparation routine is made without a kind.
    class KindlessPopup : public AsyncPopupView {
    public:
        // Not a coroutine itself: it only passes on the routine made by Wait, which is how the
        // routine comes to have no kind.
        Engine::Routine InitializeContent() override { return Wait(); }

    private:
        static Engine::Routine Wait() { co_yield Engine::Wait::RealSeconds(0.5f); }
    };
    Engine::GameObject& o = scene().CreateGameObject("Kindless", &Object("Popups").transform());
    // Hidden from the start, so that the active state at the end can only come from the popup
    // opening.
    o.SetActive(false);
    popups().AddDefinition("Kindless", &o.AddComponent<KindlessPopup>());
    popups().Register(std::make_shared<AsyncPopupParams>("Kindless", 5, false));
    Frames(3);
    ASSERT_EQ("Kindless", ActivePopup());
    // Under an empty key, unrelated routines without a kind would be taken for one another.
    EXPECT_FALSE(KorvexCoroutine::CoroutineController::IsCoroutineRunning(""));
    const auto& keys = KorvexCoroutine::CoroutineWorker::Instance().ActiveCoroutines;
    // Exactly one: the key is built from the method's name, and the preparation has not been
    // started twice.
    EXPECT_EQ(1, std::count_if(keys.begin(), keys.end(), [](const std::string& k) {
                  return k.find("InitializeContent") != std::string::npos;
              }));
    Run(1);
    EXPECT_TRUE(o.activeSelf());
}

}  // namespace
