/*
 * Opens and closes overlays on top of the base class's single active view. Open refuses while an
 * overlay is active, then lets Initialize make the new view active, and only then calls
 * OpenOverlay, so the view's reports already have a listener. The refusal has to come first
 * because Initialize replaces the active view without asking. Closing runs from Close through the
 * view's Closed report to ContentClosed, which remembers the overlay in PreviousOverlayView.
 */
#include "navigation/managers/OverlayManager.h"

#include "engine/core/ComponentTypes.h"

namespace KorvexNavigation {

void OverlayManager::RegisterSettings(Engine::ComponentTypeBuilder<OverlayManager> type) {
    ContentManagerBase::RegisterSettings(type.AsBase<ContentManagerBase>());
}

// Both answers and logs: true means the caller must give up, and the error has been written
// already.
bool OverlayManager::RefuseWhileActive(const std::string& contentType) const {
    OverlayView* active = ActiveOverlayView();
    if (!active) return false;
    Log.Error("Can NOT open " + contentType + " overlay because " + active->ContentType +
              " is ALREADY active!");
    return true;
}

ContentBase* OverlayManager::Open(const std::string& contentType) {
    if (RefuseWhileActive(contentType)) return nullptr;
    return Open(std::make_shared<Models::OverlayParams>(contentType, false, true, true));
}

ContentBase* OverlayManager::Open(std::shared_ptr<Models::OverlayParams> overlayParams) {
    // An overlay opened over another would leave the first one listened to for ever.
    if (overlayParams && RefuseWhileActive(overlayParams->ContentType)) return nullptr;
    if (overlayParams) Log.Debug("Opening Overlay: " + overlayParams->ContentType);
    // Initialize gets a copy of the shared pointer, so the parameters are still there for
    // OpenOverlay. Absent parameters also end here: Initialize logs them and returns null, and the
    // cast passes null on.
    auto* overlay = dynamic_cast<OverlayView*>(Initialize(overlayParams));
    if (!overlay) return nullptr;
    overlay->OpenOverlay(std::move(overlayParams));
    return overlay;
}

OverlayView* OverlayManager::GetOverlayView(const std::string& contentType) const {
    for (const auto& [type, view] : Definitions()) {
        // A definition that is not an overlay gives null without the message below, which is for
        // unknown content types.
        if (type == contentType) return dynamic_cast<OverlayView*>(view.get());
    }
    Log.Error("Content type " + contentType + " is not defined as an overlay!");
    return nullptr;
}

void OverlayManager::CloseButtonClicked() {
    OverlayView* overlay = ActiveOverlayView();
    if (!overlay) {
        Log.Error("ActiveOverlayView is NULL!");
        return;
    }
    overlay->CloseButtonClicked();
}

void OverlayManager::Close() {
    ContentManagerBase::Close();
    // Read after Closing was raised, because a listener may have closed the overlay already.
    OverlayView* overlay = ActiveOverlayView();
    if (!overlay) return;
    Log.Debug("Closing Overlay: " + overlay->ContentType);
    overlay->Close();
}

void OverlayManager::ContentClosed(bool isSuccess) {
    if (OverlayView* overlay = ActiveOverlayView()) {
        // Must come before the base call, which clears the active view.
        PreviousOverlayView = overlay;
        Log.Debug("Overlay Closed: " + overlay->ContentType);
    }
    ContentManagerBase::ContentClosed(isSuccess);
}

bool OverlayManager::AcceptsView(const ContentBase& view) const {
    return dynamic_cast<const OverlayView*>(&view) != nullptr;
}

}  // namespace KorvexNavigation
