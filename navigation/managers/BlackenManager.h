#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/core/Object.h"

namespace KorvexNavigation {

class OverlayManager;
class PopupManager;

// An object raised above the dimming while one of the listed popups or overlays is active.
struct NonBlockedObjectInfo {
    Engine::Ref<Engine::GameObject> Object;
    std::vector<std::string> ContentTypes;
    // Its parent when the manager was created.
    Engine::Ref<Engine::GameObject> OriginalParent;
};

// The view becoming active: a popup's or an overlay's content type.
struct ViewState {
    std::optional<std::string> Popup;
    std::optional<std::string> Overlay;
};

// Darkens the screen behind the active overlay, else behind the active popup, and hides the
// dimming when neither is shown. It only listens to the popup and overlay managers.
class BlackenManager : public Engine::Component {
public:
    static void RegisterSettings(Engine::ComponentTypeBuilder<BlackenManager> type);

    void Awake() override;

    void OverlayOnOpening(const std::string& contentType);
    void PopupOnOpening(const std::string& contentType);
    void OverlayOnClosed(const std::string& contentType);
    void PopupOnClosed(const std::string& contentType);
    void PopupOnAllPopupsClosed();

    void HandleElementElevation(const ViewState& activatingViews);

private:
    // Moves the dimming under root as its first child, behind the views there.
    void MoveBackgroundUnder(Engine::GameObject* root);
    void ShowBackground(bool show);
    std::string ActivePopupType() const;
    std::string ActiveOverlayType() const;

    Engine::Ref<Engine::GameObject> _popupRoot;
    Engine::Ref<Engine::GameObject> _overlayRoot;
    Engine::Ref<Engine::GameObject> _backgroundObject;
    std::vector<NonBlockedObjectInfo> _nonBlockedObjects;

    Engine::Ref<OverlayManager> _overlays;
    Engine::Ref<PopupManager> _popups;
    // To the managers' opening and closing reports.
    std::vector<Engine::ScopedConnection> _listening;
};

}  // namespace KorvexNavigation
