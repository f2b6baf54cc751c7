#include "game/screens/CommonOverlays.h"

#include "foundation/connectivity/InternetConnectionController.h"

namespace Game::KorvexTemplates::UI::Common::Scripts {

using KorvexUtils::InternetConnectionController;

void LoadingOverlay::RegisterSettings(Engine::ComponentTypeBuilder<LoadingOverlay> type) {
    OverlayView::RegisterSettings(type.AsBase<OverlayView>());
}

void NoInternetOverlay::RegisterSettings(Engine::ComponentTypeBuilder<NoInternetOverlay> type) {
    OverlayView::RegisterSettings(type.AsBase<OverlayView>());
}

void NoInternetOverlay::Open(
    std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) {
    OverlayView::Open(std::move(overlayParams));
    _statusChanged = InternetConnectionController::StatusChanged.Connect(
        this, &NoInternetOverlay::OnInternetStatusChanged);
}

void NoInternetOverlay::Close() {
    OverlayView::Close();
    _statusChanged.Disconnect();
}

void NoInternetOverlay::OnInternetStatusChanged(bool hasConnection) {
    if (!hasConnection) return;
    // Through its own close, as the consent overlay does: the overlay manager learns of it
    // from the closed report (its Closed event), and raises no Closing.
    CloseOverlay();
}

}  // namespace Game::KorvexTemplates::UI::Common::Scripts
