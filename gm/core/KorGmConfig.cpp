/*
 * Gathers what the client reports about the game and device, and keeps the lasting part in the
 * shared preferences. Plain members are filled in by the constructor and live as long as the
 * object, while the getters and setters go to the preferences on each call. The constructor also
 * requests the advertising id; its answer arrives in OnAdvertisingIdReceived, which stores a
 * usable id and raises an event shared by the whole world.
 */
#include "gm/core/KorGmConfig.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/World.h"
#include "engine/platform/AdvertisingIdentifier.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "foundation/device/DeviceUtility.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmHelper.h"

namespace KorvexGM {

namespace {

// These names identify values already stored on devices; renaming one makes its saved value read
// as absent.
constexpr const char* DeviceIdKey = "gmDeviceId";
constexpr const char* IsFirstTimeKey = "gmIsFirstTime";
constexpr const char* InitialLaunchTimeKey = "gmInitialLaunchTime";
constexpr const char* LastActiveAtKey = "gmLastActiveAt";
constexpr const char* AdvertisingIdKey = "gmAdvertisingId";
constexpr const char* AdvertisingIdUpdatedKey = "gmAdvertisingIdUpdated";
constexpr const char* AttributionUpdatedKey = "gmIsAttributionUpdated";
constexpr const char* PushTokenKey = "gmPushToken";
constexpr const char* PushTokenSentKey = "gmIsPushTokenSent";

// Holds the event per world instead of per config, so listeners can subscribe before a config
// exists and stay subscribed when it is replaced.
struct ConfigEvents final : Engine::System {
    explicit ConfigEvents(Engine::World&) {}
    Engine::Event<> advertisingIdReceived;
};

Engine::Preferences& Store() {
    return Engine::Preferences::Shared();
}

// A flag that was never written reads as false, as does any number other than 1.
bool ReadFlag(const char* key) {
    return Store().GetInt(key, 0) == 1;
}

void WriteFlag(const char* key, bool value) {
    Store().SetInt(key, value ? 1 : 0);
}

// Keeps "never stored" apart from "stored as an empty string", which a plain GetString would not
// show.
std::optional<std::string> ReadOptional(const char* key) {
    if (!Store().HasKey(key)) return std::nullopt;
    return Store().GetString(key);
}

// No value removes the key, so that ReadOptional gives no value again.
void WriteOptional(const char* key, const std::optional<std::string>& value) {
    if (value) {
        Store().SetString(key, *value);
    } else {
        Store().DeleteKey(key);
    }
}

// A missing or unreadable date falls back to the current time, so an age computed from it comes
// out as 0 days.
Engine::DateTime ReadDate(const char* key) {
    if (Store().HasKey(key)) {
        if (const auto date = Engine::DateTime::TryParse(Store().GetString(key))) return *date;
    }
    return Engine::DateTime::UtcNow();
}

const char* LanguageName(Engine::SystemLanguage language) {
    return Engine::ToString(language);
}

}  // namespace

Engine::Event<>& KorGmConfig::AdvertisingIdReceived() {
    return Engine::World::Current().GetSystem<ConfigEvents>().advertisingIdReceived;
}

// The device id is taken from the preferences if one is saved and asked of the device only
// otherwise, so it stays the same across launches even if the device later reports another.
KorGmConfig::KorGmConfig(int32_t gameId, std::string secretKey)
    : GameId(gameId), SecretKey(std::move(secretKey)) {
    DeviceId = SavedDeviceId();
    if (DeviceId.empty()) {
        DeviceId = KorvexUtils::DeviceUtility::GetDeviceUniqueId();
        SetSavedDeviceId(DeviceId);
    }
    Language = LanguageName(Engine::Application::SystemLanguage());
    DeviceModel = KorvexUtils::DeviceUtility::GetDeviceModel();
    DeviceOs = KorvexUtils::DeviceUtility::GetDeviceOs();
    // The presence of the key marks an earlier launch; its value does not matter. The launch time
    // is written in this branch alone, so later sessions do not reset the user's age.
    if (!Store().HasKey(IsFirstTimeKey)) {
        IsFirstSession = true;
        Store().SetInt(IsFirstTimeKey, 0);
        SetInitialLaunchTime(Engine::DateTime::UtcNow());
    }
    GetAdvertisingId();
}

std::string KorGmConfig::SavedDeviceId() const {
    return Store().GetString(DeviceIdKey);
}

void KorGmConfig::SetSavedDeviceId(const std::string& id) {
    Store().SetString(DeviceIdKey, id);
}

Engine::DateTime KorGmConfig::InitialLaunchTime() const {
    return ReadDate(InitialLaunchTimeKey);
}

void KorGmConfig::SetInitialLaunchTime(Engine::DateTime time) {
    Store().SetString(InitialLaunchTimeKey, time.ToUniversalTime().ToLongDateString());
}

Engine::DateTime KorGmConfig::LastActiveAt() const {
    return ReadDate(LastActiveAtKey);
}

void KorGmConfig::SetLastActiveAt(Engine::DateTime time) {
    Store().SetString(LastActiveAtKey, time.ToLongDateString());
}

std::optional<std::string> KorGmConfig::AdvertisingId() const {
    return ReadOptional(AdvertisingIdKey);
}

void KorGmConfig::SetAdvertisingId(const std::optional<std::string>& id) {
    WriteOptional(AdvertisingIdKey, id);
}

bool KorGmConfig::IsAdvertisingIdUpdated() const {
    return ReadFlag(AdvertisingIdUpdatedKey);
}

void KorGmConfig::SetIsAdvertisingIdUpdated(bool value) {
    WriteFlag(AdvertisingIdUpdatedKey, value);
}

bool KorGmConfig::IsAttributionUpdated() const {
    return ReadFlag(AttributionUpdatedKey);
}

void KorGmConfig::SetIsAttributionUpdated(bool value) {
    WriteFlag(AttributionUpdatedKey, value);
}

std::optional<std::string> KorGmConfig::PushToken() const {
    return ReadOptional(PushTokenKey);
}

void KorGmConfig::SetPushToken(const std::optional<std::string>& token) {
    WriteOptional(PushTokenKey, token);
}

bool KorGmConfig::IsPushTokenSent() const {
    return ReadFlag(PushTokenSentKey);
}

void KorGmConfig::SetIsPushTokenSent(bool value) {
    WriteFlag(PushTokenSentKey, value);
}

int32_t KorGmConfig::PlatformId() const {
    switch (Engine::Application::Platform()) {
        case Engine::RuntimePlatform::IPhonePlayer:
            return 1;
        case Engine::RuntimePlatform::Android:
            return 2;
        default:
            return KorGm::SimulatePlatform;
    }
}

// A version that does not parse as a number gives NaN, not 0, so it cannot pass for a real
// version.
float KorGmConfig::ClientVersion() const {
    return KorGmHelper::ParseFloat(Engine::Application::Version())
        .value_or(std::numeric_limits<float>::quiet_NaN());
}

// Whole days since the first launch, with the fraction dropped: 1.9 days count as 1.
int32_t KorGmConfig::UserAge() const {
    const double days = (Engine::DateTime::UtcNow() - InitialLaunchTime()).TotalDays();
    return static_cast<int32_t>(std::trunc(days));
}

void KorGmConfig::GetAdvertisingId() {
    // The answer may come after this config is gone. The callback holds a weak pointer and does
    // nothing once the config has released its side.
    std::weak_ptr<KorGmConfig*> self = _self;
    Engine::AdvertisingIdentifier::Request([self](const Engine::AdvertisingIdentifier::Answer& a) {
        if (const auto alive = self.lock())
            (*alive)->OnAdvertisingIdReceived(a.advertisingId, a.trackingEnabled, a.error);
    });
}

void KorGmConfig::OnAdvertisingIdReceived(const std::string& advertisingId, bool trackingEnabled,
                                          const std::string&) {
    // Set for unusable answers too, because the initialization routine waits for this flag on iOS
    // and would otherwise sit out its full timeout.
    IsAdvertisingIdReceived = true;
    Log.Debug("Advertising Id Received. Id: " + advertisingId +
              ", TrackingEnabled: " + (trackingEnabled ? "True" : "False"));
    // No id at all is as unusable as the all-zero one: nothing is stored or announced.
    if (advertisingId.empty() || advertisingId == AllZeroAdvertisingId) return;
    // Stored before the event is raised, so a listener can read the new id through
    // AdvertisingId().
    SetAdvertisingId(advertisingId);
    AdvertisingIdReceived().Raise();
}

}  // namespace KorvexGM
