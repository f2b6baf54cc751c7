/*
 * Times each stretch the application spends in the foreground, gathers the ads watched in it, and
 * posts both when the application pauses. A resume restarts the stopwatch, a pause stops it and
 * hands the rounded seconds to ReportSession, and a posted report clears the counts for the next
 * stretch. Ads reach the counters and the impression list through SaveAdWatched at any time
 * between. The helpers at the end start the one-off reports, so that a second report of the same
 * kind is refused while the first runs.
 */
#include "gm/reporting/KorGmReporting.h"

#include <cmath>
#include <utility>

#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmConfig.h"
#include "gm/core/KorGmControllerBase.h"
#include "gm/core/KorGmIDFAController.h"
#include "gm/core/KorGmWebRequest.h"

namespace KorvexGM {

using Models::AdFormat;
using Models::ImpressionData;

KorGmReporting::KorGmReporting() {
    // The stopwatch starts only once the client is initialized, so loading time before that is not
    // part of the first session.
    KorGm::DoAfterInitialized([this] {
        _pauseStateChanged = KorGmControllerBase::PauseStateChanged().Connect(
            this, &KorGmReporting::OnPauseStateChanged);
        Log.Debug("Initial session date set!");
        _stopwatch.Start();
    });
    _advertisingIdReceived = KorGmConfig::AdvertisingIdReceived().Connect(
        this, &KorGmReporting::OnAdvertisingIdReceived);
    // The change is listened for only while the player has not decided yet; the handler
    // disconnects itself on the first change.
    if (KorGmIDFAController::IDFAAuthorizationStatus() ==
        Models::IDFAAuthorizationStatus::NotDetermined) {
        _authorizationStatusChanged = KorGmIDFAController::AuthorizationStatusChanged().Connect(
            this, &KorGmReporting::OnAuthorizationStatusChanged);
    }
}

void KorGmReporting::OnPauseStateChanged(bool paused) {
    if (!paused) {
        // Resetting before the start keeps the earlier session's seconds out of the new one.
        _stopwatch.Reset();
        _stopwatch.Start();
        return;
    }
    _stopwatch.Stop();
    // Rounds to the nearest second, halves to the even one under the default rounding mode: 2.6 s
    // gives 3, while 0.4 s gives 0, which ReportSession refuses.
    const auto duration = static_cast<int32_t>(std::nearbyint(_stopwatch.Elapsed().TotalSeconds()));
    ReportSession(duration);
    Log.Debug("Paused,\nTimeBeforePause: " + std::to_string(duration));
}

void KorGmReporting::ReportSession(int32_t duration) {
    // Both early returns leave the counts untouched, so ads of a session that was not reported are
    // carried into the next report.
    if (!Initialized("Session")) return;
    if (duration <= 0) {
        Log.Error("Duration can NOT be lower than 1!");
        return;
    }
    Engine::HttpForm form = KorGm::CreateRequest();
    form.AddField("playerId", std::to_string(KorGm::PlayerId()));
    form.AddField("duration", std::to_string(duration));
    // The report carries either the three totals or the impression list, never both.
    if (KorGm::GameSettings().LegacyMarketingEnabled()) {
        form.AddField("rewardedWatched", std::to_string(_rewardedCountInCurrentSession));
        form.AddField("interstitialWatched", std::to_string(_interstitialCountInCurrentSession));
        form.AddField("bannerWatched", std::to_string(_bannerCountInCurrentSession));
    } else {
        Models::ImpressionDataContainer container;
        for (const auto& [key, impression] : _impressionDataCollection)
            container.impressionDataList.push_back(impression);
        form.AddField("impressionData", KorvexUtils::RecordJson::ToJson(container));
    }
    // Sent once and not awaited: a session that does not arrive is not retried.
    KorGmWebRequest::Post(KorGm::KorGmTrackerUrl() + "/updateSession", std::move(form), 0);
    Log.Debug("Session report Duration: " + std::to_string(duration) +
              "\nBanner Count: " + std::to_string(_bannerCountInCurrentSession) +
              "\nInterstitial Count: " + std::to_string(_interstitialCountInCurrentSession) +
              "\nRewarded Count: " + std::to_string(_rewardedCountInCurrentSession));
    // Both sets are cleared whichever one was sent, since both are filled in either mode.
    _rewardedCountInCurrentSession = 0;
    _interstitialCountInCurrentSession = 0;
    _bannerCountInCurrentSession = 0;
    _impressionDataCollection.clear();
}

// Raises the format's counter and also records an impression under the network "NaN". Another
// format changes no counter but is still recorded, with no format, under the key "NaN_".
void KorGmReporting::SaveAdWatched(AdFormat adFormat) {
    std::optional<std::string> format;
    switch (adFormat) {
        case AdFormat::Banner:
            ++_bannerCountInCurrentSession;
            format = "Banner";
            break;
        case AdFormat::RewardedVideo:
            ++_rewardedCountInCurrentSession;
            format = "Rewarded Video";
            break;
        case AdFormat::Interstitial:
            ++_interstitialCountInCurrentSession;
            format = "Fullscreen";
            break;
        default:
            break;
    }
    ImpressionData impression;
    impression.AdNetwork = "NaN";
    impression.AdUnitFormat = format;
    impression.WatchCount = 1;
    SaveAdWatched(impression);
    Log.Debug("Ad Watch is count");
}

// Merges impressions by network and format without touching the three counters. Two banners
// counted by format share the key "NaN_Banner" and leave one entry with a WatchCount of 2. Only
// the count and revenue add up; the other fields stay those of the first impression.
void KorGmReporting::SaveAdWatched(const ImpressionData& impressionData) {
    const std::string key =
        impressionData.AdNetwork.value_or("") + "_" + impressionData.AdUnitFormat.value_or("");
    for (auto& [existingKey, stored] : _impressionDataCollection) {
        if (existingKey == key) {
            stored.WatchCount += impressionData.WatchCount;
            stored.AdRevenue += impressionData.AdRevenue;
            return;
        }
    }
    _impressionDataCollection.emplace_back(key, impressionData);
}

bool KorGmReporting::StartReport(const char* kind, Engine::Routine routine) {
    // The kind must be set before the check, because the check looks at the routine itself.
    routine.SetKind({"KorGmReporting", kind});
    if (KorvexCoroutine::CoroutineController::IsCoroutineRunning(routine)) {
        Log.Error("A report of this kind is ALREADY in progress! Kind: " + routine.Kind().name);
        return false;
    }
    KorvexCoroutine::CoroutineController::StartCoroutine(std::move(routine));
    return true;
}

// Joins the two parts without a separator: "Payment" gives "KorGmReportingPayment".
std::string KorGmReporting::ReportKey(const char* kind) {
    return std::string("KorGmReporting") + kind;
}

bool KorGmReporting::Initialized(const char* kind) const {
    if (KorGm::IsInitialized()) return true;
    Log.Error("Korvex GM is NOT initialized yet!", kind);
    return false;
}

}  // namespace KorvexGM
