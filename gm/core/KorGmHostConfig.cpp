/*
 * Turns a JSON config file into host settings or an error text, and decides which service URLs are
 * acceptable. ReadFile parses the text, copies the members it knows and hands a non-empty URL to
 * IsAllowedUrl. That check and IsLoopback both take the host from HostOf, so they judge the same
 * part of the URL. No state is kept between calls.
 */
#include "gm/core/KorGmHostConfig.h"

#include <arpa/inet.h>

#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/core/StrictJson.h"

namespace KorvexGM {

namespace {

// The host part of an http(s) URL, without port or brackets; empty for other URLs.
std::string_view HostOf(std::string_view url) {
    for (std::string_view scheme : {"https://", "http://"}) {
        if (!url.starts_with(scheme)) continue;
        std::string_view rest = url.substr(scheme.size());
        rest = rest.substr(0, rest.find_first_of("/?#"));
        if (const auto at = rest.rfind('@'); at != std::string_view::npos)
            rest = rest.substr(at + 1);
        // An IPv6 address contains colons, so it has to be taken out of its brackets before the
        // port is cut: "[::1]:8080" gives "::1". A missing closing bracket gives an empty host.
        if (rest.starts_with('[')) {
            const auto close = rest.find(']');
            return close == std::string_view::npos ? std::string_view() : rest.substr(1, close - 1);
        }
        return rest.substr(0, rest.find(':'));
    }
    return {};
}

}  // namespace

std::optional<KorGmHostConfig> KorGmHostConfig::ReadFile(const std::filesystem::path& file,
                                                         std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "GM config file " + file.string() + " cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string parseError;
    const std::optional<Engine::Value> value =
        Engine::StrictJson::Read(text.str(), file.string(), parseError);
    // The search for ": " begins past the file name, so a name containing those characters does
    // not cut the place short.
    if (!value) {
        // The reader's reason quotes the text it stopped in, which may be the key: only the
        // place ("file:line:column") is kept.
        error = "GM config file " +
                parseError.substr(0, parseError.find(": ", file.string().size())) +
                " is not valid JSON";
        return std::nullopt;
    }
    if (!value->IsMap()) {
        error = "GM config file " + file.string() + " is not a JSON object";
        return std::nullopt;
    }
    KorGmHostConfig config;
    // Returns false only for a member that is present but not a text; an absent one succeeds and
    // leaves the field as it was.
    const auto member = [&](const char* name, std::string& out) {
        const Engine::Value* v = value->Find(name);
        if (v == nullptr) return true;
        if (!v->IsString()) return false;
        out = v->AsString();
        return true;
    };
    bool ok = member("url", config.url) && member("secretKey", config.secretKey) &&
              member("caFile", config.caFile);
    if (const Engine::Value* id = value->Find("gameId")) {
        // The range is checked before the cast, so 4294967338 is refused instead of wrapping to
        // 42. An explicit 0 is refused too, while an absent id stays 0.
        ok = ok && id->IsInt() && id->AsInt() > 0 && id->AsInt() <= INT32_MAX;
        if (ok) config.gameId = static_cast<int32_t>(id->AsInt());
    }
    if (!ok) {
        error = "GM config file " + file.string() +
                ": url, secretKey and caFile must be texts and gameId a positive integer";
        return std::nullopt;
    }
    // Refused as the command line's --gm-url is, rather than dropped later without a word.
    if (std::string reason; !config.url.empty() && !IsAllowedUrl(config.url, reason)) {
        error = "GM config file " + file.string() + ": url " + config.url + ": " + reason;
        return std::nullopt;
    }
    // An empty url arrives here unchecked, so a returned value does not prove that the settings
    // are complete.
    return config;
}

bool KorGmHostConfig::IsAllowedUrl(std::string_view url, std::string& error) {
    // This comes first because a non-empty host also proves that the scheme is http or https,
    // which the next test relies on.
    if (HostOf(url).empty()) {
        error = "the GM base URL must be an http or https URL with a host";
        return false;
    }
    if (url.starts_with("http://") && !IsLoopback(url)) {
        error = "the GM base URL must use https (plain http only on this machine)";
        return false;
    }
    if (url.ends_with('/')) {
        error = "the GM base URL must not end with a slash";
        return false;
    }
    return true;
}

bool KorGmHostConfig::IsLoopback(std::string_view url) {
    const std::string_view host = HostOf(url);
    if (host == "localhost" || host == "::1") return true;
    // An address in 127.0.0.0/8, written as one ("127.evil.example" is a name).
    in_addr address{};
    // inet_pton accepts only four decimal parts, so "127.1" does not count as loopback. It needs
    // terminated text, which a string_view does not promise, hence the copy.
    return host.starts_with("127.") && inet_pton(AF_INET, std::string(host).c_str(), &address) == 1;
}

}  // namespace KorvexGM
