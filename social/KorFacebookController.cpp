/*
 * Starts the Facebook SDK once, settles the advertiser tracking flag and holds events back until
 * the app is activated. Initialize leads to OnInitialize, through InitCallback or directly when
 * the SDK is already up, and that activates at once or waits for the tracking authorization. Both
 * ways end in ActivateApp, whose event releases the actions queued by DoAfterActivated. While the
 * SDK hides the game, its time scale is 0.
 */
#include "social/KorFacebookController.h"

#include <memory>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Preferences.h"
#include "gm/core/KorGmIDFAController.h"

namespace KorvexFacebook {

namespace {

using KorvexGM::KorGmIDFAController;
using Status = KorvexGM::Models::IDFAAuthorizationStatus;

// Belongs to the current World, while the first-session marker is kept in Preferences.
struct FacebookState final : Engine::System {
    explicit FacebookState(Engine::World&) {}

    Engine::Event<> activated;
    bool initializeCalled = false;
    bool isActivated = false;
    bool isFirstSession = false;
    // The time scale the game had when the SDK hid it; restored when the SDK shows it again.
    std::optional<float> timeScaleBeforeHide;
    Engine::Event<Status>::Token authorizationToken = 0;
};

FacebookState& State() {
    return Engine::World::Current().GetSystem<FacebookState>();
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

Engine::Event<>& KorFacebookController::Activated() {
    return State().activated;
}

bool KorFacebookController::IsActivated() {
    return State().isActivated;
}

bool KorFacebookController::IsFirstSession() {
    return State().isFirstSession;
}

void KorFacebookController::Initialize() {
    FacebookState& state = State();
    if (state.initializeCalled) return;
    state.initializeCalled = true;
    // Only the presence of the key counts, so the stored 0 is enough to make later launches not
    // the first.
    state.isFirstSession = !Engine::Preferences::Shared().HasKey(_isFirstSessionKey);
    if (state.isFirstSession) {
        // The marker is stored once the event has reached the SDK, so a start that never
        // activates reports the first open on the next launch instead of never.
        DoAfterActivated([] {
            _log.Debug(std::string(FirstOpenEvent) + " logged", "Report");
            Engine::SocialSdk::LogAppEvent(FirstOpenEvent);
            Engine::Preferences::Shared().SetInt(_isFirstSessionKey, 0);
        });
    }
    if (Engine::SocialSdk::IsInitialized()) {
        OnInitialize();
        _log.Debug("Facebook SDK is already INITIALIZED!", "Initialize");
        return;
    }
    Engine::SocialSdk::Init(InitCallback, OnVisibilityChanged);
    _log.Debug("Initializing Facebook SDK", "Initialize");
}

void KorFacebookController::InitCallback() {
    const bool initialized = Engine::SocialSdk::IsInitialized();
    _log.Debug(std::string("Facebook initialize result: ") + TrueFalse(initialized));
    if (initialized) {
        OnInitialize();
    } else {
        // initializeCalled stays set after a failure, so calling Initialize again does nothing and
        // queued actions stay held.
        _log.Error("Failed to Initialize the Facebook SDK");
    }
}

void KorFacebookController::OnInitialize() {
    if (KorGmIDFAController::IsAuthorizationNeeded()) {
        const Status status = KorGmIDFAController::IDFAAuthorizationStatus();
        // No answer yet: activation is put off, and the queued reports with it, until the status
        // changes. The token is kept so that the handler can remove itself.
        if (status == Status::NotDetermined) {
            _log.Debug("Wait for authorization!");
            FacebookState& state = State();
            state.authorizationToken =
                KorGmIDFAController::AuthorizationStatusChanged().Add(OnAuthorizationStatusChanged);
            return;
        }
        // Any answer other than Authorized turns tracking off, but the app is still activated.
        const bool enabled = status == Status::Authorized;
        _log.Debug(std::string("AdvertiserTrackingEnabled: ") + TrueFalse(enabled));
        Engine::SocialSdk::SetAdvertiserTrackingEnabled(enabled);
    } else {
        Engine::SocialSdk::SetAdvertiserTrackingEnabled(true);
    }
    ActivateApp();
}

void KorFacebookController::OnAuthorizationStatusChanged(Status status) {
    // Unsubscribes first, so a later status change does not activate the app a second time.
    KorGmIDFAController::AuthorizationStatusChanged().Remove(State().authorizationToken);
    const bool enabled = status == Status::Authorized;
    _log.Debug(std::string("FacebookAdvertiserTrackingEnabled: ") + TrueFalse(enabled));
    Engine::SocialSdk::SetAdvertiserTrackingEnabled(enabled);
    ActivateApp();
}

void KorFacebookController::ActivateApp() {
    Engine::SocialSdk::ActivateApp();
    _log.Info("Facebook activated");
    FacebookState& state = State();
    // Set before the event is raised, so a handler that calls DoAfterActivated runs its action at
    // once instead of queueing it on an event already being raised.
    state.isActivated = true;
    state.activated.Raise();
}

void KorFacebookController::DoAfterActivated(std::function<void()> action) {
    // An empty function is dropped here, as calling it would throw.
    if (!action) return;
    if (IsActivated()) {
        action();
        return;
    }
    Activated().AddOnce(std::move(action));
}

void KorFacebookController::Report(std::string eventName, std::optional<float> valueToSum,
                                   std::optional<Parameters> parameters) {
    // The lambda owns its values, since it may run long after Report has returned.
    DoAfterActivated(
        [eventName = std::move(eventName), valueToSum, parameters = std::move(parameters)] {
            _log.Debug(eventName + " logged", "Report");
            Engine::SocialSdk::LogAppEvent(eventName, valueToSum, parameters);
        });
}

void KorFacebookController::ReportFirstLevelCompleted() {
    Report(FirstLevelCompletedEvent);
}

// With a scale of 0.5, hiding stores 0.5 and sets 0; showing sets 0.5 again and clears the stored
// value, so the next hide reads the scale afresh. Showing without an earlier hide leaves the scale
// alone.
void KorFacebookController::OnVisibilityChanged(bool isGameShown) {
    FacebookState& state = State();
    if (!isGameShown) {
        // Hidden twice in a row: the scale to restore is still the one the game had.
        if (!state.timeScaleBeforeHide) state.timeScaleBeforeHide = Engine::Time::timeScale();
        Engine::Time::SetTimeScale(0);
        return;
    }
    if (state.timeScaleBeforeHide) {
        Engine::Time::SetTimeScale(*state.timeScaleBeforeHide);
        state.timeScaleBeforeHide.reset();
    }
}

}  // namespace KorvexFacebook
