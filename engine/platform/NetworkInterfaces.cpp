#include "engine/platform/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace Engine {

namespace {

bool IsRoutable(const sockaddr* address) {
    if (address == nullptr) return false;
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t host = ntohl(v4->sin_addr.s_addr);
        return (host >> 16) != 0xA9FE && host != 0;  // not 169.254/16
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

// Mobile-broadband interface names: ModemManager's wwan, systemd's wwp..., Qualcomm's
// rmnet, and point-to-point dial-up links.
bool IsCarrier(std::string_view name) {
    for (std::string_view prefix : {"wwan", "wwp", "rmnet", "ppp"})
        if (name.starts_with(prefix)) return true;
    return false;
}

}  // namespace

std::vector<NetworkInterface> ListNetworkInterfaces() {
    std::vector<NetworkInterface> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr) continue;
        auto it = std::find_if(result.begin(), result.end(),
                               [&](const auto& i) { return i.name == entry->ifa_name; });
        if (it == result.end()) {
            result.push_back({entry->ifa_name});
            it = result.end() - 1;
        }
        it->up |= (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        it->loopback |= (entry->ifa_flags & IFF_LOOPBACK) != 0;
        it->routableAddress |= IsRoutable(entry->ifa_addr);
    }
    freeifaddrs(list);
    return result;
}

NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    bool carrier = false;
    for (const auto& i : interfaces) {
        if (!i.up || i.loopback || !i.routableAddress) continue;
        if (!IsCarrier(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork
                   : NetworkReachability::NotReachable;
}

}  // namespace Engine
