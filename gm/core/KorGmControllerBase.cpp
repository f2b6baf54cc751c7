/*
 * Runs the GM client's life from a scene object: waking builds the facade and subscribes to live
 * tune, Start creates the configuration and launches initialization, and the version check follows
 * once the remote settings are usable. Two readiness states are in play: this class's own flag,
 * set through the remote settings, and KorGm's, which can come later when the service is out of
 * reach at launch. The flag and the events sit in a per-world system that the static accessors
 * look up on every call. ReadGameSettings must run before OnAwake, which copies the settings into
 * the facade.
 */
#include "gm/core/KorGmControllerBase.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/Screen.h"
#include "foundation/connectivity/InternetConnectionController.h"
#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmIDFAController.h"
#include "gm/core/KorGmLiveTune.h"
#include "gm/core/RemoteSettings/KorGmRemoteSettings.h"

namespace KorvexGM {

namespace {

struct ControllerState final : Engine::System {
    explicit ControllerState(Engine::World&) {}

    Engine::Event<> initialized;
    Engine::Event<bool> pauseStateChanged;
    Engine::Event<bool> focusStateChanged;
    Engine::Event<> applicationQuit;
    Engine::Event<> updateRequired;
    Engine::Event<int, int> resolutionChanged;
    bool isInitialized = false;
};

ControllerState& State() {
    return Engine::World::Current().GetSystem<ControllerState>();
}

}  // namespace

Engine::Event<>& KorGmControllerBase::Initialized() {
    return State().initialized;
}
Engine::Event<bool>& KorGmControllerBase::PauseStateChanged() {
    return State().pauseStateChanged;
}
Engine::Event<bool>& KorGmControllerBase::FocusStateChanged() {
    return State().focusStateChanged;
}
Engine::Event<>& KorGmControllerBase::ApplicationQuit() {
    return State().applicationQuit;
}
Engine::Event<>& KorGmControllerBase::UpdateRequired() {
    return State().updateRequired;
}
Engine::Event<int, int>& KorGmControllerBase::ResolutionChanged() {
    return State().resolutionChanged;
}

bool KorGmControllerBase::IsInitialized() {
    return State().isInitialized;
}

// The flag changes before the event is raised, so a listener that asks IsInitialized() sees the
// new value. Setting the same value again raises nothing, while a change back to false raises the
// same event.
void KorGmControllerBase::SetIsInitialized(bool value) {
    ControllerState& state = State();
    if (state.isInitialized == value) return;
    state.isInitialized = value;
    state.initialized.Raise();
}

void KorGmControllerBase::DoAfterInitialized(std::function<void()> action) {
    // Calling an empty std::function throws, and here that could happen much later, inside the
    // event, so it is turned away at once.
    if (!action) return;
    if (IsInitialized()) {
        action();
        return;
    }
    // Initialized is raised for a change to false as well, hence the condition that looks at the
    // flag itself.
    Initialized().AddOnce(std::move(action), [] { return IsInitialized(); });
}

// Members are applied as they are met, so an error on a later one leaves the earlier ones set. A
// known name with a value of the wrong kind ends in the same error as an unknown name; members
// left out keep their defaults.
Engine::SettingError KorGmControllerBase::ReadGameSettings(const Engine::Value& value) {
    if (!value.IsMap()) return Engine::ExpectedKind("an object", value);
    for (const auto& [name, member] : value.AsMap()) {
        if (name == "AppStoreId" && member.IsString()) {
            _gameSettings.AppStoreId = member.AsString();
        } else if (name == "PersistentProgressEnabled" && member.IsBool()) {
            _gameSettings.PersistentProgressEnabled = member.AsBool();
        } else {
            return "'" + name +
                   "' is not a game setting (AppStoreId: a text, PersistentProgressEnabled: a "
                   "boolean)";
        }
    }
    return std::nullopt;
}

void KorGmControllerBase::OnAwake() {
    Engine::DontDestroyOnLoad(gameObject());
    _firstFrame = true;
    Log = KorvexLog::KorLog(ClassName(), KorvexLog::DebugLevels::Debug);
    // The callback can outlive the component, so it holds a Ref and checks for null instead of
    // capturing this.
    Engine::Ref<KorGmControllerBase> self(this);
    KorvexCoroutine::CoroutineController::DoAfterFixedUpdate([self] {
        if (KorGmControllerBase* controller = self.get()) {
            controller->_firstFrame = false;
            controller->Log.Debug("First frame finished!");
        }
    });
    KorvexUtils::InternetConnectionController::Initialize();
    // The certificate rule: the web client always verifies the service's certificate chain
    // and host name against the trusted store, and refuses a request that does not verify.
    std::string storeId;
    // Only iOS takes its store id from the data file; on platforms not listed here it stays empty.
    switch (Engine::Application::Platform()) {
        case Engine::RuntimePlatform::WindowsPlayer:
        case Engine::RuntimePlatform::Android:
            storeId = Engine::Application::BundleIdentifier();
            break;
        case Engine::RuntimePlatform::IPhonePlayer:
            storeId = _gameSettings.AppStoreId;
            break;
        default:
            break;
    }
    KorGm facade(Models::KorGmGameSettings(storeId, _gameSettings.LegacyMarketingEnabled,
                                           _gameSettings.SubscriptionEnabled,
                                           _gameSettings.PersistentProgressEnabled));
    // The tuner belongs to the world's KorGmState, so this pointer is borrowed and must not be
    // deleted here.
    _liveTune = KorGm::LiveTune();
    _qualitySettingsApplied = _liveTune->QualitySettingsApplied.Connect(
        this, &KorGmControllerBase::OnQualitySettingsApplied);
}

void KorGmControllerBase::Start() {
    Initialize();
    // If the remote settings became usable during Initialize(), AfterStart runs at once; otherwise
    // it waits for the event.
    DoAfterInitialized([self = Engine::Ref<KorGmControllerBase>(this)] {
        if (KorGmControllerBase* controller = self.get()) controller->AfterStart();
    });
}

void KorGmControllerBase::Initialize() {
    Log.Debug("Initializing");
    const KorGmHostConfig& host = KorGm::HostConfig();
    // Zero and empty mean "not set": a derived class that fills these members beforehand keeps its
    // own values.
    if (_gameId == 0) _gameId = host.gameId;
    if (_secretKey.empty()) _secretKey = host.secretKey;
    auto config = std::make_shared<KorGmConfig>(_gameId, _secretKey);
    // The hook is in place before the work starts, and it ties this class's flag to the remote
    // settings, not to the service's reply.
    KorGm::RemoteSettings().DoAfterInitialized([] { SetIsInitialized(true); });
    KorGm::Initialize(std::move(config));
}

void KorGmControllerBase::AfterStart() {
    // The switch is a remote setting, so it is read here and not in Start: by now a service or
    // cached value can have replaced the default of true. The arguments are overrideInterval and
    // atStart.
    if (IdfaAuthenticationOnInitialize.Value)
        KorGmIDFAController::TryToInitiateAuthorization(true, true);
    if (KorGm::IsInitialized()) {
        CheckClientVersion();
        return;
    }
    IsUpdateRequired();
    // Started offline: the check runs when the service is reached later.
    KorGm::DoAfterInitialized([self = Engine::Ref<KorGmControllerBase>(this)] {
        if (KorGmControllerBase* controller = self.get()) controller->CheckClientVersion();
    });
}

void KorGmControllerBase::CheckClientVersion() {
    // An unknown answer counts as "no update needed", so a client that is not initialized never
    // raises the event.
    if (IsUpdateRequired().value_or(false)) {
        Log.Error("Min Client Version requirement does NOT satisfied!");
        UpdateRequired().Raise();
    }
}

std::optional<bool> KorGmControllerBase::IsUpdateRequired() {
    if (!KorGm::IsInitialized()) {
        Log.Error("Korvex GM is not initialized yet!");
        return std::nullopt;
    }
    // Both versions are compared as decimal numbers, not part by part. A client at 1.2 with a
    // minimum of 1.3 must update; one at exactly 1.3 need not.
    const float client = KorGm::Config()->ClientVersion();
    const float minimum = KorGm::GameSettings().minClientVersion;
    Log.Debug("ClientVersion: " + KorGmHelper::FormatFloat(client));
    Log.Debug("MinClientVersion: " + KorGmHelper::FormatFloat(minimum));
    // A version that does not parse (NaN) compares below nothing, so it is never refused.
    return minimum > client;
}

// A mobile system can end a paused app without a quit callback, so the last active time is stored
// here as well as on quit. It is stored ahead of the first-frame return, which holds back only the
// event.
void KorGmControllerBase::OnApplicationPause(bool paused) {
    Log.Debug(std::string("OnApplicationPause: ") + (paused ? "True" : "False"));
    // Before the first frame there is no configuration yet.
    if (paused && KorGm::Config() != nullptr)
        KorGm::Config()->SetLastActiveAt(Engine::DateTime::UtcNow());
    if (_firstFrame) {
        Log.Debug("On first frame. Will not fire Pause event.");
        return;
    }
    PauseStateChanged().Raise(paused);
}

void KorGmControllerBase::OnApplicationFocus(bool hasFocus) {
    Log.Debug(std::string("OnApplicationFocus: ") + (hasFocus ? "True" : "False"));
    // A change held back here is not raised again later.
    if (_firstFrame) {
        Log.Debug("On first frame. Will not fire Focus event.");
        return;
    }
    FocusStateChanged().Raise(hasFocus);
}

// Quit is forwarded even during the first frame. The time is stored before the event, so listeners
// already find the new value.
void KorGmControllerBase::OnApplicationQuit() {
    if (KorGm::Config() != nullptr) KorGm::Config()->SetLastActiveAt(Engine::DateTime::UtcNow());
    ApplicationQuit().Raise();
}

void KorGmControllerBase::OnQualitySettingsApplied(int qualitySetting) {
    // Maps the setting to a scale: 10 gives 18/18 = 1, 5 gives 13/18 = 0.72 and 1 gives 9/18 =
    // 0.5.
    const float m = (static_cast<float>(qualitySetting) + 8.0f) / 18.0f;
    Log.Debug("QualitySetting: " + std::to_string(qualitySetting) +
                  "Multiplier: " + KorGmHelper::FormatFloat(m),
              "ApplyQualitySettings");
    // Scaling starts from the initial size, not the current one, so repeated calls do not shrink
    // the picture further each time.
    const int initialWidth = _liveTune->InitialWidth();
    const int initialHeight = _liveTune->InitialHeight();
    // With 1920 x 1080 and setting 5 this gives 1387 x 780. In the default rounding mode halves go
    // to the even number: 562.5 becomes 562.
    const int width = static_cast<int>(std::nearbyint(m * static_cast<float>(initialWidth)));
    const int height = static_cast<int>(std::nearbyint(m * static_cast<float>(initialHeight)));
    Engine::Screen::SetResolution(width, height, true);
    // The renderer's own choices (multisampling, shadows, particles) follow the same setting.
    Engine::Screen::SetQualityLevel(
        std::clamp(qualitySetting, Engine::Screen::LowestQuality, Engine::Screen::HighestQuality));
    Log.Debug("Resolution is set. W: " + std::to_string(width) + ", H: " + std::to_string(height));
    if (width != initialWidth || height != initialHeight) {
        Log.Debug("Resolution is changed!");
        ResolutionChanged().Raise(width, height);
    }
}

}  // namespace KorvexGM
