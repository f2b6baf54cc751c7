/*
 * Makes a non-blocking IPv4 listening socket in one call and hands its descriptor to the caller,
 * who closes it. The address is parsed before a socket is made, so a malformed one leaves nothing
 * to clean up. Once the descriptor exists, a later failure closes it before -1 is returned.
 */
#include "services/gm-server/ListenSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace GmServer {

namespace {

std::string Cause(int code) {
    const std::string text = std::strerror(code);
    switch (code) {
        case EADDRINUSE:
            return "the port is taken by another program (" + text + ")";
        case EACCES:
            return "this user may not take the port (" + text + ")";
        case EADDRNOTAVAIL:
            return "the address is not one of this machine's (" + text + ")";
        default:
            return text;
    }
}

}  // namespace

int OpenListenSocket(const std::string& address, uint16_t port, bool reusePort, int backlog,
                     std::string& error) {
    const std::string where = "cannot listen on " + address + ":" + std::to_string(port) + ": ";
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &in.sin_addr) != 1) {
        error = "not an IPv4 address to listen on: " + address;
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = where + Cause(errno);
        return -1;
    }
    const int on = 1;
    // Both options count only when set before bind. SO_REUSEADDR lets a restarted service bind
    // while old connections linger in TIME_WAIT, and its result is not looked at; SO_REUSEPORT
    // ends the call when it fails.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (reusePort && setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0) {
        error = where + "SO_REUSEPORT: " + Cause(errno);
        close(fd);
        return -1;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 ||
        listen(fd, backlog) != 0) {
        // The message is built before close, which may overwrite errno.
        error = where + Cause(errno);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace GmServer
