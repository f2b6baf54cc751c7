#include "navigation/views/OverlayView.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RecordSettings.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"

namespace KorvexNavigation {

void OverlayView::RegisterSettings(Engine::ComponentTypeBuilder<OverlayView> type) {
    ContentBase::RegisterSettings(type.AsBase<ContentBase>());
    type.Field("CloseButton", &OverlayView::CloseButton)
        .Field("_closeButtonElements", &OverlayView::_closeButtonElements);
}

void OverlayView::OpenOverlay(std::shared_ptr<Models::OverlayParams> overlayParams) {
    _overlayParams = overlayParams;
    Open(std::move(overlayParams));
    SetCloseButtonVisibility(false);
    transform().SetLocalScale(Engine::Vector3::one());
    OnOpened();
    SetCloseButtonVisibility(true);
}

void OverlayView::CloseOverlay() {
    Close();
}

void OverlayView::Open(std::shared_ptr<Models::OverlayParams> overlayParams) {
    Initialize(std::move(overlayParams));
    InternalActivateContent();
}

void OverlayView::Close() {
    SetCloseButtonVisibility(false);
    ContentBase::Close();
    OnClosed();
}

void OverlayView::CloseButtonClicked() {
    Engine::Button* button = CloseButton.get();
    if (!button || !button->gameObject().activeSelf()) return;
    if (OverlayManager* overlays = Nav::Overlay()) overlays->Close();
}

void OverlayView::SetCloseButtonVisibility(bool willBeOpened) {
    Engine::Button* button = CloseButton.get();
    if (!button) return;
    for (auto& element : _closeButtonElements) {
        if (Engine::GameObject* o = element.get()) o->SetActive(willBeOpened);
    }
    button->gameObject().SetActive(willBeOpened);
    // Removed first, so that showing the button twice still leaves one listener.
    button->onClick.Remove(this, &OverlayView::CloseButtonClicked);
    if (willBeOpened) button->onClick.Add(this, &OverlayView::CloseButtonClicked);
}

void OverlayView::OnDestroy() {
    if (Engine::Button* button = CloseButton.get()) {
        button->onClick.Remove(this, &OverlayView::CloseButtonClicked);
    }
}

}  // namespace KorvexNavigation
