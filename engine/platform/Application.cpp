#include "engine/platform/Application.h"

#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/platform/NetworkInterfaces.h"

extern char** environ;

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
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) return false;
    }
    return true;
}

bool OpenWithXdgOpen(const std::string& url) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Error("Application: cannot start xdg-open to open " + url + ": " + std::strerror(rc));
        return false;
    }
    // Reap the opener when it ends so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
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
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return LanguageFromLocale(value);
    }
    return Engine::SystemLanguage::Unknown;
}

void Application::SetSystemLanguageOverride(std::optional<Engine::SystemLanguage> language) {
    Current().language = language;
}

NetworkReachability Application::InternetReachability() {
    if (Current().reachability) return *Current().reachability;
    return ReachabilityOf(ListNetworkInterfaces());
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
    return Current().opener ? Current().opener(text) : OpenWithXdgOpen(text);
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
