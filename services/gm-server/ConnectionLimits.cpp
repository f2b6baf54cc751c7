/*
 * Keeps a total and a per-address count under one mutex. Each Open needs exactly one Close, even
 * when it returned false, because a refused connection is counted as well.
 */
#include "services/gm-server/ConnectionLimits.h"

namespace GmServer {

bool ConnectionLimits::Open(const std::string& address) {
    std::lock_guard lock(_mutex);
    const std::size_t fromAddress = ++_byAddress[address];
    // Both counts include the new connection: with a limit of 2, the third gets false. ++_total
    // comes first so that && cannot skip it.
    return ++_total <= _totalLimit && fromAddress <= _perAddressLimit;
}

void ConnectionLimits::Close(const std::string& address) {
    std::lock_guard lock(_mutex);
    const auto it = _byAddress.find(address);
    // An address with no open connection changes nothing, which keeps _total from wrapping below
    // zero.
    if (it == _byAddress.end()) return;
    --_total;
    // Entries at zero are removed, so the map does not grow with every address ever seen.
    if (--it->second == 0) _byAddress.erase(it);
}

std::size_t ConnectionLimits::Total() const {
    std::lock_guard lock(_mutex);
    return _total;
}

}  // namespace GmServer
