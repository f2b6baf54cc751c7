#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/SystemLanguage.h"

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, IPhonePlayer, Android };

// The numbers are the ones the game's connection monitor works with.
enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

const char* ToString(RuntimePlatform platform);
const char* ToString(NetworkReachability reachability);

// Facts about the running application and the requests it makes of the system. The
// overrides exist so that tests can play another platform, language or network state.
class Application {
public:
    static RuntimePlatform Platform();
    static void SetPlatformOverride(std::optional<RuntimePlatform> platform);

    // Defaults come from the build (RICOCHET_VERSION, RICOCHET_BUNDLE_ID).
    static const std::string& Version();
    static void SetVersion(std::string version);
    static const std::string& BundleIdentifier();
    static void SetBundleIdentifier(std::string identifier);

    // From LC_ALL, else LC_MESSAGES, else LANG (the first one set and not empty); in the
    // browser, from its language setting.
    static Engine::SystemLanguage SystemLanguage();
    static void SetSystemLanguageOverride(std::optional<Engine::SystemLanguage> language);

    // A claim of the system, not a tested connection: a local-area network when an
    // interface other than loopback is up with a routable address, the carrier's network
    // when only mobile-broadband interfaces are. In the browser: a local-area network while
    // it says it is online.
    static NetworkReachability InternetReachability();
    static void SetReachabilityOverride(std::optional<NetworkReachability> reachability);

    // Hands an http or https URL to the desktop's opener (xdg-open, started directly with
    // the URL as its one argument, no shell). Anything else, and URLs with blanks or
    // control characters, are refused with an error. True when the opener took it. In the
    // browser the URL opens in a new tab, which a pop-up blocker may refuse.
    static bool OpenURL(std::string_view url);
    using UrlOpener = std::function<bool(const std::string& url)>;
    // Replaces xdg-open (tests); an empty function restores it.
    static void SetUrlOpener(UrlOpener opener);

    // Asks the app loop to end; it reads IsQuitRequested() once per frame.
    static void Quit();
    static bool IsQuitRequested();
    static void ClearQuitRequest();
};

}  // namespace Engine
