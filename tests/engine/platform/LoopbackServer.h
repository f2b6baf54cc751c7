#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "tests/support/TempDir.h"

namespace PlatformTests {

// What the server received, as its HTTP parser saw it.
struct SeenRequest {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    httplib::Params params;
};

// A cpp-httplib server (plain or TLS) on an ephemeral loopback port, served on its own
// thread. Register routes with Http(), then Start().
class LoopbackServer {
public:
    LoopbackServer();
    LoopbackServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~LoopbackServer();

    httplib::Server& Http() { return *_server; }
    void Start();
    std::string Url(const std::string& path) const;

    void Record(const httplib::Request& request);
    std::vector<SeenRequest> Seen() const;

    // Handlers can hold their reply until the test releases them (at the latest when the
    // server goes away, so that stopping it never waits long).
    bool WaitForRelease(std::chrono::milliseconds limit);
    void Release();

private:
    std::unique_ptr<httplib::Server> _server;
    std::string _scheme;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _released;
    bool _isReleased = false;
    std::vector<SeenRequest> _seen;
};

// Serves exactly one request on an ephemeral loopback port and keeps its bytes as they
// arrived: header block and body.
class RawHttpServer {
public:
    RawHttpServer();
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    std::string Url() const;
    // Waits until the request was answered (or the server gave up after 5 s).
    std::string Headers();
    std::string Body();

private:
    void Serve();
    void Join();

    int _listener = -1;
    int _port = 0;
    std::thread _thread;
    std::string _headers;
    std::string _body;
};

// Answers requests on kept-alive connections ("ok"), except the one with the given number
// (counted from 1 over all connections): that one it reads whole and then drops its
// connection without a reply, closing it or resetting it. Keeps every request's body.
class DroppingHttpServer {
public:
    enum class Drop { Close, Reset };
    DroppingHttpServer(int dropRequest, Drop drop);
    ~DroppingHttpServer();
    DroppingHttpServer(const DroppingHttpServer&) = delete;
    DroppingHttpServer& operator=(const DroppingHttpServer&) = delete;

    std::string Url() const;
    std::vector<std::string> Bodies() const;

private:
    void Serve();
    void Answer(int connection);

    int _dropRequest;
    Drop _drop;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
    mutable std::mutex _mutex;
    std::vector<std::string> _bodies;
};

// Accepts connections on an ephemeral loopback port and then follows a script: after
// reading the request (or, with readRequest false, at once) it sends each chunk after its
// delay. With no chunks it keeps the connection open and silent until it goes away.
class ScriptedTcpServer {
public:
    struct Chunk {
        std::chrono::milliseconds delay;
        std::string bytes;
    };
    explicit ScriptedTcpServer(std::vector<Chunk> script, bool readRequest = true);
    ~ScriptedTcpServer();
    ScriptedTcpServer(const ScriptedTcpServer&) = delete;
    ScriptedTcpServer& operator=(const ScriptedTcpServer&) = delete;

    std::string Url(const std::string& scheme = "http") const;

private:
    void Serve();

    std::vector<Chunk> _script;
    bool _readRequest;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _thread;
};

// A test CA and certificates made with the openssl command line in a temporary folder.
struct TestCertificates {
    TestCertificates();

    TestSupport::TempDir dir;
    std::filesystem::path caFile;
    std::filesystem::path serverCert, serverKey;          // signed by the CA for 127.0.0.1
    std::filesystem::path selfSignedCert, selfSignedKey;  // for 127.0.0.1, not signed by it
    std::filesystem::path otherHostCert, otherHostKey;    // signed by the CA for another host
    bool ok = false;
};

// Polls until `done` holds or the limit passes; false on time-out.
bool PollUntil(Engine::HttpClient& client, const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace PlatformTests
