/*
 * Checks the dashboard's credentials without storing any session. A session is its expiry time
 * plus an HMAC of it, and the CSRF value is another HMAC over the session, so both are checked by
 * computing them again. The signing key is derived from the token's hash: sessions survive a
 * restart, and changing the token ends them all.
 */
#include "services/gm-server/dashboard/DashboardAuth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <charconv>

namespace GmServer {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text += Digits[bytes[i] >> 4];
        text += Digits[bytes[i] & 15];
    }
    return text;
}

// CRYPTO_memcmp takes the same time wherever the texts differ, so timing does not tell how much of
// a guess was right. It needs equal lengths, hence the size check first.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

DashboardAuth::DashboardAuth(Settings settings) : _settings(std::move(settings)) {
    if (Enabled()) _key = Sha256Hex("ricochet-dashboard-session:" + _settings.tokenSha256);
}

// Absent keys keep the defaults of Settings; a key of the wrong form fails the whole section.
std::optional<DashboardAuth::Settings> DashboardAuth::FromConfig(const Engine::Value& dashboard,
                                                                 std::string& error) {
    Settings settings;
    if (const Engine::Value* hash = dashboard.Find("tokenSha256")) {
        const bool hex =
            hash->IsString() && hash->AsString().size() == 64 &&
            hash->AsString().find_first_not_of("0123456789abcdef") == std::string::npos;
        if (!hex) {
            error = "\"dashboard\": \"tokenSha256\" must be 64 lower-case hex digits";
            return std::nullopt;
        }
        settings.tokenSha256 = hash->AsString();
    }
    if (const Engine::Value* loopback = dashboard.Find("loopbackWithoutLogin")) {
        if (!loopback->IsBool()) {
            error = "\"dashboard\": \"loopbackWithoutLogin\" must be true or false";
            return std::nullopt;
        }
        settings.loopbackWithoutLogin = loopback->AsBool();
    }
    return settings;
}

std::string DashboardAuth::Sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    return Hex(digest, size);
}

std::string DashboardAuth::Sign(std::string_view text) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), _key.data(), static_cast<int>(_key.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &size);
    return Hex(digest, size);
}

bool DashboardAuth::IsToken(std::string_view token) const {
    return Enabled() && !token.empty() && SameText(Sha256Hex(token), _settings.tokenSha256);
}

// With a time of 1000 and sessionSeconds of 3600, the session is "4600." followed by 64 hex
// digits.
std::string DashboardAuth::NewSession(int64_t nowSeconds) const {
    const std::string expiry = std::to_string(nowSeconds + _settings.sessionSeconds);
    return expiry + "." + Sign("session:" + expiry);
}

bool DashboardAuth::IsSession(std::string_view session, int64_t nowSeconds) const {
    const std::size_t dot = session.find('.');
    if (!Enabled() || dot == std::string_view::npos) return false;
    const std::string_view expiry = session.substr(0, dot);
    int64_t until = 0;
    const auto [end, error] = std::from_chars(expiry.data(), expiry.data() + expiry.size(), until);
    // The expiry must be a number to its last character, and a session is still good in the very
    // second it names.
    if (error != std::errc() || end != expiry.data() + expiry.size() || until < nowSeconds)
        return false;
    return SameText(session.substr(dot + 1), Sign("session:" + std::string(expiry)));
}

std::string DashboardAuth::CsrfOf(std::string_view session) const {
    // The "csrf:" prefix, unlike "session:", keeps a signature made for one use from passing as
    // the other.
    return Sign("csrf:" + std::string(session));
}

bool DashboardAuth::IsCsrf(std::string_view session, std::string_view csrf) const {
    return Enabled() && !csrf.empty() && SameText(csrf, CsrfOf(session));
}

// Returns a view into `header`, which must outlive it. For "a=1; b=2" and "b" it gives "2"; the
// first match wins.
std::optional<std::string_view> CookieValue(std::string_view header, std::string_view name) {
    while (!header.empty()) {
        const std::size_t end = header.find(';');
        std::string_view pair = header.substr(0, end);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        // The "=" must follow the name directly, so a longer name that begins the same way does
        // not match.
        if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=')
            return pair.substr(name.size() + 1);
        if (end == std::string_view::npos) break;
        header.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace GmServer
