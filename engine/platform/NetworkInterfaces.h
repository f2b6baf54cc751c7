#pragma once

// How Application finds the network state; separate so that the rule can be tested with
// made-up interfaces.

#include <string>
#include <vector>

#include "engine/platform/Application.h"

namespace Engine {

struct NetworkInterface {
    std::string name;
    bool up = false;  // administratively up and with a carrier
    bool loopback = false;
    bool routableAddress = false;  // an IPv4 or IPv6 address that is not link-local
};

// The interfaces of this machine, one entry per name. A browser page sees none.
std::vector<NetworkInterface> ListNetworkInterfaces();

NetworkReachability ReachabilityOf(const std::vector<NetworkInterface>& interfaces);

}  // namespace Engine
