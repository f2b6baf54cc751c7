#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Connection.h"
#include "engine/core/Value.h"
#include "engine/platform/Stopwatch.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "gm/core/Models/IDFAAuthorizationStatus.h"
#include "gm/reporting/Models/ImpressionData.h"

namespace KorvexGM {

// The GM client's reporter. Sessions: each play session (from initialization or the last
// resume until a pause) is sent with "updateSession" together with the ads counted in it.
// One-off reports: purchase receipts ("payment"), the push token, the advertising id and the
// A/B-test assignment. At most one report of each kind is in flight at a time; the push token
// and the advertising id are retried every 10 s until the service accepts them, payments and
// A/B-test reports answer their callback once, with failure whenever they were not accepted.
class KorGmReporting {
public:
    // approved, and the parsed reply (null when there is none).
    using PaymentCallback = std::function<void(bool approved, const Engine::Value& reply)>;
    using AbTestCallback = std::function<void(bool succeeded)>;

    static constexpr float _retryInterval = 10;
    static constexpr int TimeoutSeconds = 10;

    KorGmReporting();
    KorGmReporting(const KorGmReporting&) = delete;
    KorGmReporting& operator=(const KorGmReporting&) = delete;

    void SaveAdWatched(Models::AdFormat adFormat);
    void SaveAdWatched(const Models::ImpressionData& impressionData);
    // Sends one session report now (not awaited, not retried).
    void ReportSession(int32_t duration);

    void Payment(bool isSubscription, std::string receipt, bool userInitiated,
                 std::optional<double> price = std::nullopt,
                 std::optional<std::string> currency = std::nullopt, PaymentCallback callback = {});
    bool IsPaymentInProgress() const;
    void UpdatePushToken(std::string pushToken,
                         std::optional<std::string> oneSignalId = std::nullopt);
    void UpdateAbTestAttributes(int32_t abTestId, int32_t abTestGroup, AbTestCallback callback);
    void UpdatePlayerAdvertisingId();

    // The session's counts, for tests and debug aids.
    int32_t BannerCount() const { return _bannerCountInCurrentSession; }
    int32_t InterstitialCount() const { return _interstitialCountInCurrentSession; }
    int32_t RewardedCount() const { return _rewardedCountInCurrentSession; }
    const std::vector<std::pair<std::string, Models::ImpressionData>>& Impressions() const {
        return _impressionDataCollection;
    }

    const KorvexLog::KorLog Log{"KorGm", KorvexLog::DebugLevels::Debug};

private:
    void OnPauseStateChanged(bool paused);
    void OnAdvertisingIdReceived();
    void OnAuthorizationStatusChanged(Models::IDFAAuthorizationStatus status);
    // Tries the token again, unless the device has given a newer one since.
    void RetryPushToken(const std::string& pushToken,
                        const std::optional<std::string>& oneSignalId);
    // Starts the report's routine under the kind KorGmReporting/<kind>; false, with an error,
    // when a report of the kind is in flight.
    bool StartReport(const char* kind, Engine::Routine routine);
    // The key of the reports of a kind.
    static std::string ReportKey(const char* kind);
    // True when the GM client is initialized; else logs that the report of the kind waits.
    bool Initialized(const char* kind) const;

    Engine::Stopwatch _stopwatch;
    int32_t _rewardedCountInCurrentSession = 0;
    int32_t _interstitialCountInCurrentSession = 0;
    int32_t _bannerCountInCurrentSession = 0;
    // In insertion order, as the report lists them.
    std::vector<std::pair<std::string, Models::ImpressionData>> _impressionDataCollection;
    std::string _paymentRoutineKey;
    // The token last given to UpdatePushToken: the only one worth retrying.
    std::string _latestPushToken;
    Engine::ScopedConnection _pauseStateChanged, _advertisingIdReceived,
        _authorizationStatusChanged;
};

}  // namespace KorvexGM
