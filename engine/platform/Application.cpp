/*
 * Keeps the application's settings, overrides and quit flag in one function-local static that the
 * static methods read and write. A getter returns the override when one is present and otherwise
 * falls back to a constant or asks HostSystem. OpenURL checks the text first, so neither a custom
 * opener nor the system's sees a URL that was refused. Quitting is only a flag here, which stays
 * set until it is cleared.
 */
#include "engine/platform/Application.h"

#include <strings.h>

#include <utility>

#include "engine/platform/HostSystem.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

struct State {
    std::optional<RuntimePlatform> platform;
    std::string version = RICOCHET_VERSION;
    std::string bundleIdentifier = RICOCHET_BUNDLE_ID;
    std::optional<Engine::SystemLanguage> language;
    std::optional<NetworkReachability> reachability;
    Application::UrlOpener opener;
    bool quitRequested = false;
};

State& Current() {
    static State state;
    return state;
}

// The length test comes first because a string_view need not end in a null: strncasecmp must not
// read past a text shorter than the prefix.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// http:// or https://, something after it, and no blank, control character or DEL.
bool IsOpenable(std::string_view url) {
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(url, "https://"))
        schemeLength = 8;
    if (schemeLength == 0 || url.size() == schemeLength) return false;
    for (const char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the blank test
        // below; as unsigned they pass, so UTF-8 text in a URL is accepted.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

}  // namespace

const char* ToString(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
        case RuntimePlatform::Android:
            return "Android";
    }
    // Reached only by a value that matches no enumerator, such as a cast from a stray number.
    return "?";
}

const char* ToString(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

RuntimePlatform Application::Platform() {
    return Current().platform.value_or(RuntimePlatform::LinuxPlayer);
}

void Application::SetPlatformOverride(std::optional<RuntimePlatform> platform) {
    Current().platform = platform;
}

// The reference points into the shared state, so a later SetVersion changes the text a caller sees
// through it. Copy the string to keep the old value.
const std::string& Application::Version() {
    return Current().version;
}

void Application::SetVersion(std::string version) {
    Current().version = std::move(version);
}

const std::string& Application::BundleIdentifier() {
    return Current().bundleIdentifier;
}

void Application::SetBundleIdentifier(std::string identifier) {
    Current().bundleIdentifier = std::move(identifier);
}

Engine::SystemLanguage Application::SystemLanguage() {
    if (Current().language) return *Current().language;
    const std::string locale = HostSystem::LocaleName();
    // An empty locale name gives Unknown without going through the locale parser.
    return locale.empty() ? Engine::SystemLanguage::Unknown : LanguageFromLocale(locale);
}

void Application::SetSystemLanguageOverride(std::optional<Engine::SystemLanguage> language) {
    Current().language = language;
}

NetworkReachability Application::InternetReachability() {
    // Tests whether an override is present, not its value: NotReachable is 0 but still counts as
    // set.
    if (Current().reachability) return *Current().reachability;
    return HostSystem::Reachability();
}

void Application::SetReachabilityOverride(std::optional<NetworkReachability> reachability) {
    Current().reachability = reachability;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenable(url)) {
        Log::Error("Application: refused to open \"" + std::string(url) +
                   "\": only http and https URLs without blanks or control characters are "
                   "opened");
        return false;
    }
    const std::string text(url);
    // The result is the opener's own, so false can mean a refusal above or a failure to open.
    return Current().opener ? Current().opener(text) : HostSystem::OpenUrl(text);
}

void Application::SetUrlOpener(UrlOpener opener) {
    Current().opener = std::move(opener);
}

void Application::Quit() {
    Current().quitRequested = true;
}

bool Application::IsQuitRequested() {
    return Current().quitRequested;
}

void Application::ClearQuitRequest() {
    Current().quitRequested = false;
}

}  // namespace Engine
