#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Value.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/HttpForm.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "gm/core/KorGmConfig.h"
#include "gm/core/KorGmHostConfig.h"
#include "gm/core/Models/InitializationStatus.h"
#include "gm/core/Models/KorGmGameSettings.h"

namespace KorvexGM {

class KorGmLiveTune;
class KorGmPlayerProgress;
class KorGmReporting;
namespace RemoteSettings {
class KorGmRemoteSettings;
}

// The GM client's facade. Its state (configuration, player id, status, game settings, server
// time, the feature objects) belongs to the running world, which stands for the process: a
// fresh world is a fresh launch. Initialization registers the device with the service and is
// retried every 10 s of real time until it succeeds; others wait with DoAfterInitialized.
class KorGm {
public:
    using Parameters = Engine::Value;  // the members of the initialization reply, a map
    using InitializedAction =
        std::function<void(const Parameters&, const Models::KorGmGameSettings&)>;

    static constexpr int RetryIntervalInSeconds = 10;
    static constexpr const char* GameSettingsKey = "gameSettings";
    static constexpr const char* ServerTimeKey = "serverTime";
    // The platform id reported where there is neither iOS nor Android.
    static inline int32_t SimulatePlatform = 0;

    // Raised once per successful initialization, before the status becomes Initialized.
    static Engine::Event<const Parameters&, const Models::KorGmGameSettings&>& Initialized();
    static Engine::Event<Models::InitializationStatus>& StatusChanged();

    // Stores the game settings and creates the feature objects.
    explicit KorGm(Models::KorGmGameSettings gameSettings);

    // Where the service is and who the game is; the host application calls it before the GM
    // controller's first frame. Sets the base URL and the trusted CA file of the web client.
    static void Configure(KorGmHostConfig config);
    static const KorGmHostConfig& HostConfig();
    // The base URL; empty when none (or none allowed) is configured.
    static const std::string& KorGmTrackerUrl();
    // Why the last initialization attempt failed, for the host's log: the transport's error or
    // the HTTP status, never the reply's text.
    static const std::string& LastFailure();

    // The connection monitor's verdict, except that a service on this machine always counts
    // as reachable (a machine with only loopback reports no network).
    static bool IsServiceReachable();

    static void Initialize(std::shared_ptr<KorGmConfig> config);
    static bool IsInitialized() { return PlayerId() != 0; }
    static int64_t PlayerId();
    static Models::InitializationStatus Status();
    static void SetStatus(Models::InitializationStatus status);
    static KorGmConfig* Config();
    static void SetConfig(std::shared_ptr<KorGmConfig> config);
    static Models::KorGmGameSettings& GameSettings();
    // Null until the facade is constructed.
    static KorGmLiveTune* LiveTune();
    static KorGmReporting* Reporting();
    static KorGmPlayerProgress* PlayerProgress();
    static RemoteSettings::KorGmRemoteSettings& RemoteSettings();

    static Engine::DateTime ServerTime();
    static void SetServerTime(Engine::DateTime serverTime);
    // The service's clock once initialized, the device's UTC clock before.
    static Engine::DateTime ServerTimeNow();

    static void DoAfterInitialized(InitializedAction action);
    static void DoAfterInitialized(std::function<void()> action);
    static void OpenStorePage();

    // A form holding the fields every request begins with.
    static Engine::HttpForm CreateRequest();
    static void OnInitializationFailed();
    static Engine::Routine InitializeRoutine();

    static const KorvexLog::KorLog Log;

private:
    static constexpr const char* ClientApiVersionText = "1.1";
};

}  // namespace KorvexGM
