#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KorvexGM::Models {

// The game settings the service sends in the initialization reply (member names as below),
// over the ones the GM controller starts with.
class KorGmGameSettings {
public:
    std::optional<std::string> adjustFirstOpenEvent;
    std::optional<std::string> adjustFirstLevelCompletedEvent;
    std::optional<std::string> adjustInterstitialAttemptEvent;
    std::optional<std::string> adjustInterstitialShowEvent;
    std::optional<std::string> adjustRewardedShowEvent;
    std::optional<std::string> adjustPaymentInitEvent;
    std::optional<std::string> adjustGiftEvent;
    float minClientVersion = 0;
    std::optional<std::string> appStoreId;
    bool trackProgress = false;
    bool pushEnabled = false;
    bool liveTuneEnabled = false;
    bool subscriptionEnabled = false;
    bool leaderboardEnabled = false;
    bool legacyMarketingEnabled = false;
    bool PersistentProgressEnabled = false;  // set locally only

    KorGmGameSettings() = default;
    KorGmGameSettings(std::string appStoreId, bool legacyMarketingEnabled, bool subscriptionEnabled,
                      bool persistentProgressEnabled);

    // Reads the JSON object text of the reply's "gameSettings"; absent members keep their
    // defaults. A member of the wrong kind is named in `malformed` and read as absent, or,
    // for a switch, as its value in `current`, so that copying the result keeps it. Nothing
    // when the text is not an object.
    static std::optional<KorGmGameSettings> FromJson(std::string_view json,
                                                     const KorGmGameSettings& current,
                                                     std::vector<std::string>& malformed);

    // Takes other's values: strings only when present, the minimum version only when not 0,
    // the switches always, PersistentProgressEnabled never.
    void CopyFrom(const KorGmGameSettings& other);

    const std::optional<std::string>& AdjustFirstOpenEventToken() const {
        return adjustFirstOpenEvent;
    }
    const std::optional<std::string>& AdjustFirstLevelCompletedEvent() const {
        return adjustFirstLevelCompletedEvent;
    }
    const std::optional<std::string>& AdjustInterstitialAttemptEvent() const {
        return adjustInterstitialAttemptEvent;
    }
    const std::optional<std::string>& AdjustInterstitialShowEvent() const {
        return adjustInterstitialShowEvent;
    }
    const std::optional<std::string>& AdjustRewardedShowEvent() const {
        return adjustRewardedShowEvent;
    }
    const std::optional<std::string>& AdjustPaymentInitEventToken() const {
        return adjustPaymentInitEvent;
    }
    const std::optional<std::string>& AdjustGiftEventToken() const { return adjustGiftEvent; }
    float MinClientVersion() const { return minClientVersion; }
    const std::optional<std::string>& AppStoreId() const { return appStoreId; }
    bool TrackProgress() const { return trackProgress; }
    bool PushEnabled() const { return pushEnabled; }
    bool LiveTuneEnabled() const { return liveTuneEnabled; }
    bool SubscriptionEnabled() const { return subscriptionEnabled; }
    bool LeaderboardEnabled() const { return leaderboardEnabled; }
    bool LegacyMarketingEnabled() const { return legacyMarketingEnabled; }
};

// The GM controller's own game settings.
struct GameSettings {
    std::string AppStoreId;
    bool PersistentProgressEnabled = false;
    bool SubscriptionEnabled = false;    // not a setting
    bool LegacyMarketingEnabled = true;  // not a setting
};

}  // namespace KorvexGM::Models
