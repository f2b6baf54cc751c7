/*
 * Turns the service's game settings into an object and merges it over the settings in use. The two
 * steps depend on each other: FromJson builds a separate object, and CopyFrom then decides member
 * by member what to take from it. Strings and the minimum version can say "not sent", but a plain
 * bool cannot, which is why FromJson needs the current settings to stand in for a switch it cannot
 * read.
 */
#include "gm/core/Models/KorGmGameSettings.h"

#include <utility>
#include <vector>

#include "foundation/json/Json.h"

namespace KorvexGM::Models {

KorGmGameSettings::KorGmGameSettings(std::string appStoreId, bool legacyMarketingEnabled,
                                     bool subscriptionEnabled, bool persistentProgressEnabled)
    : appStoreId(std::move(appStoreId)),
      subscriptionEnabled(subscriptionEnabled),
      legacyMarketingEnabled(legacyMarketingEnabled),
      PersistentProgressEnabled(persistentProgressEnabled) {}

std::optional<KorGmGameSettings> KorGmGameSettings::FromJson(std::string_view json,
                                                             const KorGmGameSettings& current,
                                                             std::vector<std::string>& malformed) {
    const std::optional<Engine::Value> parsed = KorvexUtils::Json::Deserialize(json);
    if (!parsed || !parsed->IsMap()) return std::nullopt;
    KorGmGameSettings s;
    const auto text = [&](const char* name, std::optional<std::string>& out) {
        const Engine::Value* v = parsed->Find(name);
        // A null string counts as absent and is not reported, whereas a null switch or minimum
        // version is reported as malformed.
        if (v == nullptr || v->IsNull()) return;
        if (v->IsString()) {
            out = v->AsString();
        } else {
            malformed.emplace_back(name);
        }
    };
    // A malformed switch keeps the current value, since CopyFrom always takes switches.
    const auto flag = [&](const char* name, bool KorGmGameSettings::*member) {
        const Engine::Value* v = parsed->Find(name);
        // An absent switch stays false, and CopyFrom then takes that false: with pushEnabled true
        // in use and missing from the reply, it ends up false.
        if (v == nullptr) return;
        if (v->IsBool()) {
            s.*member = v->AsBool();
        } else {
            s.*member = current.*member;
            malformed.emplace_back(name);
        }
    };
    text("adjustFirstOpenEvent", s.adjustFirstOpenEvent);
    text("adjustFirstLevelCompletedEvent", s.adjustFirstLevelCompletedEvent);
    text("adjustInterstitialAttemptEvent", s.adjustInterstitialAttemptEvent);
    text("adjustInterstitialShowEvent", s.adjustInterstitialShowEvent);
    text("adjustRewardedShowEvent", s.adjustRewardedShowEvent);
    text("adjustPaymentInitEvent", s.adjustPaymentInitEvent);
    text("adjustGiftEvent", s.adjustGiftEvent);
    if (const Engine::Value* v = parsed->Find("minClientVersion")) {
        // A value of another kind leaves 0 here, which CopyFrom reads as not sent, so the minimum
        // in use stays.
        if (v->IsNumber()) {
            s.minClientVersion = static_cast<float>(v->AsNumber());
        } else {
            malformed.emplace_back("minClientVersion");
        }
    }
    text("appStoreId", s.appStoreId);
    flag("trackProgress", &KorGmGameSettings::trackProgress);
    flag("pushEnabled", &KorGmGameSettings::pushEnabled);
    flag("liveTuneEnabled", &KorGmGameSettings::liveTuneEnabled);
    flag("subscriptionEnabled", &KorGmGameSettings::subscriptionEnabled);
    flag("leaderboardEnabled", &KorGmGameSettings::leaderboardEnabled);
    flag("legacyMarketingEnabled", &KorGmGameSettings::legacyMarketingEnabled);
    return s;
}

void KorGmGameSettings::CopyFrom(const KorGmGameSettings& other) {
    // A new optional string member has to be added to this list as well as to FromJson, or it is
    // parsed and then dropped. Presence is what counts, so an empty string that was sent does
    // replace the old value.
    for (auto member :
         {&KorGmGameSettings::adjustFirstOpenEvent,
          &KorGmGameSettings::adjustFirstLevelCompletedEvent,
          &KorGmGameSettings::adjustInterstitialAttemptEvent,
          &KorGmGameSettings::adjustInterstitialShowEvent,
          &KorGmGameSettings::adjustRewardedShowEvent, &KorGmGameSettings::adjustPaymentInitEvent,
          &KorGmGameSettings::adjustGiftEvent, &KorGmGameSettings::appStoreId}) {
        if (other.*member) this->*member = other.*member;
    }
    // Since 0 means not sent, a reply cannot put an existing minimum back to 0.
    if (other.minClientVersion != 0) minClientVersion = other.minClientVersion;
    trackProgress = other.trackProgress;
    pushEnabled = other.pushEnabled;
    liveTuneEnabled = other.liveTuneEnabled;
    subscriptionEnabled = other.subscriptionEnabled;
    leaderboardEnabled = other.leaderboardEnabled;
    legacyMarketingEnabled = other.legacyMarketingEnabled;
}

}  // namespace KorvexGM::Models
