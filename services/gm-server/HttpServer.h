#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/gm-server/AccessLog.h"
#include "services/gm-server/ConnectionLimits.h"
#include "services/gm-server/GmService.h"
#include "services/gm-server/LogLimit.h"
#include "services/gm-server/StaticFiles.h"
#include "services/gm-server/WorkerPool.h"
#include "services/gm-server/dashboard/DashboardApi.h"

struct MHD_Daemon;

namespace GmServer {

// The service over HTTP (HTTPS when given a certificate and key, PEM text), on libmicrohttpd.
// A few event-loop threads (epoll) hold the connections, do TLS and read requests; the
// service's work (the store) runs on a pool of workers fed by a bounded queue, so a slow
// store never stalls a connection's handshake and a full queue is answered 503 with
// Retry-After at once. Connections are capped in all and per peer address (503 beyond a cap,
// closed unanswered well beyond it); one that moves no byte for `timeoutSeconds` (in a
// handshake, a request, or kept alive between requests) is closed.
// Request bodies are read whole up to `maxBodyBytes`; a longer one is answered with 413.
// With a web root, the files of that folder are served at "/" (GET and HEAD) beside the
// service, which keeps "/gm", "/admin/" and "/healthz", so a page and its GM calls share one
// origin. "/healthz" answers 200 while `health` does (the store answers), else 503.
// With a dashboard, "/dashboard/api/" is its JSON API and "/dashboard/" its page's files.
class HttpServer {
public:
    struct Options {
        std::string bindAddress = "127.0.0.1";
        uint16_t port = 0;  // 0: any free port
        std::string certificatePem, keyPem;
        std::size_t maxBodyBytes = std::size_t{4} << 20;
        std::string webRoot;  // empty: no static files
        int eventThreads = 4;
        int workers = 8;
        std::size_t queueLimit = 1024;
        std::size_t maxConnections = 16000;  // lowered to what the open-file limit allows
        std::size_t maxConnectionsPerAddress = 2000;
        // One time-out for every state: libmicrohttpd finds the next expiry in constant time
        // only while every connection has the daemon's, so none gets one of its own.
        unsigned timeoutSeconds = 5;
        bool reusePort = false;  // SO_REUSEPORT: several processes share the port
        std::function<bool(std::string& error)> health;  // none: always healthy
        AccessLog* accessLog = nullptr;                  // none: no access log
        DashboardApi* dashboard = nullptr;               // none: no /dashboard
        std::string dashboardRoot;                       // the dashboard page's folder
    };

    HttpServer(GmService& service, Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False, with `error` naming the address and the cause, when the port cannot be taken,
    // TLS cannot start with the certificate and key, or the web root is not a folder.
    bool Start(std::string& error);
    // Stops taking connections, answers the requests in flight (for up to `drain`; injected
    // delays end at once), then closes every connection.
    void Stop(std::chrono::milliseconds drain = std::chrono::seconds(10));
    uint16_t Port() const { return _port; }

private:
    struct Callbacks;

    GmService& _service;
    Options _options;
    std::optional<StaticFiles> _files;
    std::optional<StaticFiles> _dashboardFiles;
    std::unique_ptr<WorkerPool> _pool;
    std::unique_ptr<ConnectionLimits> _limits;
    MHD_Daemon* _daemon = nullptr;
    uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
    std::atomic<int> _inFlight{0};  // requests begun and not yet completed
    LogLimit _logLimit{10};         // libmicrohttpd's lines, a second
};

}  // namespace GmServer
