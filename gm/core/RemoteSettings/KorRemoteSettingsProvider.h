#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Value.h"
#include "foundation/log/KorLog.h"

namespace KorvexGM::RemoteSettings {

// A source of remote settings: values the service can override by name. It reports when a
// settings object has been taken into use and, one physics step later, that it has started.
class KorRemoteSettingsProvider {
public:
    // The provider has finished starting, successfully or not.
    Engine::Event<bool> Initialized;
    // A settings object has been taken into use (true) or none is available (false).
    Engine::Event<bool> RemoteSettingsReceived;
    KorvexLog::KorLog Log{"KorRemoteSettingsProvider", KorvexLog::DebugLevels::Info};
    bool IsInitialized = false;
    bool IsRemoteSettingsReceived = false;

    virtual ~KorRemoteSettingsProvider() = default;

    // Runs the action now once started, else once when Initialized is next raised.
    void DoAfterInitialized(std::function<void()> action);

    virtual bool HasKey(std::string_view key) const = 0;
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0) const = 0;
    virtual bool GetBool(std::string_view key, bool defaultValue = false) const = 0;
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = "") const = 0;
    // The settings' own object under the key (changes to it change the settings in use), or
    // a copy of the default.
    virtual std::shared_ptr<Engine::Value::Map> GetObject(
        std::string_view key, const Engine::Value::Map& defaultValue) const = 0;
    // The list under the key as values; nothing when absent or not a list.
    virtual std::optional<Engine::Value::List> GetList(std::string_view key) const = 0;

    // The list under the key with each element converted to T (numbers between kinds, numeric
    // text to numbers); elements that do not convert are skipped. A copy of the default when
    // the key is absent, the value is not a list or nothing converts.
    template <class T>
    std::vector<T> GetArray(std::string_view key, const std::vector<T>& defaultValue) const;

protected:
    void SetRemoteSettingsReceived(bool isSuccess = true);
};

namespace Detail {
// The standard conversions of one element: integers round halves to even, numeric text parses,
// booleans are 1 or 0, and numbers and booleans give their text form as strings.
std::optional<int64_t> ToInteger(const Engine::Value& value);
std::optional<double> ToNumber(const Engine::Value& value);
std::optional<std::string> ToText(const Engine::Value& value);

template <class T>
std::optional<T> Convert(const Engine::Value& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        return ToText(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.IsBool()) return value.AsBool();
        const std::optional<double> n = ToNumber(value);
        if (!n) return std::nullopt;
        return *n != 0;
    } else if constexpr (std::is_integral_v<T>) {
        const std::optional<int64_t> i = ToInteger(value);
        if (!i || *i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            *i > static_cast<int64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(*i);
    } else {
        const std::optional<double> n = ToNumber(value);
        if (!n) return std::nullopt;
        return static_cast<T>(*n);
    }
}
}  // namespace Detail

template <class T>
std::vector<T> KorRemoteSettingsProvider::GetArray(std::string_view key,
                                                   const std::vector<T>& defaultValue) const {
    const std::optional<Engine::Value::List> list = GetList(key);
    if (!list) return defaultValue;
    std::vector<T> converted;
    for (const Engine::Value& element : *list) {
        if (std::optional<T> value = Detail::Convert<T>(element)) converted.push_back(*value);
    }
    return converted.empty() ? defaultValue : converted;
}

}  // namespace KorvexGM::RemoteSettings
