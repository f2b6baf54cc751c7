/*
 * Opens and closes an overlay without animation, so both the change and its report happen inside
 * the call. OpenOverlay activates the view, reports it opened and then shows the close button;
 * Close undoes this in reverse and reports last. A click is passed to the overlay manager instead
 * of closing the view directly.
 */
#include "navigation/views/OverlayView.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/RecordSettings.h"
#include "engine/ui/Button.h"
#include "navigation/Nav.h"
#include "navigation/views/CloseButtons.h"

namespace KorvexNavigation {

void OverlayView::RegisterSettings(Engine::ComponentTypeBuilder<OverlayView> type) {
    ContentBase::RegisterSettings(type.AsBase<ContentBase>());
    type.Field("CloseButton", &OverlayView::CloseButton)
        .Field("_closeButtonElements", &OverlayView::_closeButtonElements);
}

void OverlayView::OpenOverlay(std::shared_ptr<Models::OverlayParams> overlayParams) {
    // Copied before the move on the next line empties the argument.
    _overlayParams = overlayParams;
    Open(std::move(overlayParams));
    // The button stays hidden while Opened and OpenCallback run.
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
    // Reported after deactivation, so handlers find the view already inactive.
    OnClosed();
}

void OverlayView::CloseButtonClicked() {
    if (!CloseButtons::IsShowing(CloseButton)) return;
    // Without a manager the click has no effect.
    if (OverlayManager* overlays = Nav::Overlay()) overlays->Close();
}

void OverlayView::SetCloseButtonVisibility(bool willBeOpened) {
    CloseButtons::SetVisibility(*this, CloseButton.get(), _closeButtonElements, willBeOpened,
                                _closeClicked);
}

}  // namespace KorvexNavigation
