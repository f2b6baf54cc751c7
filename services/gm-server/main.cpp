// The reference GM web service. Stops cleanly on SIGTERM or SIGINT.
//
//   gm-server --config config.json [--db gm.sqlite] [--cert server.pem --key server.key]
//             [--port 8443] [--bind 127.0.0.1] [--max-body BYTES] [--web-root DIR]
//
// With --web-root it also serves the files of DIR at "/" (the service keeps "/gm").
// With --port 0 it takes a free port. Once it serves, it prints "listening on port N" as
// its first line of standard output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "services/gm-server/GmService.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/HttpServer.h"
#include "services/gm-server/ServerConfig.h"

namespace {

int Fail(const std::string& message) {
    std::cerr << "gm-server: " << message << "\n";
    return 2;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string configPath, dbPath = "gm-server.sqlite", certPath, keyPath;
    GmServer::HttpServer::Options options;
    options.port = 8443;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return Fail("missing the value of " + arg);
        const std::string value = argv[++i];
        if (arg == "--config") {
            configPath = value;
        } else if (arg == "--db") {
            dbPath = value;
        } else if (arg == "--cert") {
            certPath = value;
        } else if (arg == "--key") {
            keyPath = value;
        } else if (arg == "--web-root") {
            options.webRoot = value;
        } else if (arg == "--bind") {
            options.bindAddress = value;
        } else if (arg == "--port" || arg == "--max-body") {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || *end != '\0' || (arg == "--port" && n > 65535))
                return Fail("not a number for " + arg + ": " + value);
            if (arg == "--port") {
                options.port = static_cast<uint16_t>(n);
            } else {
                options.maxBodyBytes = static_cast<std::size_t>(n);
            }
        } else {
            return Fail("unknown option " + arg);
        }
    }
    if (configPath.empty()) return Fail("--config is required");
    if (certPath.empty() != keyPath.empty()) return Fail("--cert and --key go together");

    std::string error;
    std::optional<GmServer::ServerConfig> config = GmServer::ServerConfig::Read(configPath, error);
    if (!config) return Fail(error);
    if (!certPath.empty()) {
        const auto cert = ReadFile(certPath);
        const auto key = ReadFile(keyPath);
        if (!cert || !key) return Fail("cannot read " + (!cert ? certPath : keyPath));
        options.certificatePem = *cert;
        options.keyPem = *key;
    } else {
        std::cerr << "gm-server: no --cert and --key: serving plain HTTP\n";
    }
    std::unique_ptr<GmServer::GmStore> store = GmServer::GmStore::Open(dbPath, error);
    if (!store) return Fail(error);

    // Every thread started from here on leaves the two signals to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    GmServer::GmService service(std::move(*config), *store);
    GmServer::HttpServer server(service, options);
    if (!server.Start(error)) return Fail(error);
    std::cout << "listening on port " << server.Port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    std::cerr << "gm-server: stopped\n";
    return 0;
}
