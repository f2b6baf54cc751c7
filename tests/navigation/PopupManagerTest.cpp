/*
 * Drives the popup manager in simulated time and checks the order in which popups start to open.
 * Tests register, close or restore popups, let time pass with the fixture's Run helpers, then
 * compare the names collected in `opened` with the expected list. Waiting is tested as much as
 * opening: where a popup must be held back, time runs and the list has to stay as it was. Tests
 * that provoke logged errors clear expectNoErrors first and then compare the exact messages.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "navigation/Nav.h"
#include "navigation/examples/ExampleViews.h"
#include "tests/navigation/NavFixture.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;
using Engine::LogChannel;

class PopupManagerTest : public NavTestSupport::NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        // Opening is raised when an attempt starts, so a popup whose open then fails is recorded
        // too; the refusal test below relies on that.
        popups().Opening.Add([this](const std::string& c) { opened.push_back(c); });
    }

    // Makes a new object per call, so two registrations of one type share nothing. Tests that need
    // callbacks keep the pointer and set them before Register.
    std::shared_ptr<PopupParams> Params(const std::string& contentType,
                                        NavigationType type = NavigationType::Queue,
                                        bool forceShow = false) {
        return std::make_shared<PopupParams>(contentType, type, forceShow);
    }

    // Closes the active popup and waits until the next one (if any) has opened.
    void CloseAndWait() {
        // Close only begins the closing, so time has to run until no popup is active. The further
        // 0.1 s lets the manager start the next waiting popup; that is enough for `opened`, though
        // its opening animation may still be running.
        popups().Close();
        RunUntilNoPopup();
        Run(0.1f);
    }

    // The content types of the popups in the order they started opening.
    std::vector<std::string> opened;
};

TEST_F(PopupManagerTest, QueuedPopupsOpenOneAfterTheOtherAsEachReportsClosed) {
    AddQueuePopup("A");
    AddQueuePopup("B");
    AddQueuePopup("C");
    int allClosed = 0;
    popups().AllPopupsClosed.Add([&] { ++allClosed; });
    for (const char* c : {"A", "B", "C"})
        popups().Register(Params(c));

    RunUntilOpened();
    EXPECT_EQ(std::vector<std::string>{"A"}, opened);
    Run(1);
    EXPECT_EQ(std::vector<std::string>{"A"}, opened) << "B waits while A is shown";
    // A left the wait list when it opened, so 2 of the 3 registrations remain.
    EXPECT_EQ(2u, popups().WaitList().Count());

    popups().Close();
    // Closing takes longer than 0.1 s. Until it ends A stays the active popup and B must not
    // start.
    Run(0.1f);
    EXPECT_EQ("A", ActivePopup()) << "A is still closing";
    RunUntilOpened();
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), opened);
    CloseAndWait();
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), opened);
    // A and B have closed by now, but each time another popup was waiting, so the event must not
    // have been raised in between.
    EXPECT_EQ(0, allClosed);
    CloseAndWait();
    EXPECT_EQ(1, allClosed);
    EXPECT_TRUE(popups().IsQueueStackEmpty());
}

TEST_F(PopupManagerTest, StackEntriesJumpAheadOfQueuedOnes) {
    AddQueuePopup("A");
    AddQueuePopup("B");
    AddQueuePopup("C");
    // StackPopup has the screen before the others arrive, so those three compete only for the
    // places after it. A and B line up in order, then C as a Stack entry goes in front of both: C,
    // A, B.
    popups().Register(Params("StackPopup"));
    RunUntilOpened();
    popups().Register(Params("A", NavigationType::Queue));
    popups().Register(Params("B", NavigationType::Queue));
    popups().Register(Params("C", NavigationType::Stack));
    for (int i = 0; i < 3; ++i)
        CloseAndWait();
    EXPECT_EQ((std::vector<std::string>{"StackPopup", "C", "A", "B"}), opened);
}

TEST_F(PopupManagerTest, RegisteringTheSameTypeTwiceQueuesItTwiceUnlessListedAsNoDuplicate) {
    expectNoErrors = false;
    int incoming = 0;
    popups().IncomingPopupScreen.Add([&] { ++incoming; });
    popups().Register(Params("QueuePopup"));
    popups().Register(Params("QueuePopup"));
    popups().Register(Params("AsyncPopup"));
    popups().Register(Params("AsyncPopup"));
    // No time has run, so nothing has left the list: two QueuePopup entries and one AsyncPopup,
    // the second AsyncPopup having been discarded.
    EXPECT_EQ(3u, popups().WaitList().Count());
    EXPECT_EQ(3, incoming) << "raised for accepted registrations only";
    EXPECT_EQ(
        std::vector<std::string>{
            "[PopupManager] : Same content with type AsyncPopup exists in queue. Discarding..."},
        Errors());
}

TEST_F(PopupManagerTest, PanelHoldsBackEveryPopupItDoesNotList) {
    panels().Open("ShopPanel");  // allows only StackPopup
    popups().Register(Params("QueuePopup", NavigationType::Queue));
    // It was registered as Queue. Holding it back rewrites the type in its own params, which is
    // why the check reads Stack.
    EXPECT_EQ(NavigationType::Stack, popups().WaitList().PeekStack()->Params->NavigationType)
        << "a held-back registration goes to the front";
    Run(0.5f);
    EXPECT_TRUE(opened.empty());

    // Registered behind a held-back front entry, it is turned into Stack and goes first.
    popups().Register(Params("StackPopup", NavigationType::Queue));
    // The front is now StackPopup, which the panel allows, with QueuePopup behind it. Had it
    // stayed a Queue entry, it would be stuck behind one that may not open.
    Run(0.2f);
    EXPECT_EQ(std::vector<std::string>{"StackPopup"}, opened);
    CloseAndWait();
    EXPECT_EQ(std::vector<std::string>{"StackPopup"}, opened) << "QueuePopup is still held back";

    // The next panel allows everything, but never reports opened: the popup waits for the
    // next registration.
    panels().ChangePanel("MainMenuPanel");
    Run(0.5f);
    EXPECT_EQ(std::vector<std::string>{"StackPopup"}, opened);
    // This registration makes the manager look at the list again. QueuePopup is in front and
    // opens, while AsyncPopup itself stays behind it and is therefore missing from the expected
    // list.
    popups().Register(Params("AsyncPopup"));
    Run(0.2f);
    EXPECT_EQ((std::vector<std::string>{"StackPopup", "QueuePopup"}), opened);
}

TEST_F(PopupManagerTest, ForceShowPassesThePanelButWaitsForTheActivePopup) {
    popups().Register(Params("QueuePopup"));
    RunUntilOpened();
    panels().Open("ShopPanel");
    // ShopPanel does not list AsyncPopup, so without the force flag it would be held back even
    // after the active popup closes. The flag lifts that rule but not the one that a single popup
    // is shown at a time.
    popups().Register(Params("AsyncPopup", NavigationType::Stack, true));
    Run(0.5f);
    EXPECT_EQ(std::vector<std::string>{"QueuePopup"}, opened);
    popups().Close();
    RunUntilNoPopup();
    Run(0.2f);
    EXPECT_EQ((std::vector<std::string>{"QueuePopup", "AsyncPopup"}), opened);
}

TEST_F(PopupManagerTest, MasterSwitchHoldsEvenForceShownPopups) {
    popups().ShouldOpenPopup = false;
    popups().Register(Params("QueuePopup", NavigationType::Queue, true));
    popups().Register(Params("StackPopup", NavigationType::Queue));
    // Both entries were registered as Queue. Each one that arrives while the switch is off goes to
    // the front, so the later one ends up first.
    EXPECT_EQ("StackPopup", popups().WaitList().PeekStack()->Params->ContentType)
        << "registered while closed, it goes to the front";
    Run(1);
    EXPECT_TRUE(opened.empty());
    // Setting the flag is enough here, with no new registration, unlike the change of panel above.
    popups().ShouldOpenPopup = true;
    Run(0.1f);
    EXPECT_EQ(std::vector<std::string>{"StackPopup"}, opened) << "the routine kept checking";
}

TEST_F(PopupManagerTest, PopupWaitsForThePanelsEntryAnimations) {
    panels().Open("ExamplePanel");  // a 0.5 s entry animation
    popups().Register(Params("QueuePopup"));
    // At 0.3 s the 0.5 s animation is still running and the popup must wait; the second run
    // reaches 0.6 s, past its end.
    Run(0.3f);
    EXPECT_TRUE(opened.empty());
    Run(0.3f);
    EXPECT_EQ(std::vector<std::string>{"QueuePopup"}, opened);
}

TEST_F(PopupManagerTest, PanelLeftDuringItsAnimationsLetsThePopupThrough) {
    panels().Open("ExamplePanel");
    popups().Register(Params("QueuePopup"));
    // Lets the popup begin waiting for the animations, so that the panel is left in the middle of
    // the wait.
    Run(0.1f);
    panels().ChangePanel("MainMenuPanel");  // the animations end skipped
    Run(0.1f);
    EXPECT_EQ(std::vector<std::string>{"QueuePopup"}, opened);
    // The wait must leave no listener on the panel that was left, or a later run of its animations
    // would call into a wait that is over.
    EXPECT_EQ(0u, panels()
                      .GetPanelView("ExamplePanel")
                      ->gameObject()
                      .GetComponent<Examples::ExampleAnimatedPanel>()
                      ->AllAnimationsFinished.ListenerCount());
}

TEST_F(PopupManagerTest, RestoreReopensAheadOfTheQueueWithTheFirstCallbacks) {
    expectNoErrors = false;
    // The two refusals differ: QueuePopup is defined but has not been opened yet, while Nowhere
    // has no definition at all. Each logs its own message.
    EXPECT_FALSE(popups().Restore("QueuePopup"));
    EXPECT_FALSE(popups().Restore("Nowhere"));
    EXPECT_EQ((std::vector<std::string>{
                  "[PopupManager] : ATTEMPTED TO RESTORE A POPUP NEVER OPENED BEFORE! THIS IS NOT "
                  "ALLOWED!",
                  "[PopupManager] : Content Definition could NOT be found!"}),
              Errors());

    std::vector<bool> closedReports;
    auto first = Params("QueuePopup");
    first->CloseCallback = [&](bool ok) { closedReports.push_back(ok); };
    popups().Register(first);
    RunUntilOpened();
    // StackPopup waits behind the open QueuePopup, so the next CloseAndWait closes QueuePopup,
    // which makes the first close report, and opens StackPopup.
    popups().Register(Params("StackPopup", NavigationType::Queue));
    CloseAndWait();
    EXPECT_EQ(1u, closedReports.size());

    EXPECT_TRUE(popups().Restore("QueuePopup", std::any(42)));
    CloseAndWait();  // StackPopup closes, the restored popup opens
    EXPECT_EQ((std::vector<std::string>{"QueuePopup", "StackPopup", "QueuePopup"}), opened);
    // Compares pointers: the restored popup runs on the very params object of the first open,
    // which is why its CloseCallback is called a second time.
    EXPECT_EQ(first, popups().ActiveParams());
    CloseAndWait();
    EXPECT_EQ(2u, closedReports.size()) << "the restored popup calls the first open's callback";
}

TEST_F(PopupManagerTest, RefusedAndFailedOpensDoNotStallTheQueue) {
    expectNoErrors = false;
    // Refuses every attempt, and has no closing animation that would report it closed.
    class RefusingPopup : public AsyncPopupView {
    public:
        bool CheckRequiredConditions(const AsyncPopupParams*) override { return false; }
    };
    // The object is inactive before its view becomes a definition, so the later activeSelf check
    // shows that the failed attempt left it hidden.
    Engine::GameObject& o = scene().CreateGameObject("Refusing", &Object("Popups").transform());
    o.SetActive(false);
    popups().AddDefinition("Refusing", &o.AddComponent<RefusingPopup>());
    int refusedClosed = 0;
    auto refused = std::make_shared<AsyncPopupParams>("Refusing");
    refused->CloseCallback = [&](bool) { ++refusedClosed; };

    // The three registrations take different paths: Nowhere has no definition and never reaches
    // Opening, Refusing raises Opening and then fails its conditions, and QueuePopup opens
    // normally. The queue has to get past the first two without any Close call.
    popups().Register(Params("Nowhere"));
    popups().Register(refused);
    popups().Register(Params("QueuePopup"));
    Run(1);
    EXPECT_EQ((std::vector<std::string>{"Refusing", "QueuePopup"}), opened);
    EXPECT_EQ(1, refusedClosed) << "a popup whose open failed reports closed";
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ("QueuePopup", ActivePopup());
    // The single error belongs to Nowhere; a popup that refuses to open logs none.
    EXPECT_EQ(
        std::vector<std::string>{"[ContentManagerBase] : Content Definition could NOT be found!"},
        Errors());
}

TEST_F(PopupManagerTest, DirectOpenIsRefusedOverAnActivePopup) {
    expectNoErrors = false;
    // Open bypasses the wait list and returns the view, or null when refused. The assertion makes
    // sure a popup is really active before the second call.
    ASSERT_NE(nullptr, popups().Open("StackPopup"));
    EXPECT_EQ(nullptr, popups().Open("QueuePopup"));
    EXPECT_EQ(
        std::vector<std::string>{
            "[PopupManager] : StackPopup is ALREADY opened. Close it or use Register"},
        Errors());
    EXPECT_EQ("StackPopup", ActivePopup());
    // The refusal must come before the view is touched, so the second popup's object stays hidden.
    EXPECT_FALSE(Object("Popups/QueuePopup").activeSelf());
}

TEST_F(PopupManagerTest, ClosingTheWrongOrAClosingPopupOnlyWarns) {
    int closedReports = 0;
    auto params = Params("QueuePopup");
    params->CloseCallback = [&](bool) { ++closedReports; };
    popups().Register(params);
    RunUntilOpened();

    // Both ways of closing compare the given name with the active popup and do nothing but warn
    // when it differs.
    popups().Close("StackPopup");
    popups().CloseNow("StackPopup");
    EXPECT_EQ("QueuePopup", ActivePopup());
    EXPECT_TRUE(
        log.Contains(LogChannel::Warning, "[PopupManager] : Popup is NOT active: StackPopup"));

    popups().Close("QueuePopup");
    popups().Close();
    EXPECT_TRUE(log.Contains(LogChannel::Warning,
                             "[PopupManager] [Close]: Popup is ALREADY closing: QueuePopup"));
    RunUntilNoPopup();
    // The extra time would let a second close report arrive if the repeated Close had started
    // another closing.
    Run(0.5f);
    EXPECT_EQ(1, closedReports);
}

TEST_F(PopupManagerTest, ImmediateCloseDuringTheOpeningAnimationEndsIt) {
    auto* queue = popups().GetPopupView("QueuePopup");
    int openReports = 0;
    auto params = Params("QueuePopup");
    params->OpenCallback = [&] { ++openReports; };
    popups().Register(params);
    // Three frames at 60 per second: the popup is already active but its opening animation has not
    // finished.
    Run(3.0f / 60);
    ASSERT_EQ("QueuePopup", ActivePopup());
    popups().CloseNow();
    // A full second gives any opening step left over from before the close time to run. It would
    // show as an open report, as a visible object or as a listener on the button.
    Run(1);
    EXPECT_EQ(0, openReports) << "a closed popup does not report opened";
    EXPECT_FALSE(queue->gameObject().activeSelf());
    EXPECT_FALSE(queue->CloseButton->gameObject().activeSelf());
    EXPECT_EQ(0u, queue->CloseButton->onClick.ListenerCount());
}

TEST_F(PopupManagerTest, CloseButtonClosesOnlyOnceShown) {
    auto* queue = popups().GetPopupView("QueuePopup");
    popups().Register(Params("QueuePopup"));
    Run(2.0f / 60);  // opening: the button is still hidden
    ASSERT_EQ("QueuePopup", ActivePopup());
    EXPECT_FALSE(queue->CloseButton->gameObject().activeSelf());
    RunUntilOpened();
    // Asserted before the click, since clicking a hidden button would prove nothing about closing.
    ASSERT_TRUE(queue->CloseButton->gameObject().activeSelf());
    EXPECT_TRUE(Object("Popups/QueuePopup/CloseIcon").activeSelf());

    Click(queue->CloseButton->gameObject());
    // Checked before waiting for the closing to end: the button goes when closing starts, not when
    // it is over.
    EXPECT_FALSE(queue->CloseButton->gameObject().activeSelf());
    RunUntilNoPopup();
    EXPECT_FALSE(queue->gameObject().activeSelf());
}

TEST_F(PopupManagerTest, PopupDrawsAboveItsLayer) {
    popups().Register(Params("StackPopup"));
    Run(0.1f);
    ASSERT_EQ("StackPopup", ActivePopup());
    // The manager's order and the sorting order of the popup's own canvas must agree, so both are
    // compared with the same number.
    EXPECT_EQ(15, popups().CurrentOrder());
    EXPECT_EQ(15,
              popups().ActiveView()->gameObject().GetComponent<Engine::Canvas>()->sortingOrder());
}

}  // namespace
