#pragma once

#include <memory>

#include "engine/core/Event.h"
#include "gm/core/KorGm.h"
#include "gm/core/RemoteSettings/KorRemoteSettingsProvider.h"

namespace KorvexGM::RemoteSettings {

// The GM service's remote settings: the "settings" object of the initialization reply, kept
// in the preference store under "settings" so that an offline start uses the last one
// received. Only JSON objects are taken into use or stored.
class KorGmRemoteSettings final : public KorRemoteSettingsProvider {
public:
    static constexpr const char* _remoteSettingsKey = "settings";

    KorGmRemoteSettings();
    KorGmRemoteSettings(const KorGmRemoteSettings&) = delete;
    KorGmRemoteSettings& operator=(const KorGmRemoteSettings&) = delete;

    // Starts from the cache (or from nothing) when the service will not be asked at all.
    void InitializeWithoutService();

    bool HasKey(std::string_view key) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0) const override;
    bool GetBool(std::string_view key, bool defaultValue = false) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const override;
    std::shared_ptr<Engine::Value::Map> GetObject(
        std::string_view key, const Engine::Value::Map& defaultValue) const override;
    std::optional<Engine::Value::List> GetList(std::string_view key) const override;

private:
    void VelGmOnInitialized(const KorGm::Parameters& parameters,
                            const Models::KorGmGameSettings& gameSettings);
    void VelGmOnStatusChanged(Models::InitializationStatus status);
    void InitializeInOfflineMode();
    void Unsubscribe();
    // The member under the key once settings are in use; logs when they are not.
    const Engine::Value* Lookup(std::string_view key) const;

    std::shared_ptr<Engine::Value> _settings =
        std::make_shared<Engine::Value>(Engine::Value::Map());
    Engine::ScopedConnection _initialized, _statusChanged;
};

}  // namespace KorvexGM::RemoteSettings
