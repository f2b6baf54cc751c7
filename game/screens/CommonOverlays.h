#pragma once

#include <memory>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Connection.h"
#include "navigation/models/CommonContentTypes.h"
#include "navigation/views/OverlayView.h"

namespace Game::KorvexTemplates::UI::Common::Scripts {

// Shown by asynchronous popups while their content is prepared.
class LoadingOverlay : public KorvexNavigation::OverlayView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName =
        KorvexNavigation::Models::CommonContentTypes::LoadingOverlay;
    static void RegisterSettings(Engine::ComponentTypeBuilder<LoadingOverlay> type);
};

// Shown while there is no internet connection; closes itself when the connection is back.
class NoInternetOverlay : public KorvexNavigation::OverlayView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName =
        KorvexNavigation::Models::CommonContentTypes::NoInternetOverlay;
    using OverlayView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) override;
    void Close() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<NoInternetOverlay> type);

private:
    void OnInternetStatusChanged(bool hasConnection);

    Engine::ScopedConnection _statusChanged;
};

}  // namespace Game::KorvexTemplates::UI::Common::Scripts
