/*
 * Reduces a list of interfaces to one reachability value, telling carrier links from others by
 * name prefix. An empty list, or one without a usable interface, gives NotReachable.
 */
#include "engine/platform/NetworkInterfaces.h"

#include <string_view>

namespace Engine {

namespace {

// Mobile-broadband interface names: ModemManager's wwan, systemd's wwp..., Qualcomm's
// rmnet, and point-to-point dial-up links.
bool IsCarrier(std::string_view name) {
    for (std::string_view prefix : {"wwan", "wwp", "rmnet", "ppp"})
        if (name.starts_with(prefix)) return true;
    return false;
}

}  // namespace

NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    bool carrier = false;
    for (const auto& i : interfaces) {
        if (!i.up || i.loopback || !i.routableAddress) continue;
        // A usable non-carrier link wins wherever it stands: wwan0 followed by eth0 still gives
        // the local network.
        if (!IsCarrier(i.name)) return NetworkReachability::ReachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::ReachableViaCarrierDataNetwork
                   : NetworkReachability::NotReachable;
}

}  // namespace Engine
