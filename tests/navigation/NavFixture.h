#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "navigation/Nav.h"
#include "tests/support/EngineTest.h"

namespace NavTestSupport {

// The base of the navigation tests: the example views of content/ui/ on the navigation
// object, the loggers on, and a UTC clock that moves with the frames.
class NavFixture : public TestSupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs frames of 1/60 s for `seconds`, the UTC clock advancing with them.
    void Run(float seconds);
    void Frames(int count);

    KorvexNavigation::PanelManager& panels() { return *KorvexNavigation::Nav::Panel(); }
    KorvexNavigation::PopupManager& popups() { return *KorvexNavigation::Nav::Popup(); }
    KorvexNavigation::OverlayManager& overlays() { return *KorvexNavigation::Nav::Overlay(); }
    Engine::GameObject& Object(std::string_view path);

    // Runs until the active popup has reported itself opened or closed (at most `limit` s).
    void RunUntilOpened(float limit = 2);
    void RunUntilNoPopup(float limit = 2);
    // Clicks the middle of an object's rectangle.
    void Click(Engine::GameObject& object);

    // Records every manager event as "<manager>.<event>:<content type>" in `events`.
    void RecordEvents();
    // Another copy of the queue popup template under the popup root, defined as `contentType`.
    KorvexNavigation::PopupView& AddQueuePopup(const std::string& contentType);
    // The active popup's content type, or "" when none is active.
    std::string ActivePopup();
    std::vector<std::string> Errors() const;

    Engine::GameObject* navigation = nullptr;
    std::vector<std::string> events;
    // Tests that provoke errors on purpose switch off the check for a clean error log.
    bool expectNoErrors = true;
};

}  // namespace NavTestSupport
