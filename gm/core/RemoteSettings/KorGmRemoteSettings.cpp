/*
 * Serves remote settings taken from the initialization reply or, when that brings nothing usable,
 * from the copy stored by an earlier run. The constructor subscribes to two KorGm events, and
 * every way of starting ends in SetRemoteSettingsReceived, which tells the listeners whether
 * settings are in use. The getters all read through Lookup, so they give their defaults until
 * then.
 */
#include "gm/core/RemoteSettings/KorGmRemoteSettings.h"

#include "engine/platform/Preferences.h"
#include "foundation/json/Json.h"
#include "gm/core/KorGmHelper.h"

namespace KorvexGM::RemoteSettings {

using Models::InitializationStatus;

namespace {

// Text that does not parse and JSON that is not an object both give null, so callers need a single
// check. The result is shared because GetObject hands out pointers into it.
std::shared_ptr<Engine::Value> ParseObject(std::string_view text) {
    std::optional<Engine::Value> parsed = KorvexUtils::Json::Deserialize(text);
    if (!parsed || !parsed->IsMap()) return nullptr;
    return std::make_shared<Engine::Value>(std::move(*parsed));
}

}  // namespace

KorGmRemoteSettings::KorGmRemoteSettings()
    : _initialized(KorGm::Initialized().Connect(this, &KorGmRemoteSettings::VelGmOnInitialized)),
      _statusChanged(
          KorGm::StatusChanged().Connect(this, &KorGmRemoteSettings::VelGmOnStatusChanged)) {}

void KorGmRemoteSettings::Unsubscribe() {
    _initialized.Disconnect();
    _statusChanged.Disconnect();
}

void KorGmRemoteSettings::InitializeWithoutService() {
    // A live status connection means that no start has happened yet, since each way of starting
    // drops it. A second call therefore does nothing.
    if (!_statusChanged.Connected()) return;
    Unsubscribe();
    InitializeInOfflineMode();
}

void KorGmRemoteSettings::VelGmOnStatusChanged(InitializationStatus status) {
    if (status != InitializationStatus::WaitingToConnectInternet &&
        status != InitializationStatus::Failed)
        return;
    // Only the status connection goes. The one to Initialized stays, so if the service is reached
    // later its reply still replaces the cached settings.
    _statusChanged.Disconnect();
    InitializeInOfflineMode();
}

void KorGmRemoteSettings::InitializeInOfflineMode() {
    Engine::Preferences& store = Engine::Preferences::Shared();
    // When the cache is missing or unreadable, _settings keeps the object it had, and false is
    // reported so that Lookup does not read it.
    bool found = false;
    if (store.HasKey(_remoteSettingsKey)) {
        if (auto cached = ParseObject(store.GetString(_remoteSettingsKey))) {
            _settings = std::move(cached);
            found = true;
        } else {
            Log.Error("Cached RemoteSettings are not a JSON object; they are not used");
        }
    }
    SetRemoteSettingsReceived(found);
}

void KorGmRemoteSettings::VelGmOnInitialized(const KorGm::Parameters& parameters,
                                             const Models::KorGmGameSettings&) {
    // Both connections go before the reply is read, so a later status change cannot put the cached
    // settings back over it.
    Unsubscribe();
    const Engine::Value* member = parameters.Find(_remoteSettingsKey);
    if (member == nullptr) {
        Log.Debug("Server did NOT return any RemoteSettings");
        InitializeInOfflineMode();
        return;
    }
    const std::string text = KorGmHelper::TextForm(*member);
    auto received = ParseObject(text);
    if (!received) {
        Log.Error("Server returned MALFORMED RemoteSettings; they are not used");
        InitializeInOfflineMode();
        return;
    }
    _settings = std::move(received);
    // Stored only after it has parsed as an object, so a malformed reply leaves the last good copy
    // in place for the next offline start.
    Engine::Preferences::Shared().SetString(_remoteSettingsKey, text);
    SetRemoteSettingsReceived(true);
}

const Engine::Value* KorGmRemoteSettings::Lookup(std::string_view key) const {
    // Reading too early is logged and then looks like a missing key, so HasKey gives false and the
    // other getters behave as if the key were absent.
    if (!IsRemoteSettingsReceived) {
        Log.Error("VelRemoteSettings did NOT received!");
        return nullptr;
    }
    return _settings->Find(key);
}

bool KorGmRemoteSettings::HasKey(std::string_view key) const {
    return Lookup(key) != nullptr;
}

// The default covers only a missing key. A value whose text does not parse gives 0: with "abc"
// stored and a default of 5, the result is 0. GetFloat and GetBool follow the same rule with 0 and
// false.
int32_t KorGmRemoteSettings::GetInt(std::string_view key, int32_t defaultValue) const {
    const Engine::Value* v = Lookup(key);
    if (v == nullptr) return defaultValue;
    return KorGmHelper::ParseInt32(KorGmHelper::TextForm(*v)).value_or(0);
}

float KorGmRemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
    const Engine::Value* v = Lookup(key);
    if (v == nullptr) return defaultValue;
    return KorGmHelper::ParseFloat(KorGmHelper::TextForm(*v)).value_or(0.0f);
}

bool KorGmRemoteSettings::GetBool(std::string_view key, bool defaultValue) const {
    const Engine::Value* v = Lookup(key);
    if (v == nullptr) return defaultValue;
    return KorGmHelper::ParseBool(KorGmHelper::TextForm(*v)).value_or(false);
}

std::string KorGmRemoteSettings::GetString(std::string_view key,
                                           std::string_view defaultValue) const {
    const Engine::Value* v = Lookup(key);
    if (v == nullptr) return std::string(defaultValue);
    return KorGmHelper::TextForm(*v);
}

// The returned pointer keeps the whole settings object alive, so it stays valid after a later
// reply replaces _settings, but it then shows the old values.
std::shared_ptr<Engine::Value::Map> KorGmRemoteSettings::GetObject(
    std::string_view key, const Engine::Value::Map& defaultValue) const {
    const Engine::Value* v = Lookup(key);
    if (v == nullptr || !v->IsMap()) return std::make_shared<Engine::Value::Map>(defaultValue);
    // Shares ownership of the settings while pointing at the member itself.
    return std::shared_ptr<Engine::Value::Map>(_settings, &const_cast<Engine::Value*>(v)->AsMap());
}

std::optional<Engine::Value::List> KorGmRemoteSettings::GetList(std::string_view key) const {
    const Engine::Value* v = Lookup(key);
    if (v == nullptr) return std::nullopt;
    // Unlike GetObject, which falls back silently, a value of the wrong kind is logged here.
    // GetArray turns the empty result into its default.
    if (!v->IsList()) {
        Log.Error("Incoming object is NOT list!!!!");
        return std::nullopt;
    }
    return v->AsList();
}

}  // namespace KorvexGM::RemoteSettings
