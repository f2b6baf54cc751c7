#pragma once

#include <memory>

#include "engine/core/ComponentTypes.h"
#include "navigation/views/OverlayView.h"

namespace Game::KorvexTemplates::UI::Common::Scripts {

// Shown by asynchronous popups while their content is prepared.
class LoadingOverlay : public KorvexNavigation::OverlayView {
public:
    static void RegisterSettings(Engine::ComponentTypeBuilder<LoadingOverlay> type);
};

// Shown while there is no internet connection; closes itself when the connection is back.
class NoInternetOverlay : public KorvexNavigation::OverlayView {
public:
    using OverlayView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) override;
    void Close() override;
    void OnDestroy() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<NoInternetOverlay> type);

private:
    void OnInternetStatusChanged(bool hasConnection);
};

}  // namespace Game::KorvexTemplates::UI::Common::Scripts
