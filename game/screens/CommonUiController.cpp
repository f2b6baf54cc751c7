/*
 * Routes two events of the GM client to screens and handles those screens' buttons. An
 * authorization request opens the consent overlay at once, or after the overlay now showing has
 * closed; the request's two flags wait in static fields and travel on in the overlay's params. The
 * consent overlay counts its openings, reports the player's choice and hands it to the tracking
 * flow. It closes on Later or when the authorization status changes.
 */
#include "game/screens/CommonUiController.h"

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/FrameworkCalls.h"
#include "game/model/NumberExtensions.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmControllerBase.h"
#include "navigation/Nav.h"
#include "navigation/models/CommonContentTypes.h"

namespace Game::KorvexTemplates::UI::Common::Scripts {

using KorvexGM::KorGm;
using KorvexGM::KorGmControllerBase;
using KorvexGM::KorGmIDFAController;
using KorvexNavigation::Nav;
using KorvexNavigation::Models::CommonContentTypes;

namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void CommonUiController::Initialize() {
    KorGmControllerBase::UpdateRequired().Add(&CommonUiController::OnUpdateRequired);
    _consentToken = KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Add(
        &CommonUiController::OnIDFACustomUiAuthorizationInitiated);
    // Zero means that no wait for a closing overlay is pending; the request handler tests for it
    // and OverlayOnClosed restores it.
    _closedToken = 0;
}

void CommonUiController::OnUpdateRequired() {
    if (KorvexNavigation::PopupManager* popups = Nav::Popup()) {
        popups->Register(CommonContentTypes::UpdateRequiredPopup,
                         KorvexNavigation::Models::NavigationType::Stack);
    }
}

void CommonUiController::OnIDFACustomUiAuthorizationInitiated(bool openedAtStart, bool isInitial) {
    // Stored before the overlay check because the opening may come later, from OverlayOnClosed,
    // which is not given the flags.
    _openedAtStart = openedAtStart;
    _isInitial = isInitial;
    KorvexNavigation::OverlayManager* overlays = Nav::Overlay();
    if (!overlays) return;
    if (!overlays->ActiveView()) {
        OpenConsentOverlay();
    } else if (_closedToken == 0) {
        // The consent screen follows the overlay showing now.
        _closedToken = overlays->Closed.Add(&CommonUiController::OverlayOnClosed);
    }
}

// Works once per wait: it leaves Closed before opening the consent overlay, so that overlay's own
// closing does not open it again. It also drops the consent subscription, so after a delayed
// opening no further request arrives here until Initialize runs again.
void CommonUiController::OverlayOnClosed(const std::string&) {
    if (KorvexNavigation::OverlayManager* overlays = Nav::Overlay()) {
        overlays->Closed.Remove(_closedToken);
    }
    _closedToken = 0;
    KorGmIDFAController::IDFACustomUiAuthorizationInitiated().Remove(_consentToken);
    OpenConsentOverlay();
}

void CommonUiController::OpenConsentOverlay() {
    if (KorvexNavigation::OverlayManager* overlays = Nav::Overlay()) {
        // The three literals are ignoreCloseButton, showBackgroundImage and animationEnabled, in
        // that order.
        overlays->Open(std::make_shared<IDFAAuthorizationOverlayParams>(
            _openedAtStart, _isInitial, CommonContentTypes::IDFAAuthorizationOverlay, false, true,
            true));
    }
}

void IDFAAuthorizationOverlay::RegisterSettings(
    Engine::ComponentTypeBuilder<IDFAAuthorizationOverlay> type) {
    OverlayView::RegisterSettings(type.AsBase<OverlayView>());
    type.Field("_headerText", &IDFAAuthorizationOverlay::_headerText)
        .Field("_descriptionText", &IDFAAuthorizationOverlay::_descriptionText)
        .Field("_glowImage", &IDFAAuthorizationOverlay::_glowImage)
        .Field("_allowButton", &IDFAAuthorizationOverlay::_allowButton)
        .Field("_laterButton", &IDFAAuthorizationOverlay::_laterButton);
}

void IDFAAuthorizationOverlay::Awake() {
    if (_allowButton)
        _allowClicked =
            _allowButton->onClick.Connect(this, &IDFAAuthorizationOverlay::AllowClicked);
    if (_laterButton)
        _laterClicked =
            _laterButton->onClick.Connect(this, &IDFAAuthorizationOverlay::LaterClicked);
}

void IDFAAuthorizationOverlay::Open(
    std::shared_ptr<KorvexNavigation::Models::OverlayParams> overlayParams) {
    // Must come before overlayParams is moved into the base call, which leaves it empty. Params of
    // another type give null here, and the readers of _params then take both flags as false.
    _params = std::dynamic_pointer_cast<IDFAAuthorizationOverlayParams>(overlayParams);
    // A stored count at the 32-bit maximum stays there instead of wrapping.
    Engine::Preferences::Shared().SetInt(
        _totalShowCountKey,
        Game::Scripts::Helpers::Extensions::NumberExtensions::SaturatingAdd(TotalShowCount(), 1));
    _statusChanged = KorGmIDFAController::AuthorizationStatusChanged().Connect(
        this, &IDFAAuthorizationOverlay::OnAuthorizationStatusChanged);
    OverlayView::Open(std::move(overlayParams));
    if (_headerText) _headerText->SetText(_headerString.Value);
    if (_descriptionText) _descriptionText->SetText(_descriptionString.Value);
}

// The status connection goes first, so a status change during or after the base's close no longer
// calls CloseOverlay.
void IDFAAuthorizationOverlay::Close() {
    _statusChanged.Disconnect();
    OverlayView::Close();
}

// Does not close the overlay itself: it stays until a status change reaches
// OnAuthorizationStatusChanged.
void IDFAAuthorizationOverlay::AllowClicked() {
    ReportDecision("Allow");
    KorGmIDFAController::RequestAuthorization(_params && _params->OpenedAtStart,
                                              _params && _params->IsInitial);
}

// Makes no authorization request, so it closes the overlay itself instead of waiting for a status
// change, and then has the tracking flow run its callback.
void IDFAAuthorizationOverlay::LaterClicked() {
    ReportDecision("Later");
    CloseOverlay();
    KorGmIDFAController::ExecuteCallback();
}

void IDFAAuthorizationOverlay::OnAuthorizationStatusChanged(KorGmIDFAController::Status) {
    CloseOverlay();
}

void IDFAAuthorizationOverlay::ReportDecision(const std::string& decision) {
    bool atStart = _params && _params->OpenedAtStart;
    bool isInitial = _params && _params->IsInitial;
    // The report can run later than the click, when the overlay may be gone, so the lambda
    // captures the decision and flags by value and uses no member of the instance. The show count
    // is read when the lambda runs, not at the click.
    KorGm::DoAfterInitialized([decision, atStart, isInitial] {
        // Without a config both test values are reported as 0.
        int abTestId = KorGm::Config() ? KorGm::Config()->AbTestId : 0;
        int abTestGroup = KorGm::Config() ? KorGm::Config()->AbTestGroup : 0;
        int count = TotalShowCount();
        Log.Debug("Facebook - ATTCustomOverlay event Reported!\nAbTestId: " +
                  std::to_string(abTestId) + "\nAbTestGroup: " + std::to_string(abTestGroup) +
                  "\nResult: " + decision + "\nAtStart: " + TrueFalse(atStart) +
                  "\nIsInitial: " + TrueFalse(isInitial) + "\nShowCount: " + std::to_string(count));
        Game::Scripts::Controllers::FrameworkCalls::ReportSocialEvent(
            "ATTCustomOverlay", {{"AbTestId", std::int64_t{abTestId}},
                                 {"AbTestGroup", std::int64_t{abTestGroup}},
                                 {"Result", decision},
                                 {"AtStart", std::string(TrueFalse(atStart))},
                                 {"IsInitial", std::string(TrueFalse(isInitial))},
                                 {"Count", std::int64_t{count}}});
    });
}

void UpdateRequiredPopup::RegisterSettings(Engine::ComponentTypeBuilder<UpdateRequiredPopup> type) {
    PopupView::RegisterSettings(type.AsBase<PopupView>());
    type.Field("_okButton", &UpdateRequiredPopup::_okButton);
}

void UpdateRequiredPopup::Awake() {
    if (_okButton)
        _okClicked = _okButton->onClick.Connect(this, &UpdateRequiredPopup::OnOkButtonClicked);
}

void UpdateRequiredPopup::OnOkButtonClicked() {
    KorGm::OpenStorePage();
}

void UpdateRequiredPopup::OpeningAnimation() {
    transform().SetLocalScale(Engine::Vector3::one());
    // There is no animation whose end could report the opening, so it is reported here.
    OnOpened();
}

}  // namespace Game::KorvexTemplates::UI::Common::Scripts
