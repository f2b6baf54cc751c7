#pragma once

#include <memory>
#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Event.h"
#include "engine/platform/Preferences.h"
#include "gm/core/KorGmIDFAController.h"
#include "gm/core/RemoteSettings/RemoteVariable.h"
#include "navigation/models/CommonContentTypes.h"
#include "navigation/models/ContentParams.h"
#include "navigation/views/OverlayView.h"
#include "navigation/views/PopupView.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Game::KorvexTemplates::UI::Common::Scripts {

// Connects the common screens to the GM client: the update-required popup when the installed
// version is too old, the consent screen when the tracking flow asks for it.
class CommonUiController {
public:
    // Subscribes to the GM controller's and the tracking flow's events of the current world;
    // the app calls it once before the first scene loads.
    static void Initialize();

    static void OnUpdateRequired();
    static void OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial);

private:
    static void OverlayOnClosed(const std::string& contentType);
    static void OpenConsentOverlay();

    static inline bool _openedAtStart = false;
    static inline bool _isInitial = false;
    static inline Engine::Event<const std::string&>::Token _closedToken = 0;
    static inline Engine::Event<bool, bool>::Token _consentToken = 0;
};

class IDFAAuthorizationOverlayParams : public KorvexNavigation::Models::OverlayParams {
public:
    IDFAAuthorizationOverlayParams(bool openedAtStart, bool isInitial, std::string contentType,
                                   bool ignoreCloseButton, bool showBackgroundImage,
                                   bool animationEnabled)
        : OverlayParams(std::move(contentType), ignoreCloseButton, showBackgroundImage,
                        animationEnabled),
          OpenedAtStart(openedAtStart),
          IsInitial(isInitial) {}

    bool OpenedAtStart;
    bool IsInitial;
};

// The pre-prompt for the platform's tracking authorization: counts its openings, passes the
// player's choice on to the tracking flow and reports it.
class IDFAAuthorizationOverlay : public KorvexNavigation::OverlayView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName =
        KorvexNavigation::Models::CommonContentTypes::IDFAAuthorizationOverlay;
    static constexpr const char* _totalShowCountKey = "attOverlayTotalShowCountKey";

    using OverlayView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) override;
    void Close() override;

    void AllowClicked();
    void LaterClicked();

    static int TotalShowCount() { return Engine::Preferences::Shared().GetInt(_totalShowCountKey); }

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<IDFAAuthorizationOverlay> type);

private:
    void OnAuthorizationStatusChanged(KorvexGM::KorGmIDFAController::Status status);
    void ReportDecision(const std::string& decision);

    Engine::Text* _headerText = nullptr;
    Engine::Text* _descriptionText = nullptr;
    Engine::Image* _glowImage = nullptr;
    Engine::Button* _allowButton = nullptr;
    Engine::Button* _laterButton = nullptr;
    KorvexGM::RemoteSettings::RemoteString _headerString{
        "idfaAuthorizationHeader",
        "<b><color=#02CE55>Allow now</color></b>, so you will not be distracted by random ads "
        "later!"};
    KorvexGM::RemoteSettings::RemoteString _descriptionString{
        "idfaAuthorizationDesc", "97% of users want to see tailored ads."};
    std::shared_ptr<IDFAAuthorizationOverlayParams> _params;
    Engine::ScopedConnection _allowClicked, _laterClicked, _statusChanged;

    static inline const KorvexLog::KorLog Log{"IDFAAuthorizationOverlay",
                                              KorvexLog::DebugLevels::Debug};
};

// Asks the player to update the game; its button opens the store page. The popup stays.
class UpdateRequiredPopup : public KorvexNavigation::PopupView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName =
        KorvexNavigation::Models::CommonContentTypes::UpdateRequiredPopup;
    void OnOkButtonClicked();
    // Shown at full size at once, and reported opened.
    void OpeningAnimation() override;

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<UpdateRequiredPopup> type);

private:
    Engine::Button* _okButton = nullptr;
    Engine::ScopedConnection _okClicked;
};

}  // namespace Game::KorvexTemplates::UI::Common::Scripts
