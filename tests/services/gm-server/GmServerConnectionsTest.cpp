// How the service holds up when connections or requests come faster than it serves them:
// idle connections, the connection caps, a full queue, and a stop with requests in flight.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/gm-server/GmServerProcess.h"

namespace {

using GmServerTests::Fields;
using GmServerTests::GmServerProcess;
using Clock = std::chrono::steady_clock;

Fields With(Fields fields, const Fields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// Plain TCP connections to the server that send nothing, from `source` (any 127.x.y.z is
// this machine's); closed when the set goes.
class IdleConnections {
public:
    ~IdleConnections() {
        for (const int fd : _fds)
            close(fd);
    }

    // Opens `count` connections and waits until each is established; false if one failed.
    bool Open(int port, int count, const std::vector<std::string>& sources) {
        std::vector<pollfd> pending;
        for (int i = 0; i < count; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) return false;
            _fds.push_back(fd);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, sources[i % sources.size()].c_str(), &from.sin_addr);
            if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<uint16_t>(port));
            inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 &&
                errno != EINPROGRESS)
                return false;
            pending.push_back({fd, POLLOUT, 0});
        }
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        bool refused = false;
        while (!pending.empty() && Clock::now() < deadline) {
            poll(pending.data(), pending.size(), 100);
            std::erase_if(pending, [&](const pollfd& p) {
                if (p.revents == 0) return false;
                int error = 0;
                socklen_t size = sizeof error;
                getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                refused = refused || error != 0;
                return true;
            });
        }
        return pending.empty() && !refused;
    }

    // How many the server has closed (an end of stream or a reset waits to be read).
    int ClosedByServer() const {
        std::vector<pollfd> all;
        for (const int fd : _fds)
            all.push_back({fd, POLLIN, 0});
        poll(all.data(), all.size(), 0);
        int closed = 0;
        for (const pollfd& p : all) {
            char byte = 0;
            closed += (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                              recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0
                          ? 1
                          : 0;
        }
        return closed;
    }

private:
    std::vector<int> _fds;
};

void RaiseOpenFileLimit() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

TEST(GmServerConnections, TenThousandIdleConnectionsDoNotStopAPlayerAndAreClosedInTime) {
    RaiseOpenFileLimit();
    GmServerProcess server("", {"--timeout-seconds", "6"});
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    // From ten addresses, so that no per-address cap turns them away: all are held.
    std::vector<std::string> sources;
    for (int i = 2; i < 12; ++i)
        sources.push_back("127.0.0." + std::to_string(i));
    IdleConnections idle;
    const auto opened = Clock::now();
    ASSERT_TRUE(idle.Open(server.Port(), 10'000, sources));
    EXPECT_EQ(idle.ClosedByServer(), 0);
    for (int i = 0; i < 3; ++i) {
        const auto r =
            server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "player"}}), 5);
        EXPECT_EQ(r.statusCode, 200) << r.error;
    }
    // The connections that never sent a request are closed by the server, and while they
    // were open every request above was answered in their window.
    EXPECT_LT(Clock::now() - opened, std::chrono::seconds(6));
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (idle.ClosedByServer() < 10'000 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(idle.ClosedByServer(), 10'000);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(GmServerConnections, AFloodOfBrokenHandshakesLeavesAFewLinesInTheLog) {
    GmServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    {
        // Closed by the client before any TLS: libmicrohttpd has a line for each one.
        IdleConnections broken;
        ASSERT_TRUE(broken.Open(server.Port(), 3000, {"127.0.0.2", "127.0.0.3"}));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto r =
        server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "after"}}));
    EXPECT_EQ(r.statusCode, 200) << r.error;
    EXPECT_EQ(server.Stop(), 0);
    const std::string errors = server.ErrorOutput();
    EXPECT_LT(std::count(errors.begin(), errors.end(), '\n'), 100) << errors.substr(0, 2000);
    EXPECT_NE(errors.find("libmicrohttpd messages left out"), std::string::npos)
        << errors.substr(0, 2000);
}

TEST(GmServerConnections, AConnectionBeyondTheCapOfItsAddressIsAnswered503) {
    GmServerProcess server("", {"--max-connections-per-address", "4"});
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    IdleConnections idle;
    ASSERT_TRUE(idle.Open(server.Port(), 4, {"127.0.0.1"}));
    // The server counts a connection once one of its threads has taken it from the queue.
    GmServerProcess::RawReply refused;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (refused.status != 503 && Clock::now() < deadline)
        refused = server.PostWithHeaders("/gm/initialize",
                                         With(server.CommonFields(), {{"deviceId", "d"}}));
    EXPECT_EQ(refused.status, 503) << refused.body;
    EXPECT_NE(refused.headers.find("Retry-After: 1"), std::string::npos) << refused.headers;
    // Another address has room of its own.
    const auto other = server.PostWithHeaders(
        "/gm/initialize", With(server.CommonFields(), {{"deviceId", "d"}}), {}, "127.0.0.2");
    EXPECT_EQ(other.status, 200) << other.body;
}

// Holds the database's write lock, so that the service's one worker waits on its first write.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& database) {
        sqlite3_open(database.c_str(), &_db);
        _held = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() {
        Release();
        sqlite3_close(_db);
    }
    bool Held() const { return _held; }
    void Release() {
        if (_held) sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        _held = false;
    }

private:
    sqlite3* _db = nullptr;
    bool _held = false;
};

TEST(GmServerConnections, BeyondTheQueueRequestsAreAnswered503AtOnceAndTheRestServed) {
    GmServerProcess server("", {"--workers", "1", "--queue", "2"});
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    ASSERT_EQ(
        server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "d"}})).statusCode,
        200);
    WriteLock lock(server.Database());
    ASSERT_TRUE(lock.Held());
    const Fields session = With(server.CommonFields(), {{"playerId", "1"}, {"duration", "3"}});
    std::vector<std::future<GmServerProcess::RawReply>> replies;
    for (int i = 0; i < 6; ++i)
        replies.push_back(std::async(std::launch::async, [&] {
            return server.PostWithHeaders("/gm/updateSession", session);
        }));
    // One request waits on the lock in the worker and two in the queue: the other three
    // are told at once, while the lock is still held.
    int busy = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    for (auto& reply : replies) {
        if (reply.wait_until(deadline) != std::future_status::ready) continue;
        const auto r = reply.get();
        EXPECT_EQ(r.status, 503) << r.body;
        EXPECT_NE(r.headers.find("Retry-After: 1"), std::string::npos) << r.headers;
        ++busy;
    }
    EXPECT_EQ(busy, 3);
    lock.Release();
    int served = 0;
    for (auto& reply : replies) {
        if (reply.valid()) served += reply.get().status == 200 ? 1 : 0;
    }
    EXPECT_EQ(served, 3);
    EXPECT_EQ(server.Stored("updateSession").size(), 3u);
}

TEST(GmServerConnections, SigtermAnswersTheRequestsInFlightThenRefusesNewOnes) {
    GmServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    const Fields init = With(server.CommonFields(), {{"deviceId", "d"}});
    ASSERT_EQ(server.Post("/gm/initialize", init).statusCode, 200);
    WriteLock lock(server.Database());
    ASSERT_TRUE(lock.Held());
    const Fields session = With(server.CommonFields(), {{"playerId", "1"}, {"duration", "3"}});
    auto inFlight = std::async(
        std::launch::async, [&] { return server.PostWithHeaders("/gm/updateSession", session); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int port = server.Port();
    auto stopped = std::async(std::launch::async, [&] { return server.Stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The listener is gone while the request is still waiting on the store.
    IdleConnections late;
    EXPECT_FALSE(late.Open(port, 1, {"127.0.0.1"}));
    EXPECT_EQ(inFlight.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    lock.Release();
    const auto r = inFlight.get();
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(stopped.get(), 0);
    EXPECT_EQ(server.Stored("updateSession").size(), 1u);
}

}  // namespace
