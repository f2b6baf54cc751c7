#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/DateTime.h"
#include "foundation/log/KorLog.h"

namespace KorvexGM {

// Who is talking to the GM service: the game's id and secret key, the device's identity, the
// advertising id, the user's age and the client version, the A/B-test assignment, and the
// flags the reports use to send something once. The persisted values live in the preference
// store under keys beginning with "gm" and are read and written on every access.
class KorGmConfig {
public:
    static constexpr const char* AllZeroAdvertisingId = "00000000-0000-0000-0000-000000000000";

    // A usable advertising id has been received and stored (the current world's event).
    static Engine::Event<>& AdvertisingIdReceived();

    KorGmConfig(int32_t gameId, std::string secretKey);
    KorGmConfig(const KorGmConfig&) = delete;
    KorGmConfig& operator=(const KorGmConfig&) = delete;

    int32_t GameId;
    std::string SecretKey;  // sent to the service only; never logged or stored
    bool IsAdvertisingIdReceived = false;
    std::string DeviceId;
    std::string DeviceModel;
    std::string DeviceOs;
    std::string Language;
    bool IsFirstSession = false;
    int32_t AbTestId = 0;
    int32_t AbTestGroup = 0;
    KorvexLog::KorLog Log{"KorGmConfig", KorvexLog::DebugLevels::Debug};

    std::string SavedDeviceId() const;
    void SetSavedDeviceId(const std::string& id);
    // The date of the first launch (UTC); a missing or unreadable text reads as now.
    Engine::DateTime InitialLaunchTime() const;
    void SetInitialLaunchTime(Engine::DateTime time);
    Engine::DateTime LastActiveAt() const;
    void SetLastActiveAt(Engine::DateTime time);
    std::optional<std::string> AdvertisingId() const;
    void SetAdvertisingId(const std::optional<std::string>& id);
    bool IsAdvertisingIdUpdated() const;
    void SetIsAdvertisingIdUpdated(bool value);
    bool IsAttributionUpdated() const;
    void SetIsAttributionUpdated(bool value);
    std::optional<std::string> PushToken() const;
    void SetPushToken(const std::optional<std::string>& token);
    bool IsPushTokenSent() const;
    void SetIsPushTokenSent(bool value);

    // 1 on iOS, 2 on Android, else KorGm::SimulatePlatform.
    int32_t PlatformId() const;
    uint8_t Environment() const { return 3; }
    // The application's version read as a decimal number; NaN when it is not one, which
    // compares below no minimum.
    float ClientVersion() const;
    // Whole days from the first launch's date to now (UTC).
    int32_t UserAge() const;

    // Asks the platform for the advertising id; the answer comes later.
    void GetAdvertisingId();
    void OnAdvertisingIdReceived(const std::string& advertisingId, bool trackingEnabled,
                                 const std::string& error);
    static std::string GetNonEmptyRefSource() { return "NotIntegrated"; }

private:
    // Answers the platform delivers after this object has gone are dropped.
    std::shared_ptr<KorGmConfig*> _self = std::make_shared<KorGmConfig*>(this);
};

}  // namespace KorvexGM
