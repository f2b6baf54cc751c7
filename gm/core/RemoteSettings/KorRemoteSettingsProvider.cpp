/*
 * Holds the start-up signalling of a settings provider and the element conversions behind
 * GetArray. SetRemoteSettingsReceived announces the settings at once but marks the provider as
 * initialized only in a deferred step, and DoAfterInitialized queues its actions until then.
 */
#include "gm/core/RemoteSettings/KorRemoteSettingsProvider.h"

#include <cmath>

#include "foundation/routines/CoroutineController.h"
#include "gm/core/KorGmHelper.h"

namespace KorvexGM::RemoteSettings {

void KorRemoteSettingsProvider::DoAfterInitialized(std::function<void()> action) {
    // Calling an empty std::function would throw.
    if (!action) return;
    if (IsInitialized) {
        action();
        return;
    }
    // The result is dropped, so the action also runs after a start that found no settings.
    Initialized.AddOnce([action = std::move(action)](bool) { action(); });
}

void KorRemoteSettingsProvider::SetRemoteSettingsReceived(bool isSuccess) {
    // Set before the event, because listeners read the new values through getters that check this
    // flag.
    IsRemoteSettingsReceived = isSuccess;
    RemoteSettingsReceived.Raise(isSuccess);
    // Listeners of Initialized run after every remote variable holds its new value.
    KorvexCoroutine::CoroutineController::DoAfterFixedUpdate(
        [this, isSuccess] {
            // Set before the event, so a listener that calls DoAfterInitialized runs its action at
            // once instead of waiting for another raise.
            IsInitialized = true;
            Initialized.Raise(isSuccess);
        },
        "gmRemoteSettingsInitialization", false);
}

namespace Detail {

std::optional<int64_t> ToInteger(const Engine::Value& value) {
    if (value.IsInt()) return value.AsInt();
    if (value.IsBool()) return value.AsBool() ? 1 : 0;
    if (value.IsString()) return KorGmHelper::ParseInt64(value.AsString());
    if (!value.IsDouble()) return std::nullopt;
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value.AsDouble());
    // Converting a double outside the range of int64_t is undefined behaviour, so NaN, infinities
    // and magnitudes from 2^63 up are refused first.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2233720368547758e18) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

std::optional<double> ToNumber(const Engine::Value& value) {
    if (value.IsNumber()) return value.AsNumber();
    if (value.IsBool()) return value.AsBool() ? 1.0 : 0.0;
    if (!value.IsString()) return std::nullopt;
    if (const auto f = KorGmHelper::ParseFloat(value.AsString())) return *f;
    return std::nullopt;
}

std::optional<std::string> ToText(const Engine::Value& value) {
    if (value.IsNull() || value.IsList() || value.IsMap()) return std::nullopt;
    return KorGmHelper::TextForm(value);
}

}  // namespace Detail

}  // namespace KorvexGM::RemoteSettings
