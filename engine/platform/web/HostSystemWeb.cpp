// The browser's answers to what Application and Preferences ask of the system. Under node
// (the test programs) there is no window or navigator: no language, reachable, no tab.
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/platform/HostSystem.h"
#include "engine/platform/Log.h"
#include "engine/platform/NetworkInterfaces.h"

// clang-format off
EM_JS(char*, ricochet_browser_language, (), {
    var tag = typeof navigator !== "undefined" && navigator.language ? navigator.language : "";
    return allocateUTF8(tag);
});

EM_JS(int, ricochet_browser_online, (), {
    return typeof navigator === "undefined" || navigator.onLine !== false ? 1 : 0;
});

// A new tab that cannot reach back into the game's page. 0 without a window, or when a
// pop-up blocker refused the tab.
EM_JS(int, ricochet_browser_open, (const char* url), {
    if (typeof window === "undefined") return 0;
    var tab = window.open(UTF8ToString(url), "_blank");
    if (!tab) return 0;
    tab.opener = null;
    return 1;
});

// Copies the in-memory user data folder to IndexedDB where the page mounted it (its
// script defines the function); one copy at a time, another after it if writes came since.
EM_JS(void, ricochet_browser_persist, (), {
    if (typeof Module["ricochetPersistUserData"] === "function") Module["ricochetPersistUserData"]();
});
// clang-format on

namespace Engine {

std::vector<NetworkInterface> ListNetworkInterfaces() {
    return {};
}

namespace HostSystem {

std::string LocaleName() {
    char* tag = ricochet_browser_language();
    std::string result = tag != nullptr ? tag : "";
    std::free(tag);
    return result;
}

NetworkReachability Reachability() {
    return ricochet_browser_online() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                     : NetworkReachability::NotReachable;
}

bool OpenUrl(const std::string& url) {
    if (ricochet_browser_open(url.c_str())) return true;
    Log::Error("Application: the browser did not open a tab for " + url +
               " (no window, or a pop-up blocker refused it)");
    return false;
}

void PersistWrites() {
    ricochet_browser_persist();
}

}  // namespace HostSystem

}  // namespace Engine
