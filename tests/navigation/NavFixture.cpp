/*
 * Builds the world that the navigation tests run in and gives them the means to drive it. SetUp
 * loads the navigation template and runs one frame so that the managers have started; tests then
 * move frames and the UTC clock together, send clicks, and read back events and errors. The
 * content directory, debug flag and clock are global, so TearDown resets them.
 */
#include "tests/navigation/NavFixture.h"

#include "engine/core/Resources.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/UtcClock.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "foundation/log/KorLog.h"
#include "navigation/examples/ExampleViews.h"
#include "tests/support/TempDir.h"

namespace NavTestSupport {

using namespace Engine;
using KorvexLog::KorLog;

void NavFixture::SetUp() {
    // A template with an unknown component type is refused on loading, so the types have to be
    // registered first.
    KorvexNavigation::Examples::RegisterExampleTypes();
    Resources::SetContentDir(TestSupport::SourceDir() / "content");
    KorLog::IsDebugModeOn = true;
    // A set starting time gives each run the same times, whatever the day.
    UtcClock::Set(DateTime(2026, 12, 24, 12, 0, 0, DateTimeKind::Utc));
    const Template* t = Resources::Load("UI/Navigation");
    ASSERT_NE(nullptr, t) << (log.Lines().empty() ? "" : log.Lines().back().text);
    navigation = scene().Instantiate(*t);
    ASSERT_NE(nullptr, navigation);
    // The managers start on the first frame.
    Frames(1);
}

void NavFixture::TearDown() {
    if (expectNoErrors) {
        auto errors = Errors();
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    KorLog::IsDebugModeOn = false;
    UtcClock::UseSystem();
    Resources::SetContentDir({});
}

void NavFixture::Frames(int count) {
    constexpr float dt = 1.0f / 60.0f;
    for (int i = 0; i < count; ++i) {
        // Advanced before the step, so code running in the frame already reads the new time.
        UtcClock::Advance(TimeSpan::FromMilliseconds(1000.0 / 60.0));
        world.Step(dt);
    }
}

void NavFixture::Run(float seconds) {
    // Rounds to the nearest frame: 0.1 s gives 6.5, cut to 6. Without the added half, a product
    // just below a whole number would lose a frame.
    Frames(static_cast<int>(seconds * 60.0f + 0.5f));
}

GameObject& NavFixture::Object(std::string_view path) {
    // Paths start below the navigation object, as in Panels/ShopPanel.
    Transform* t = navigation->transform().Find(path);
    EXPECT_NE(nullptr, t) << path;
    return t->gameObject();
}

KorvexNavigation::PopupView& NavFixture::AddQueuePopup(const std::string& contentType) {
    const Template* t = Resources::Load("UI/Popups/QueuePopup");
    GameObject* o = scene().Instantiate(*t, &Object("Popups").transform());
    o->SetName(contentType);
    auto* popup = o->GetComponent<KorvexNavigation::PopupView>();
    popups().AddDefinition(contentType, popup);
    return *popup;
}

void NavFixture::RunUntilOpened(float limit) {
    bool opened = false;
    // Only a report made from here on counts. The listener refers to a local variable, so it must
    // be removed before the function returns.
    auto token = popups().Opened.Add([&opened](const std::string&) { opened = true; });
    for (float t = 0; t < limit && !opened; t += 1.0f / 60.0f)
        Frames(1);
    popups().Opened.Remove(token);
    EXPECT_TRUE(opened) << "no popup reported opened within " << limit << " s";
}

void NavFixture::RunUntilNoPopup(float limit) {
    for (float t = 0; t < limit && popups().ActiveView(); t += 1.0f / 60.0f)
        Frames(1);
    EXPECT_EQ(nullptr, popups().ActiveView()) << "a popup is still active after " << limit << " s";
}

void NavFixture::Click(GameObject& object) {
    Vector2 at = RectTransform::Of(object).screenRect().center();
    // Press and release are both queued before the frame, so one step sees the whole click.
    Input::QueuePointerDown(at);
    Input::QueuePointerUp(at);
    Frames(1);
}

void NavFixture::RecordEvents() {
    // The listeners keep name as a bare pointer, so it must be a string literal or live as long. A
    // second RecordEvents call would add a second set of listeners and record events twice.
    auto record = [this](KorvexNavigation::ContentManagerBase& m, const char* name) {
        m.Opening.Add([this, name](const std::string& c) {
            events.push_back(std::string(name) + ".Opening:" + c);
        });
        m.Opened.Add([this, name](const std::string& c) {
            events.push_back(std::string(name) + ".Opened:" + c);
        });
        m.Closing.Add([this, name](const std::string& c) {
            events.push_back(std::string(name) + ".Closing:" + c);
        });
        m.Closed.Add([this, name](const std::string& c) {
            events.push_back(std::string(name) + ".Closed:" + c);
        });
        m.ActiveViewChanged.Add([this, name](const std::string& c) {
            events.push_back(std::string(name) + ".ActiveViewChanged:" + c);
        });
    };
    record(panels(), "Panel");
    record(popups(), "Popup");
    record(overlays(), "Overlay");
    popups().AllPopupsClosed.Add([this] { events.push_back("Popup.AllPopupsClosed"); });
}

std::string NavFixture::ActivePopup() {
    KorvexNavigation::ContentBase* view = popups().ActiveView();
    return view ? view->ContentType : std::string();
}

std::vector<std::string> NavFixture::Errors() const {
    return log.Texts(LogChannel::Error);
}

}  // namespace NavTestSupport
