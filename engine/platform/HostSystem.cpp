/*
 * Answers questions about the desktop system from the environment, the network interfaces and an
 * external opener. ListNetworkInterfaces folds the system's list of addresses into one record per
 * interface, and Reachability passes these records on for judgement. Nothing is cached, so each
 * call sees the current state.
 */
#include "engine/platform/HostSystem.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/platform/Log.h"
#include "engine/platform/NetworkInterfaces.h"

extern char** environ;

namespace Engine {

namespace {

bool IsRoutable(const sockaddr* address) {
    // getifaddrs lists an interface without an address with a null pointer.
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        // In host byte order the top 16 bits are the first two octets: 169.254.x.x gives 0xA9FE.
        const std::uint32_t host = ntohl(v4->sin_addr.s_addr);
        return (host >> 16) != 0xA9FE && host != 0;  // not 169.254/16
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    // Other families, such as the link-layer entries Linux lists, do not count as an address.
    return false;
}

}  // namespace

std::vector<NetworkInterface> ListNetworkInterfaces() {
    std::vector<NetworkInterface> result;
    ifaddrs* list = nullptr;
    // A failed query looks the same to the caller as a machine without interfaces.
    if (getifaddrs(&list) != 0) return result;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) continue;
        // An interface comes once per address, so one with an IPv4 and an IPv6 address has several
        // entries; they share a record, and the flags below are or-ed so that one routable address
        // is enough.
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const auto& i) { return i.name == entry->ifa_name; });
        if (it == result.end()) {
            result.push_back({entry->ifa_name});
            // push_back may move the elements, so the old iterator cannot be used.
            it = result.end() - 1;
        }
        it->up |= (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        it->loopback |= (entry->ifa_flags & IFF_LOOPBACK) != 0;
        it->routableAddress |= IsRoutable(entry->ifa_addr);
    }
    freeifaddrs(list);
    return result;
}

namespace HostSystem {

std::string LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (value != nullptr && value[0] != '\0') return value;
    }
    return {};
}

NetworkReachability Reachability() {
    return ReachabilityOf(ListNetworkInterfaces());
}

bool OpenUrl(const std::string& url) {
    std::string program = "xdg-open";
    // The URL is a single argument and no shell runs, so characters such as '&' reach the opener
    // unchanged.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        // posix_spawnp returns the error number itself, hence `rc` and not errno.
        Log::Error("Application: cannot start xdg-open to open " + url + ": " + std::strerror(rc));
        return false;
    }
    // Reap the opener when it ends so that it leaves no zombie behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    // True means that the opener was started; its exit status is not looked at.
    return true;
}

void PersistWrites() {}

}  // namespace HostSystem

}  // namespace Engine
