#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace GmServer {

// Counts the open connections, in all and per peer address, so that a connection beyond
// either cap can be told apart and answered "busy" instead of crowding out the others.
class ConnectionLimits {
public:
    ConnectionLimits(std::size_t total, std::size_t perAddress)
        : _totalLimit(total), _perAddressLimit(perAddress) {}

    // Counts a new connection from `address`; false when it is beyond a cap (it still
    // counts until Close).
    bool Open(const std::string& address);
    void Close(const std::string& address);
    std::size_t Total() const;

private:
    const std::size_t _totalLimit, _perAddressLimit;
    mutable std::mutex _mutex;
    std::size_t _total = 0;
    std::map<std::string, std::size_t, std::less<>> _byAddress;
};

}  // namespace GmServer
