/*
 * Keeps named values in step with the remote settings. Each kind's constructor ends with Attach,
 * which applies settings already there and subscribes to later ones; announcements then pass
 * through TryUpdateValue to the kind's UpdateValue, which reads Value from the provider. The
 * provider is held weakly, so a variable does not keep it alive.
 */
#include "gm/core/RemoteSettings/RemoteVariable.h"

#include "gm/core/KorGm.h"
#include "gm/core/KorGmHelper.h"
#include "gm/core/KorGmState.h"
#include "gm/core/RemoteSettings/KorGmRemoteSettings.h"

namespace KorvexGM::RemoteSettings {

RemoteVariable::~RemoteVariable() {
    // The lock gives null when the provider is gone, its event with it, or when an empty key never
    // attached.
    if (const auto provider = _provider.lock()) provider->RemoteSettingsReceived.Remove(_token);
}

void RemoteVariable::Attach() {
    if (RemoteKey.empty()) return;
    KorGm::RemoteSettings();
    _provider = KorvexGM::Detail::State().remoteSettings;
    TryUpdateValue(false);
    _token =
        Provider().RemoteSettingsReceived.Add([this](bool success) { TryUpdateValue(success); });
}

// Requires a live provider, which TryUpdateValue ensures by holding its own lock while UpdateValue
// runs.
KorGmRemoteSettings& RemoteVariable::Provider() const {
    return *_provider.lock();
}

// The argument is ignored in favour of the provider's own state, so Attach can pass false and
// still take settings already in use.
void RemoteVariable::TryUpdateValue(bool) {
    const auto provider = _provider.lock();
    if (!provider || !provider->IsRemoteSettingsReceived) return;
    // A key missing from new settings leaves Value as it was, be it the default or an earlier
    // remote value.
    if (!provider->HasKey(RemoteKey)) {
        _log.Error("Key: '" + RemoteKey + "' does not exist in VelRemoteSettings.");
        return;
    }
    UpdateValue();
    IsUpdated = true;
    ValueUpdated.Raise();
}

RemoteBool::RemoteBool(std::string key, bool defaultValue)
    : RemoteValue(std::move(key), defaultValue) {
    Attach();
}

std::string RemoteBool::ConvertToString() const {
    return Value ? "True" : "False";
}

void RemoteBool::UpdateValue() {
    Value = Provider().GetBool(RemoteKey, false);
}

RemoteInt::RemoteInt(std::string key, int32_t defaultValue)
    : RemoteValue(std::move(key), defaultValue) {
    Attach();
}

std::string RemoteInt::ConvertToString() const {
    return std::to_string(Value);
}

void RemoteInt::UpdateValue() {
    Value = Provider().GetInt(RemoteKey, 0);
}

RemoteFloat::RemoteFloat(std::string key, float defaultValue)
    : RemoteValue(std::move(key), defaultValue) {
    Attach();
}

std::string RemoteFloat::ConvertToString() const {
    return KorGmHelper::FormatFloat(Value);
}

void RemoteFloat::UpdateValue() {
    Value = Provider().GetFloat(RemoteKey, 0);
}

RemoteString::RemoteString(std::string key, std::string defaultValue)
    : RemoteValue(std::move(key), std::move(defaultValue)) {
    Attach();
}

std::string RemoteString::ConvertToString() const {
    return Value;
}

void RemoteString::UpdateValue() {
    Value = Provider().GetString(RemoteKey, "");
}

}  // namespace KorvexGM::RemoteSettings
