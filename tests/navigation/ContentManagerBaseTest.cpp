/*
 * Drives the behaviour that the panel, popup and overlay managers share, largely through the
 * overlay manager, and checks it by return values, the error log and recorded events. Tests that
 * cause errors clear expectNoErrors, since the fixture otherwise fails them at tear-down. The
 * second fixture does without the navigation object: it writes small view templates into its own
 * data directory and checks the single error that each one logs on loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "navigation/Nav.h"
#include "navigation/examples/ExampleViews.h"
#include "tests/navigation/NavFixture.h"

namespace {

using namespace KorvexNavigation;
using namespace KorvexNavigation::Models;
using Engine::LogChannel;

class ContentManagerBaseTest : public NavTestSupport::NavFixture {};

TEST_F(ContentManagerBaseTest, RefusesAbsentParamsAndUnknownOrForeignContentTypes) {
    expectNoErrors = false;
    RecordEvents();
    // Hidden exists only in the variation Other, so a lookup in the variation in use misses it
    // just as it misses Nowhere, and both give the same message.
    overlays().AddDefinition("Hidden", overlays().GetOverlayView("ExampleOverlay"), "Other");
    // This name can be found in the panel manager but leads to an overlay, which reaches the later
    // check on the view's class.
    panels().AddDefinition("NotAPanel", overlays().GetOverlayView("ExampleOverlay"));

    struct Case {
        std::shared_ptr<ContentParams> params;
        std::string error;
    };
    for (const Case& c :
         std::vector<Case>{{nullptr, "[ContentManagerBase] : Content Params could NOT be found!"},
                           {std::make_shared<ContentParams>("Nowhere"),
                            "[ContentManagerBase] : Content Definition could NOT be found!"},
                           {std::make_shared<ContentParams>("Hidden"),
                            "[ContentManagerBase] : Content Definition could NOT be found!"}}) {
        // Cleared for each case so that Errors() holds this case's message alone, as the exact
        // comparison needs.
        log.Clear();
        EXPECT_EQ(nullptr, overlays().Initialize(c.params));
        EXPECT_EQ(std::vector<std::string>{c.error}, Errors());
    }
    log.Clear();
    EXPECT_EQ(nullptr, panels().Open("NotAPanel"));
    EXPECT_EQ(
        std::vector<std::string>{
            "[ContentManagerBase] : The view of NotAPanel is not a PanelView!"},
        Errors());
    // A refusal comes before anything is announced or activated, so there is no event, no active
    // view, and the overlay object is still inactive.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(nullptr, overlays().ActiveView());
    EXPECT_FALSE(Object("Overlays/ExampleOverlay").activeSelf());
}

TEST_F(ContentManagerBaseTest, AddDefinitionCreatesVariationsAndKeepsExistingEntries) {
    expectNoErrors = false;
    OverlayView* example = overlays().GetOverlayView("ExampleOverlay");
    OverlayView* loading = overlays().GetOverlayView("LoadingOverlay");

    // Night is not there yet, so it is created with a warning, not an error. The check accepts the
    // prefix of either manager class.
    overlays().AddDefinition("Extra", example, "Night");
    EXPECT_TRUE(log.Contains(LogChannel::Warning,
                             "[OverlayManager] : Variation Night does not exist. Adding new.") ||
                log.Contains(LogChannel::Warning,
                             "[ContentManagerBase] : Variation Night does not exist. Adding new."));
    ASSERT_TRUE(overlays().Variations.ContainsKey("Night"));
    EXPECT_TRUE(overlays().Variations["Night"].ContainsKey("Extra"));

    // The name is already taken in the default variation, so the call logs an error and the first
    // entry stays: the lookup below still gives example, not loading.
    overlays().AddDefinition("ExampleOverlay", loading);
    EXPECT_EQ(
        std::vector<std::string>{
            "[ContentManagerBase] : ExampleOverlay alreadys EXISTS in definitions!"},
        Errors());
    EXPECT_EQ(example, overlays().GetOverlayView("ExampleOverlay"));
}

TEST_F(ContentManagerBaseTest, MissingDefaultVariationFailsEveryOpen) {
    expectNoErrors = false;
    // With Default gone there is nothing to fall back to, so a single Open logs two errors: first
    // the fallback message, then the failed lookup.
    overlays().Variations.Remove("Default");
    EXPECT_EQ(nullptr, overlays().Open("ExampleOverlay"));
    EXPECT_EQ((std::vector<std::string>{
                  "[ContentManagerBase] : Variation Default definitions does not exist. Fallback "
                  "to Default.",
                  "[ContentManagerBase] : Content Definition could NOT be found!"}),
              Errors());
}

TEST_F(ContentManagerBaseTest, EventsInOrderAndClosedListenersSeeTheManagerIdle) {
    RecordEvents();
    std::vector<std::string> order;
    // A non-null marker that is compared but never dereferenced. If the Closed listener did not
    // run, the marker would stay and the nullptr check below would fail.
    ContentBase* activeInClosed = reinterpret_cast<ContentBase*>(1);
    overlays().Closed.Add([&](const std::string&) {
        order.push_back("manager Closed");
        activeInClosed = overlays().ActiveView();
    });
    auto params = std::make_shared<OverlayParams>("ExampleOverlay");
    params->OpenCallback = [&] { order.push_back("OpenCallback"); };
    params->CloseCallback = [&](bool) { order.push_back("CloseCallback"); };

    ASSERT_NE(nullptr, overlays().Open(params));
    EXPECT_TRUE(overlays().CompareActiveContentType("ExampleOverlay"));
    EXPECT_TRUE(
        log.Contains(LogChannel::Info, "[ContentManagerBase] : Content Opened: ExampleOverlay"));
    overlays().Close();

    // No frame is run in this test, so the whole sequence, with ActiveViewChanged between Opening
    // and Opened, takes place inside Open and Close.
    EXPECT_EQ((std::vector<std::string>{
                  "Overlay.Opening:ExampleOverlay", "Overlay.ActiveViewChanged:ExampleOverlay",
                  "Overlay.Opened:ExampleOverlay", "Overlay.Closing:ExampleOverlay",
                  "Overlay.Closed:ExampleOverlay"}),
              events);
    // The manager raises Closed before the record's CloseCallback runs, so by then it has already
    // let go of the view.
    EXPECT_EQ((std::vector<std::string>{"OpenCallback", "manager Closed", "CloseCallback"}), order);
    EXPECT_EQ(nullptr, activeInClosed);
    EXPECT_EQ(overlays().GetOverlayView("ExampleOverlay"), overlays().PreviousOverlayView.get());
}

TEST_F(ContentManagerBaseTest, OverlayClosingItselfRaisesClosedButNotClosing) {
    // Opened before recording starts, which keeps the opening events out of the list.
    overlays().Open("LoadingOverlay");
    RecordEvents();
    // The close starts at the view and not at the manager's Close. The manager still hears of it,
    // raises Closed and clears its active view.
    overlays().ActiveOverlayView()->CloseOverlay();
    EXPECT_EQ(std::vector<std::string>{"Overlay.Closed:LoadingOverlay"}, events);
    EXPECT_EQ(nullptr, overlays().ActiveView());
}

TEST_F(ContentManagerBaseTest, LateClosedReportIsRefused) {
    expectNoErrors = false;
    RecordEvents();
    // Reports a close while no view is active. It ends in an error and no event, so a stray report
    // cannot announce Closed a second time.
    overlays().ContentClosed(false);
    EXPECT_EQ(std::vector<std::string>{"[ContentManagerBase] : ActiveView is NULL!"}, Errors());
    EXPECT_TRUE(events.empty());
}

TEST_F(ContentManagerBaseTest, CloseAndDoRunsAtOnceWhenIdleAndOnlyTheLatestFollowUp) {
    std::vector<std::string> ran;
    popups().CloseAndDo([&] { ran.push_back("idle"); });
    EXPECT_EQ(std::vector<std::string>{"idle"}, ran) << "in the same call";

    ran.clear();
    ASSERT_NE(nullptr, popups().Open("QueuePopup"));
    Run(0.5f);
    // With a popup active the follow-up has to wait for the close. One follow-up is kept, so the
    // second call replaces the first, and neither runs inside these calls.
    popups().CloseAndDo([&] { ran.push_back("first"); });
    popups().CloseAndDo([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());
    // The close needs frames to finish. After 30 of them the remaining follow-up has run and no
    // popup is active.
    Run(0.5f);
    EXPECT_EQ(std::vector<std::string>{"second"}, ran);
    EXPECT_EQ(nullptr, popups().ActiveView());
}

// Looks the view up by its C++ class and expects the same pointer as the lookup by name.
TEST_F(ContentManagerBaseTest, GetDefinitionFindsTheViewOfAClass) {
    EXPECT_EQ(panels().GetPanelView("ExamplePanel"),
              panels().GetDefinition<Examples::ExampleAnimatedPanel>());
    EXPECT_EQ(popups().GetPopupView("AsyncPopup"),
              popups().GetDefinition<Examples::ExampleAsyncPopup>());
}

// A view template whose definitions name an object without a view, or a view template with an
// unknown component, is refused when it loads, with a message naming file, object and setting.
class BrokenViewTemplateTest : public TestSupport::EngineTest {
protected:
    // The ui folder has to exist before Write is used, because std::ofstream does not create
    // directories and reports a failed open only through its state.
    void SetUp() override {
        Examples::RegisterExampleTypes();
        Engine::Resources::SetContentDir(dataDir.path());
        std::filesystem::create_directories(dataDir.path() / "ui");
    }
    // The content directory is shared by the whole process, so it is reset to keep later tests
    // from loading out of this one's folder.
    void TearDown() override { Engine::Resources::SetContentDir({}); }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a test loads it.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dataDir.path() / "ui" / (name + ".json")) << text;
    }
};

TEST_F(BrokenViewTemplateTest, RefusedWithAMessageNamingTheSetting) {
    // The object Menu does exist, but it carries only an Image, so the entry fails on the
    // component type and not on the name.
    Write("NoView", R"({"name": "Nav", "components": [
        {"type": "PanelManager", "Variations": {"Default": {"Menu": "Menu"}}}],
      "children": [{"name": "Menu", "components": [{"type": "Image"}]}]})");
    // The misspelt PopupVeiw has to stay: it is the unknown type that the expected message quotes.
    Write("WrongComponent", R"({"name": "Popup", "components": [{"type": "PopupVeiw"}]})");
    Write("WrongValue", R"({"name": "Nav", "components": [
        {"type": "PopupManager", "_noDuplicateList": "Shop"}]})");

    struct Case {
        const char* resource;
        const char* message;
    };
    for (const Case& c : {
             Case{"UI/NoView",
                  "object 'Nav': component 'PanelManager': setting 'Variations': "
                  "entry 'Default': entry 'Menu': object 'Menu' has no component of "
                  "the needed type"},
             Case{"UI/WrongComponent", "object 'Popup': unknown component type 'PopupVeiw'"},
             Case{"UI/WrongValue",
                  "object 'Nav': component 'PopupManager': setting "
                  "'_noDuplicateList': expected an object, got string"},
         }) {
        log.Clear();
        EXPECT_EQ(nullptr, Engine::Resources::Load(c.resource)) << c.resource;
        auto errors = log.Texts(LogChannel::Error);
        // Stops here on a wrong count, since errors[0] below needs an entry. The text is searched
        // for as a part, because the logged message may hold more.
        ASSERT_EQ(1u, errors.size()) << c.resource;
        EXPECT_NE(std::string::npos, errors[0].find(c.message)) << errors[0];
    }
}

}  // namespace
