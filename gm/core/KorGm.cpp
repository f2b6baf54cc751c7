/*
 * Registers the device with a remote game service and serves the state that follows from it.
 * Initialize stores the configuration and starts an attempt, at once for a loopback URL and
 * otherwise when a connection is available. The routine posts the device's form, reads the whole
 * reply and only then writes to the current world's KorGmState. A failed attempt schedules
 * Initialize again; a good one raises Initialized and then changes the status. A non-zero player
 * id is what marks the client as initialized, so the guards, the waiting actions and the server
 * clock all depend on it.
 */
#include "gm/core/KorGm.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/HttpClient.h"
#include "foundation/connectivity/InternetConnectionController.h"
#include "foundation/device/DateTimeExtensions.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineKind.h"
#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmState.h"
#include "gm/core/KorGmWebRequest.h"

namespace KorvexGM {

using Models::InitializationStatus;

const KorvexLog::KorLog KorGm::Log{"KorGm", KorvexLog::DebugLevels::Debug};

namespace Detail {

KorGmState& State() {
    return Engine::World::Current().GetSystem<KorGmState>();
}

}  // namespace Detail

namespace {

using Detail::State;

// What a successful initialization reply carries, read completely before any of it is used.
struct InitializationReply {
    int64_t playerId = 0;
    // Test id, then group; empty when the reply names no test or either number is malformed.
    std::optional<std::pair<int32_t, int32_t>> abTest;
    std::optional<Models::KorGmGameSettings> gameSettings;
    std::optional<int64_t> serverTime;
};

std::optional<int64_t> ToInt64(const Engine::Value& value) {
    if (value.IsInt()) return value.AsInt();
    if (value.IsDouble()) {
        // The range is checked before the cast, because casting a double that does not fit int64_t
        // is undefined behaviour. NaN and infinity are caught by the same test.
        const double rounded = std::nearbyint(value.AsDouble());
        // 2^63 itself is not representable as int64_t.
        if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<int64_t>(rounded);
    }
    if (value.IsString()) return KorGmHelper::ParseInt64(value.AsString());
    return std::nullopt;
}

// The reply's members. A missing or malformed player id fails it (`bad` names it); a
// malformed optional member is named in `skipped` and left out, the rest is used.
std::optional<InitializationReply> ReadReply(const Engine::Value& reply,
                                             const Models::KorGmGameSettings& current,
                                             std::string& bad, std::vector<std::string>& skipped) {
    InitializationReply r;
    const Engine::Value* playerId = reply.Find("playerId");
    const std::optional<int64_t> id = playerId ? ToInt64(*playerId) : std::nullopt;
    // Zero has to fail here: IsInitialized reads a player id of 0 as not initialized, so accepting
    // it would announce success while later callers still waited.
    if (!id || *id <= 0) {
        bad = "playerId";
        return std::nullopt;
    }
    r.playerId = *id;
    if (const Engine::Value* abTestId = reply.Find("abTestId")) {
        // The group is looked at only when a test id is present; a group on its own is ignored and
        // not reported.
        const Engine::Value* group = reply.Find("abTestGroup");
        const std::optional<int32_t> testId = KorGmHelper::ToInt32(*abTestId);
        // A missing group reads as 0, as a converted absent value would.
        const std::optional<int32_t> testGroup = group == nullptr || group->IsNull()
                                                     ? std::optional<int32_t>(0)
                                                     : KorGmHelper::ToInt32(*group);
        if (testId && testGroup) {
            r.abTest = std::make_pair(*testId, *testGroup);
        } else {
            // When both numbers are malformed only abTestId is named.
            skipped.emplace_back(!testId ? "abTestId" : "abTestGroup");
        }
    }
    if (const Engine::Value* settings = reply.Find(KorGm::GameSettingsKey)) {
        std::vector<std::string> malformed;
        r.gameSettings = Models::KorGmGameSettings::FromJson(KorGmHelper::TextForm(*settings),
                                                             current, malformed);
        // Settings that cannot be read at all are named by their key, and a malformed member x
        // inside them as gameSettings.x. The log can thus show a bad member while the rest of the
        // settings is used.
        if (!r.gameSettings) skipped.emplace_back(KorGm::GameSettingsKey);
        for (const std::string& name : malformed)
            skipped.push_back(std::string(KorGm::GameSettingsKey) + "." + name);
    }
    if (const Engine::Value* serverTime = reply.Find(KorGm::ServerTimeKey)) {
        r.serverTime = ToInt64(*serverTime);
        if (!r.serverTime) skipped.emplace_back(KorGm::ServerTimeKey);
    }
    return r;
}

// The condition of a wait that also ends after `seconds` of game time.
std::function<bool()> UntilWithTimeout(std::function<bool()> predicate, float seconds) {
    // Each evaluation takes one frame's deltaTime off the countdown, so the condition must be
    // asked once per frame: 5 s at 0.02 s a frame ends after about 250 calls. The countdown lives
    // in the lambda's capture, hence `mutable`, and a copy of the lambda counts for itself.
    return [predicate = std::move(predicate), remaining = seconds]() mutable {
        remaining -= Engine::Time::deltaTime();
        return remaining <= 0 || predicate();
    };
}

void StartAttempt() {
    KorGm::Log.Debug("Initialization is started");
    // On a retry the routine replaces this status with RetryingToSolveConnectionProblems before it
    // sends, so listeners see both.
    KorGm::SetStatus(InitializationStatus::Initializing);
    KorvexCoroutine::CoroutineController::StartCoroutine(KorGm::InitializeRoutine());
}

}  // namespace

Engine::Event<const KorGm::Parameters&, const Models::KorGmGameSettings&>& KorGm::Initialized() {
    return State().initialized;
}

Engine::Event<InitializationStatus>& KorGm::StatusChanged() {
    return State().statusChanged;
}

KorGm::KorGm(Models::KorGmGameSettings gameSettings) {
    Detail::KorGmState& state = State();
    state.gameSettings = std::move(gameSettings);
    // The reporters listen to the world's events for its whole life, so they are made once.
    if (!state.reporting) state.reporting = std::make_unique<KorGmReporting>();
    // Made anew on each construction, so a pointer taken earlier from LiveTune() must not be kept
    // across one. The player progress below is made once, and the PersistentProgressEnabled of the
    // first settings stays in force.
    state.liveTune = std::make_unique<KorGmLiveTune>();
    if (!state.playerProgress)
        state.playerProgress =
            std::make_unique<KorGmPlayerProgress>(state.gameSettings.PersistentProgressEnabled);
}

void KorGm::Configure(KorGmHostConfig config) {
    Detail::KorGmState& state = State();
    std::string error;
    // An empty URL is accepted without an error and means that no service is configured. A refused
    // one is cleared, which sends Initialize down its path without a service, while HostConfig()
    // still returns the URL as it was given.
    if (config.url.empty() || KorGmHostConfig::IsAllowedUrl(config.url, error)) {
        state.trackerUrl = config.url;
    } else {
        Log.Error("GM service is not configured: " + error);
        state.trackerUrl.clear();
    }
    Engine::HttpClient::Shared().SetCaFile(config.caFile);
    // Moved last, since the URL and the CA file are read from `config` above.
    state.hostConfig = std::move(config);
}

const KorGmHostConfig& KorGm::HostConfig() {
    return State().hostConfig;
}

const std::string& KorGm::LastFailure() {
    return State().lastFailure;
}

const std::string& KorGm::KorGmTrackerUrl() {
    return State().trackerUrl;
}

bool KorGm::IsServiceReachable() {
    return KorvexUtils::InternetConnectionController::HasConnection() ||
           KorGmHostConfig::IsLoopback(KorGmTrackerUrl());
}

void KorGm::Initialize(std::shared_ptr<KorGmConfig> config) {
    // This sees only a completed initialization, not an attempt still waiting for its reply.
    // Retries come through here as well.
    if (IsInitialized()) {
        Log.Error("Already initialized!", "Initialize");
        return;
    }
    SetConfig(std::move(config));
    const bool noGameId = Config() == nullptr || Config()->GameId == 0;
    if (noGameId || KorGmTrackerUrl().empty()) {
        Log.Error(noGameId ? "Please change default gameId to a valid value!"
                           : "GM service URL is not configured!");
        // The game still starts: the remote settings come from the cache or the defaults.
        RemoteSettings().InitializeWithoutService();
        return;
    }
    // A machine with only loopback reports no network, yet a service on it can be reached.
    if (KorGmHostConfig::IsLoopback(KorGmTrackerUrl())) {
        StartAttempt();
        return;
    }
    // Set before the call below, so that the Initializing set by StartAttempt is the later status
    // whenever the connection comes.
    if (!KorvexUtils::InternetConnectionController::HasConnection())
        SetStatus(InitializationStatus::WaitingToConnectInternet);
    KorvexUtils::InternetConnectionController::DoAfterConnectionAvailable(StartAttempt);
}

int64_t KorGm::PlayerId() {
    return State().playerId;
}

InitializationStatus KorGm::Status() {
    return State().status;
}

void KorGm::SetStatus(InitializationStatus status) {
    Detail::KorGmState& state = State();
    // Setting the current status again raises nothing. The new value is stored before the event,
    // so a handler that reads Status() sees what it was passed.
    if (state.status == status) return;
    state.status = status;
    state.statusChanged.Raise(status);
}

KorGmConfig* KorGm::Config() {
    return State().config.get();
}

void KorGm::SetConfig(std::shared_ptr<KorGmConfig> config) {
    State().config = std::move(config);
}

Models::KorGmGameSettings& KorGm::GameSettings() {
    return State().gameSettings;
}

KorGmLiveTune* KorGm::LiveTune() {
    return State().liveTune.get();
}

KorGmReporting* KorGm::Reporting() {
    return State().reporting.get();
}

KorGmPlayerProgress* KorGm::PlayerProgress() {
    return State().playerProgress.get();
}

// Created on first use, so unlike the other feature objects it can be used before the facade is
// constructed.
RemoteSettings::KorGmRemoteSettings& KorGm::RemoteSettings() {
    Detail::KorGmState& state = State();
    if (!state.remoteSettings)
        state.remoteSettings = std::make_shared<RemoteSettings::KorGmRemoteSettings>();
    return *state.remoteSettings;
}

Engine::DateTime KorGm::ServerTime() {
    return State().serverTime;
}

void KorGm::SetServerTime(Engine::DateTime serverTime) {
    Detail::KorGmState& state = State();
    state.serverTime = serverTime;
    // Device time minus server time, which ServerTimeNow subtracts again. With the device at
    // 12:00:30 and the server at 12:00:00 the difference is 30 s, and when the device reads
    // 12:05:30 the result is 12:05:00. Changing the device's clock afterwards shifts the result by
    // the same amount.
    state.serverClientTimeDiff = Engine::DateTime::UtcNow() - serverTime;
    Log.Info("Server Time is set to " + ServerTimeNow().ToString("MM/dd/yyyy HH:mm:ss") +
             " Time Difference is " +
             KorGmHelper::FormatDouble(state.serverClientTimeDiff.TotalSeconds()));
}

Engine::DateTime KorGm::ServerTimeNow() {
    const Engine::DateTime now = Engine::DateTime::UtcNow();
    return IsInitialized() ? now - State().serverClientTimeDiff : now;
}

void KorGm::DoAfterInitialized(InitializedAction action) {
    if (!action) return;
    // The player id is stored before Initialized is raised, so an action handed over by one of
    // that event's handlers runs at once instead of being queued.
    if (IsInitialized()) {
        action(State().parameters, State().gameSettings);
        return;
    }
    Initialized().AddOnce(std::move(action));
}

void KorGm::DoAfterInitialized(std::function<void()> action) {
    // Has to be tested here: the wrapping lambda below is never empty, so the other overload would
    // accept it, and calling an empty std::function throws.
    if (!action) return;
    DoAfterInitialized([action = std::move(action)](
                           const Parameters&, const Models::KorGmGameSettings&) { action(); });
}

void KorGm::OpenStorePage() {
    const std::string id = GameSettings().appStoreId.value_or("");
    if (id.empty()) {
        Log.Warning("No store page to open: the game settings have no app store id",
                    "OpenStorePage");
        return;
    }
    // Without encoding, a character such as & in the id would start another query parameter.
    const std::string encoded = Engine::HttpForm::PercentEncode(id);
    // Every platform other than Android gets the App Store address, desktop included.
    if (Engine::Application::Platform() == Engine::RuntimePlatform::Android) {
        Engine::Application::OpenURL("https://play.google.com/store/apps/details?id=" + encoded);
    } else {
        Engine::Application::OpenURL("https://apps.apple.com/app/id" + encoded);
    }
}

// Without a configuration the same three fields are sent, with an empty key and game id 0.
Engine::HttpForm KorGm::CreateRequest() {
    Engine::HttpForm form;
    const KorGmConfig* config = Config();
    form.AddField("clientApiVersion", ClientApiVersionText);
    form.AddField("secretKey", config ? config->SecretKey : "");
    form.AddField("gameId", std::to_string(config ? config->GameId : 0));
    return form;
}

void KorGm::OnInitializationFailed() {
    Detail::KorGmState& state = State();
    state.failedOnce = true;
    // The shared pointer keeps the configuration alive through the wait. The retry passes it to
    // Initialize, which checks the connection anew and stores it again, replacing a configuration
    // set in the meantime.
    std::shared_ptr<KorGmConfig> config = state.config;
    KorvexCoroutine::CoroutineController::DoAfterGivenTime(
        static_cast<float>(RetryIntervalInSeconds), [config] { Initialize(config); }, std::nullopt,
        false, true);
    // Comes after the retry is scheduled, so handlers of the Failed status run with the next
    // attempt already arranged.
    SetStatus(InitializationStatus::Failed);
}

Engine::Routine KorGm::InitializeRoutine() {
    // The lambda captures nothing on purpose: a coroutine lambda's captures live in the lambda
    // object, which may be gone when the routine resumes.
    return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(KorGm), []() -> Engine::Routine {
        if (IsInitialized()) {
            Log.Error("Already initialized!", "InitializeRoutine");
            co_return;
        }
        // On iOS the attempt waits up to 5 s of game time for the advertising id, then goes on
        // without it.
        if (Engine::Application::Platform() == Engine::RuntimePlatform::IPhonePlayer) {
            co_yield Engine::Wait::Until(UntilWithTimeout(
                [] { return Config() != nullptr && Config()->IsAdvertisingIdReceived; }, 5));
        }
        // Needs a configuration, which Initialize has checked before it starts an attempt. It is
        // fetched after the wait and used only until the request is sent; the code after the reply
        // goes through state.config.
        const KorGmConfig& config = *Config();
        const std::optional<std::string> advertisingId = config.AdvertisingId();
        const std::string userAge = std::to_string(config.UserAge());
        Log.Debug("Initialize: \nGameId:" + std::to_string(config.GameId) + "\nPlatform:" +
                  std::to_string(config.PlatformId()) + "\nDeviceId:" + config.DeviceId +
                  "\nAdvertisingId:" + advertisingId.value_or("") + "\nUserAge:" + userAge +
                  "\nLang:" + config.Language + "\nDeviceModel:" + config.DeviceModel +
                  "\nDeviceOs:" + config.DeviceOs);
        Engine::HttpForm form = CreateRequest();
        form.AddField("platform", std::to_string(config.PlatformId()));
        form.AddField("environment", std::to_string(config.Environment()));
        form.AddField("deviceId", config.DeviceId);
        form.AddField("userAge", userAge);
        form.AddField("lang", config.Language);
        form.AddField("deviceModel", config.DeviceModel);
        form.AddField("deviceOs", config.DeviceOs);
        form.AddField("clientVersion", KorGmHelper::FormatFloat(config.ClientVersion()));
        // Remembered across the request, because the id is marked as updated only once a reply has
        // been accepted.
        const bool sentAdvertisingId = advertisingId && !advertisingId->empty();
        if (sentAdvertisingId) form.AddField("advertiserId", *advertisingId);
        form.AddField("refSource", KorGmConfig::GetNonEmptyRefSource());
        form.AddField("adjustId", "NotIntegrated");
        Log.Debug("Sending INITIALIZATION request");
        int timeout = 5;
        // OnInitializationFailed sets this flag, so the first attempt uses a timeout of 5 and
        // those after a failure 10.
        if (State().failedOnce) {
            SetStatus(InitializationStatus::RetryingToSolveConnectionProblems);
            timeout = 10;
        }
        const auto request =
            KorGmWebRequest::Post(KorGmTrackerUrl() + "/initialize", std::move(form), timeout);
        co_yield request->Completion();
        Log.Debug("Received initialization response.");

        Engine::Value parameters;
        std::optional<InitializationReply> reply;
        // Only status 200 is read; another 2xx code counts as a failure. Each way of failing
        // leaves `reply` empty, so a single branch below handles them all.
        if (request->ResponseCode() == 200 &&
            KorGmHelper::GetServerResult(request->Text(), parameters)) {
            std::string bad;
            std::vector<std::string> skipped;
            reply = ReadReply(parameters, State().gameSettings, bad, skipped);
            if (!reply) Log.Error("Initialization reply has a missing or MALFORMED " + bad);
            for (const std::string& name : skipped)
                Log.Warning("Initialization reply has a MALFORMED " + name + ", left out");
        }
        if (!reply) {
            // Code 0 means that no HTTP status arrived, so the transport's error is kept; a 503
            // gives "HTTP status 503". Code 200 gets here when the body was refused or the player
            // id was missing or malformed.
            State().lastFailure = request->ResponseCode() == 0 ? request->Error()
                                  : request->ResponseCode() == 200
                                      ? std::string("its reply was not a usable initialization")
                                      : "HTTP status " + std::to_string(request->ResponseCode());
            Log.Error(
                "Initialization FAILED!\nresponseCode: " + std::to_string(request->ResponseCode()) +
                "\nerror: " + request->Error() + "\ntext: " + request->Text());
            OnInitializationFailed();
            co_return;
        }
        // The routine does not suspend from here to its end, so no other routine sees a
        // half-applied reply; event handlers do run in between.
        Detail::KorGmState& state = State();
        state.parameters = std::move(parameters);
        // Stored before SetServerTime, whose log line calls ServerTimeNow, and that applies the
        // clock difference only once IsInitialized() holds.
        state.playerId = reply->playerId;
        if (reply->abTest) {
            state.config->AbTestId = reply->abTest->first;
            state.config->AbTestGroup = reply->abTest->second;
        }
        if (sentAdvertisingId) state.config->SetIsAdvertisingIdUpdated(true);
        if (reply->gameSettings) state.gameSettings.CopyFrom(*reply->gameSettings);
        if (reply->serverTime)
            SetServerTime(KorvexUtils::DateTimeExtensions::FromUnixTimestamp(*reply->serverTime));
        // Handlers find the player id, the settings and the server clock in place, but Status()
        // still shows the attempt. Code that has to see Initialized should listen to
        // StatusChanged.
        state.initialized.Raise(state.parameters, state.gameSettings);
        SetStatus(InitializationStatus::Initialized);
        Log.Debug("Initialization completed! PlayerId: " + std::to_string(state.playerId),
                  "InitializeRoutine");
    });
}

}  // namespace KorvexGM
