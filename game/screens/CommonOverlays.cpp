#include "game/screens/CommonOverlays.h"

#include "foundation/connectivity/InternetConnectionController.h"
#include "navigation/Nav.h"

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
    if (KorvexNavigation::OverlayManager* overlays = KorvexNavigation::Nav::Overlay();
        overlays && overlays->ActiveView() == this) {
        overlays->Close();
    } else {
        Close();
    }
}

}  // namespace Game::KorvexTemplates::UI::Common::Scripts
