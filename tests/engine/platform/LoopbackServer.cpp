#include "tests/engine/platform/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <utility>

namespace PlatformTests {

namespace fs = std::filesystem;

LoopbackServer::LoopbackServer() : _server(std::make_unique<httplib::Server>()), _scheme("http") {}

LoopbackServer::LoopbackServer(const fs::path& certificate, const fs::path& key)
    : _server(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())),
      _scheme("https") {}

// The order matters: Release() lets handlers blocked in WaitForRelease() return, stop() makes
// listen_after_bind() return, and only then can join() finish. Without a call to Start() there is
// no thread, hence the joinable() test.
LoopbackServer::~LoopbackServer() {
    Release();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

namespace {

// A socket listening on a free loopback port, with its port; -1 when that fails.
int ListenOnLoopback(int backlog, int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // sin_port stays 0, which lets the kernel pick a free port; getsockname() below reads back its
    // choice. `port` is written only on success.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// cpp-httplib listens with a backlog of 5, so a burst of connections beyond that waits for
// the SYN to be sent again (a second). Listening again on the bound socket deepens the queue.
void DeepenBacklog(int port) {
    // bind_to_any_port() gives back a port but no descriptor, so the descriptor is found by trying
    // the numbers in turn.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        int listening = 0;
        socklen_t size = sizeof listening;
        // Numbers that are closed or not sockets fail getsockname() and are passed over.
        // SO_ACCEPTCONN tells the listener from a connected socket, which can have the same local
        // port.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            address.sin_family != AF_INET || ntohs(address.sin_port) != port ||
            getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        listen(fd, 128);
        return;
    }
}

}  // namespace

// Binds on the calling thread and serves on a new one, so _port is set before Url() can be asked
// for it. The one-second keep-alive limit stops an idle client connection from occupying a worker
// for long, which would also delay the destructor.
void LoopbackServer::Start() {
    _server->set_keep_alive_timeout(1);
    _port = _server->bind_to_any_port("127.0.0.1");
    DeepenBacklog(_port);
    // The socket listens from here on; connections wait in its queue until served.
    _thread = std::thread([this] { _server->listen_after_bind(); });
}

std::string LoopbackServer::Url(const std::string& path) const {
    return _scheme + "://127.0.0.1:" + std::to_string(_port) + path;
}

// Meant to be called from route handlers, which httplib runs on worker threads, hence the lock.
// The fields are copied because the request does not outlive its handler.
void LoopbackServer::Record(const httplib::Request& request) {
    std::lock_guard lock(_mutex);
    _seen.push_back({request.method, request.path, request.body, request.headers, request.params});
}

// Returns a copy, so the test can look through it while handlers go on recording.
std::vector<SeenRequest> LoopbackServer::Seen() const {
    std::lock_guard lock(_mutex);
    return _seen;
}

// The predicate covers a Release() that came before the wait as well as spurious wake-ups.
// _isReleased is not set back, so after one release later calls return true at once; false means
// the limit passed first.
bool LoopbackServer::WaitForRelease(std::chrono::milliseconds limit) {
    std::unique_lock lock(_mutex);
    return _released.wait_for(lock, limit, [this] { return _isReleased; });
}

void LoopbackServer::Release() {
    {
        std::lock_guard lock(_mutex);
        _isReleased = true;
    }
    _released.notify_all();
}

RawHttpServer::RawHttpServer() {
    _listener = ListenOnLoopback(1, _port);
    if (_listener < 0) return;
    _thread = std::thread([this] { Serve(); });
}

// The thread uses _listener in poll() and accept(), so it has to end before the descriptor is
// closed. If no client connects, that takes up to the 5 seconds of the poll in Serve().
RawHttpServer::~RawHttpServer() {
    Join();
    if (_listener >= 0) close(_listener);
}

std::string RawHttpServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/raw";
}

// Joining first is what makes _headers readable without a lock: the thread has finished writing
// it. Both strings stay empty when no whole request arrived.
std::string RawHttpServer::Headers() {
    Join();
    return _headers;
}

std::string RawHttpServer::Body() {
    Join();
    return _body;
}

void RawHttpServer::Join() {
    if (_thread.joinable()) _thread.join();
}

namespace {

// Reads one request (header block and a body of its Content-Length) from a connection whose
// receive time-out is set, keeping bytes past it in `pending`; nothing when the peer closes
// or stays silent first.
std::optional<std::pair<std::string, std::string>> ReadRequest(int connection,
                                                               std::string& pending) {
    // These start afresh on each call, while `pending` belongs to the caller. After a receive
    // time-out a second call therefore finds the partial request again and goes on from there.
    std::size_t headerEnd = std::string::npos;
    std::size_t bodyLength = 0;
    char buffer[65536];
    for (;;) {
        if (headerEnd == std::string::npos &&
            (headerEnd = pending.find("\r\n\r\n")) != std::string::npos) {
            // headerEnd now points just past the blank line. For "POST /
            // HTTP/1.1\r\nContent-Length: 2\r\n\r\nok" the search gives 34, so headerEnd is 38 and
            // the request is complete at 40 bytes.
            headerEnd += 4;
            for (std::size_t at = 0; at < headerEnd;) {
                const std::size_t eol = pending.find("\r\n", at);
                constexpr std::string_view name = "content-length:";
                // The comparison ignores case, as header names do. The substring may run past the
                // end of the line, but stoul() skips the leading space and stops at the first
                // character that is no digit. Without this header the body length stays 0.
                if (strncasecmp(pending.c_str() + at, name.data(), name.size()) == 0)
                    bodyLength = std::stoul(pending.substr(at + name.size(), eol - at));
                at = eol + 2;
            }
        }
        if (headerEnd != std::string::npos && pending.size() >= headerEnd + bodyLength) break;
        const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    std::pair<std::string, std::string> request{pending.substr(0, headerEnd),
                                                pending.substr(headerEnd, bodyLength)};
    // Bytes after the body belong to the next request on a kept-alive connection and stay in
    // `pending`.
    pending.erase(0, headerEnd + bodyLength);
    return request;
}

void SetReceiveTimeout(int connection, int seconds) {
    const timeval limit{seconds, 0};
    setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

}  // namespace

void RawHttpServer::Serve() {
    pollfd waiting{_listener, POLLIN, 0};
    if (poll(&waiting, 1, 5000) != 1) return;
    const int connection = accept(_listener, nullptr, nullptr);
    if (connection < 0) return;
    SetReceiveTimeout(connection, 5);
    std::string pending;
    // The reply below goes out even if this fails, so a client that sent an incomplete request
    // still gets its 200.
    if (auto request = ReadRequest(connection, pending)) {
        _headers = std::move(request->first);
        _body = std::move(request->second);
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end
    // the whole test program.
    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(connection);
}

DroppingHttpServer::DroppingHttpServer(int dropRequest, Drop drop)
    : _dropRequest(dropRequest), _drop(drop) {
    _listener = ListenOnLoopback(4, _port);
    if (_listener < 0) return;
    _thread = std::thread([this] { Serve(); });
}

// The accept loop sees the flag within about 20 ms and a silent connection within its one-second
// receive slice. Joining _thread is enough, since Serve() joins the connection threads before it
// returns.
DroppingHttpServer::~DroppingHttpServer() {
    _stopping = true;
    if (_thread.joinable()) _thread.join();
    if (_listener >= 0) close(_listener);
}

std::string DroppingHttpServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/dropping";
}

std::vector<std::string> DroppingHttpServer::Bodies() const {
    std::lock_guard lock(_mutex);
    return _bodies;
}

void DroppingHttpServer::Serve() {
    std::vector<std::thread> connections;
    while (!_stopping) {
        pollfd waiting{_listener, POLLIN, 0};
        if (poll(&waiting, 1, 20) != 1) continue;
        const int connection = accept(_listener, nullptr, nullptr);
        if (connection >= 0) connections.emplace_back([this, connection] { Answer(connection); });
    }
    for (std::thread& connection : connections)
        connection.join();
}

void DroppingHttpServer::Answer(int connection) {
    // Short receive slices, so that the destructor never waits long for a silent client.
    SetReceiveTimeout(connection, 1);
    std::string pending;
    while (!_stopping) {
        // recv() returns 0 without touching errno when the peer closes. Cleared beforehand, errno
        // is EAGAIN only after a real time-out, which is retried; a close or another error ends
        // the connection.
        errno = 0;
        const auto request = ReadRequest(connection, pending);
        if (!request) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            break;
        }
        std::size_t seen = 0;
        {
            // Storing the body and taking its number under one lock gives each request its own
            // number, even when several connections deliver at once.
            std::lock_guard lock(_mutex);
            _bodies.push_back(request->second);
            seen = _bodies.size();
        }
        if (static_cast<int>(seen) == _dropRequest) {
            if (_drop == Drop::Reset) {
                // Lingering for zero seconds makes close() send a reset instead of the normal end
                // of stream.
                const linger abort{1, 0};
                setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            break;
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
    close(connection);
}

ScriptedTcpServer::ScriptedTcpServer(std::vector<Chunk> script, bool readRequest)
    : _script(std::move(script)), _readRequest(readRequest) {
    _listener = ListenOnLoopback(4, _port);
    if (_listener < 0) return;
    _thread = std::thread([this] { Serve(); });
}

ScriptedTcpServer::~ScriptedTcpServer() {
    _stopping = true;
    if (_thread.joinable()) _thread.join();
    if (_listener >= 0) close(_listener);
}

std::string ScriptedTcpServer::Url(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(_port) + "/scripted";
}

void ScriptedTcpServer::Serve() {
    // Waits in slices so that the destructor never waits long.
    const auto waitFor = [this](int fd, std::chrono::milliseconds limit) {
        // With a descriptor this returns true once it is readable and false at the deadline; with
        // -1 it is a plain pause that returns true when the time is up. Stopping gives false in
        // both cases. A 50 ms pause runs as slices of about 20, 20 and 10 ms.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!_stopping) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (fd < 0 && left.count() <= 0) return true;
            pollfd p{fd, POLLIN, 0};
            const int slice = static_cast<int>(std::clamp<long>(left.count(), 0, 20));
            if (poll(fd < 0 ? nullptr : &p, fd < 0 ? 0 : 1, slice) > 0) return true;
            if (fd >= 0 && left.count() <= 0) return false;
        }
        return false;
    };
    if (!waitFor(_listener, std::chrono::seconds(10))) return;
    const int connection = accept(_listener, nullptr, nullptr);
    if (connection < 0) return;
    if (_readRequest) {
        std::string received;
        char buffer[4096];
        // Reads up to the end of the headers only. A client that sends nothing for 5 seconds, or
        // closes, does not stop the script from running.
        while (received.find("\r\n\r\n") == std::string::npos &&
               waitFor(connection, std::chrono::seconds(5))) {
            const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    for (const Chunk& chunk : _script) {
        // Each delay counts from the end of the previous send, not from the start of the script.
        // The flag is tested afterwards because a pause cut short by stopping must not be followed
        // by its chunk.
        waitFor(-1, chunk.delay);
        if (_stopping) break;
        send(connection, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL);
    }
    // Keeps the connection open after the last chunk, so the client sees silence and not an end of
    // stream.
    while (!_stopping)
        waitFor(-1, std::chrono::milliseconds(20));
    close(connection);
}

namespace {

bool Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TestCertificates::TestCertificates() {
    const fs::path d = dir.path();
    caFile = d / "ca.pem";
    serverCert = d / "server.pem";
    serverKey = d / "server.key";
    selfSignedCert = d / "self.pem";
    selfSignedKey = d / "self.key";
    otherHostCert = d / "other.pem";
    otherHostKey = d / "other.key";
    // Shared start of the three key-making commands. -nodes leaves the key without a passphrase,
    // so openssl does not stop to ask for one.
    const std::string newKey =
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 ";
    const auto signedByCa = [&](const fs::path& cert, const fs::path& key, const char* altName,
                                const char* name) {
        const fs::path csr = d / (std::string(name) + ".csr");
        const fs::path ext = d / (std::string(name) + ".ext");
        // The names go through an extension file given to the signing command, because `openssl
        // x509 -req` does not by itself copy extensions from the request.
        std::ofstream(ext) << "subjectAltName=" << altName << "\n";
        return Run(newKey + "-keyout " + key.string() + " -out " + csr.string() +
                   " -subj /CN=" + name) &&
               Run("openssl x509 -req -days 2 -in " + csr.string() + " -CA " + caFile.string() +
                   " -CAkey " + (d / "ca.key").string() + " -CAcreateserial -extfile " +
                   ext.string() + " -out " + cert.string());
    };
    // The CA comes first because signedByCa() needs its key and certificate. The chain stops at
    // the first failing command and leaves `ok` false. The "other" certificate has a good issuer
    // but the wrong host; the self-signed one has the right host but no trusted issuer.
    ok = Run(newKey + "-x509 -keyout " + (d / "ca.key").string() + " -out " + caFile.string() +
             " -subj '/CN=Test CA' -addext basicConstraints=critical,CA:TRUE"
             " -addext keyUsage=critical,keyCertSign,cRLSign") &&
         signedByCa(serverCert, serverKey, "IP:127.0.0.1,DNS:localhost", "server") &&
         signedByCa(otherHostCert, otherHostKey, "DNS:elsewhere.test", "other") &&
         Run(newKey + "-x509 -keyout " + selfSignedKey.string() + " -out " +
             selfSignedCert.string() +
             " -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:localhost");
}

// Tests `done` before the deadline on each round, so a condition met by the last poll still
// counts, and one that already holds returns true without polling.
bool PollUntil(Engine::HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace PlatformTests
