#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "services/gm-server/GmService.h"
#include "services/gm-server/StaticFiles.h"

struct MHD_Daemon;

namespace GmServer {

// The service over HTTP (HTTPS when given a certificate and key, PEM text), on libmicrohttpd
// with a thread per connection, so that a delayed answer holds up only its own connection.
// Request bodies are read whole up to `maxBodyBytes`; a longer one is answered with 413.
// With a web root, the files of that folder are served at "/" (GET and HEAD) beside the
// service, which keeps "/gm" and "/admin/", so a page and its GM calls share one origin.
class HttpServer {
public:
    struct Options {
        std::string bindAddress = "127.0.0.1";
        uint16_t port = 0;  // 0: any free port
        std::string certificatePem, keyPem;
        std::size_t maxBodyBytes = std::size_t{4} << 20;
        std::string webRoot;  // empty: no static files
    };

    HttpServer(GmService& service, Options options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // False, with `error` set, when the port cannot be taken, TLS cannot start or the web
    // root is not a folder.
    bool Start(std::string& error);
    void Stop();
    uint16_t Port() const { return _port; }

    GmService& service() { return _service; }
    const Options& options() const { return _options; }
    bool IsStopping() const { return _stopping; }
    const StaticFiles* files() const { return _files ? &*_files : nullptr; }

private:
    GmService& _service;
    Options _options;
    std::optional<StaticFiles> _files;
    MHD_Daemon* _daemon = nullptr;
    uint16_t _port = 0;
    std::atomic<bool> _stopping{false};
};

}  // namespace GmServer
