#pragma once

#include <cstdint>
#include <string>

namespace GmServer {

// A listening TCP socket on an IPv4 address, non-blocking; `reusePort` lets several
// processes listen on the same port (the kernel spreads the connections). -1, with `error`
// naming the address and the cause (the port taken, not allowed, not this machine's
// address), when it cannot be had.
int OpenListenSocket(const std::string& address, uint16_t port, bool reusePort, int backlog,
                     std::string& error);

}  // namespace GmServer
