#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

namespace GmServer {

// Who may use the dashboard: the studio, holding the token whose SHA-256 the service's config
// names ("dashboard": {"tokenSha256": "<64 hex digits>"}); the token itself is never stored by
// the service. A login turns the token into a session cookie that any process of the service
// can check (an expiry signed with a key derived from the configured hash), and each session
// has a CSRF value that every edit must carry in a header.
class DashboardAuth {
public:
    struct Settings {
        std::string tokenSha256;            // lower-case hex; empty: the dashboard is off
        bool loopbackWithoutLogin = false;  // peers on this machine need no login
        int64_t sessionSeconds = 12 * 3600;
    };

    explicit DashboardAuth(Settings settings);
    // The settings of the config's "dashboard" object; nothing, with `error`, when malformed.
    static std::optional<Settings> FromConfig(const Engine::Value& dashboard, std::string& error);

    bool Enabled() const { return !_settings.tokenSha256.empty(); }
    bool LoopbackWithoutLogin() const { return _settings.loopbackWithoutLogin; }
    int64_t SessionSeconds() const { return _settings.sessionSeconds; }

    // The token in constant time against the configured hash.
    bool IsToken(std::string_view token) const;
    // A session cookie's value ("<expiry seconds>.<signature>") valid until now + the session.
    std::string NewSession(int64_t nowSeconds) const;
    bool IsSession(std::string_view session, int64_t nowSeconds) const;
    // The CSRF value of a session (of the loopback peer's "session" when it needs no login).
    std::string CsrfOf(std::string_view session) const;
    bool IsCsrf(std::string_view session, std::string_view csrf) const;

    static std::string Sha256Hex(std::string_view text);

private:
    std::string Sign(std::string_view text) const;

    Settings _settings;
    std::string _key;  // the signing key, derived from the token's hash
};

// The value of one cookie in a Cookie header, if it is there.
std::optional<std::string_view> CookieValue(std::string_view header, std::string_view name);

}  // namespace GmServer
