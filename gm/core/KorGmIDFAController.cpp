/*
 * Decides whether the user can be asked for tracking permission and records that a request was
 * made. The record sits in the shared preferences and so outlasts a world, while the events,
 * switches, status and pending callback sit in a system of the current world, which the static
 * methods look up on each call. TryToInitiateAuthorization runs its callback before it returns.
 */
#include "gm/core/KorGmIDFAController.h"

#include <memory>
#include <utility>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/TrackingAuthorization.h"
#include "gm/core/RemoteSettings/RemoteVariable.h"

namespace KorvexGM {

namespace {

using RemoteSettings::RemoteBool;
using RemoteSettings::RemoteInt;

struct IDFAState final : Engine::System {
    explicit IDFAState(Engine::World&) {}

    Engine::Event<KorGmIDFAController::Status> authorizationStatusChanged;
    Engine::Event<bool, bool> customUiInitiated;
    Engine::Event<bool, bool, int> nativeUiInitiated;
    // The switches the service can set; they exist from the first use of the controller.
    RemoteInt interval{"idfaAuthorizationInterval", 3};
    RemoteInt initialThreshold{"idfaAuthorizationInitialThreshold", 1};
    RemoteBool enabled{"idfaAuthorizationEnabled", true};
    RemoteBool withCustomUi{"idfaAuthorizationWithCustomUi", false};
    std::function<void()> callback;
    KorGmIDFAController::Status status = KorGmIDFAController::Status::NotNecessary;
};

// The event references that the getters hand out belong to this world's system, so they should not
// be kept beyond it.
IDFAState& State() {
    return Engine::World::Current().GetSystem<IDFAState>();
}

}  // namespace

Engine::Event<KorGmIDFAController::Status>& KorGmIDFAController::AuthorizationStatusChanged() {
    return State().authorizationStatusChanged;
}

Engine::Event<bool, bool>& KorGmIDFAController::IDFACustomUiAuthorizationInitiated() {
    return State().customUiInitiated;
}

Engine::Event<bool, bool, int>& KorGmIDFAController::IDFANativeUiAuthorizationInitiated() {
    return State().nativeUiInitiated;
}

KorGmIDFAController::Status KorGmIDFAController::IDFAAuthorizationStatus() {
    return State().status;
}

bool KorGmIDFAController::IDFAAuthorizationRequested() {
    // Only a stored 1 counts as requested; a missing key reads as 0.
    return Engine::Preferences::Shared().GetInt(_idfaAuthorizationRequestedKey, 0) == 1;
}

void KorGmIDFAController::SetIDFAAuthorizationRequested(bool value) {
    Engine::Preferences::Shared().SetInt(_idfaAuthorizationRequestedKey, value ? 1 : 0);
}

bool KorGmIDFAController::IDFAAuthorizationInGameInitialShown() {
    return Engine::Preferences::Shared().GetInt(_idfaAuthorizationInGameInitialShownKey, 0) == 1;
}

void KorGmIDFAController::TryToInitiateAuthorization(bool, bool, std::function<void()> callback) {
    State().callback = std::move(callback);
    IsAuthorizationNeeded();
    ExecuteCallback();
}

// Goes from the platform to the device to the status, so the tracking service is not queried off
// iOS. Only NotDetermined leaves something to ask.
bool KorGmIDFAController::IsAuthorizationNeeded() {
    if (Engine::Application::Platform() != Engine::RuntimePlatform::IPhonePlayer) {
        _log.Debug("Request Authorization is ONLY avaliable in iOS");
        return false;
    }
    // An iOS build on a device without the service: nothing can be asked.
    if (!Engine::TrackingAuthorization::IsAvailable()) {
        _log.Debug("Tracking authorization is not available on this device");
        return false;
    }
    return State().status == Status::NotDetermined;
}

void KorGmIDFAController::RequestAuthorization(bool, bool) {
    if (!State().enabled.Value || IDFAAuthorizationRequested()) return;
    // Once this is stored, a second call stops at the test above, in later runs too.
    SetIDFAAuthorizationRequested(true);
    IsAuthorizationNeeded();
}

void KorGmIDFAController::TriggerRequestAuthorization(bool atStart, bool isInitial) {
    if (!State().withCustomUi.Value) {
        RequestAuthorization(false, false);
    } else {
        // Nothing is recorded on this path; a listener can go on with RequestAuthorization, which
        // is public.
        State().customUiInitiated.Raise(atStart, isInitial);
    }
}

void KorGmIDFAController::ExecuteCallback() {
    // The slot is emptied before the call, so a callback that starts a new attempt does not have
    // its own continuation wiped afterwards, and the old one cannot run twice.
    std::function<void()> callback = std::exchange(State().callback, {});
    if (callback) callback();
}

}  // namespace KorvexGM
