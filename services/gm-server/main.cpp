// The reference GM web service. On SIGTERM or SIGINT it stops taking connections, answers
// the requests in flight and ends.
//
//   gm-server --config config.json [--db gm.sqlite | --db postgresql://...]
//             [--db-connections 8] [--cert server.pem --key server.key]
//             [--port 8443] [--bind 127.0.0.1] [--max-body BYTES] [--web-root DIR]
//             [--reuse-port] [--access-log FILE|-] [--threads N] [--workers N] [--queue N]
//             [--max-connections N] [--max-connections-per-address N]
//             [--timeout-seconds N]
//             [--dashboard DIR] [--simulated-clock]
//
// The store: --db, else the config's "database", else gm-server.sqlite.
// With --web-root it also serves the files of DIR at "/" (the service keeps "/gm").
// With --port 0 it takes a free port. Once it serves, it prints "listening on port N" as
// its first line of standard output. --reuse-port lets several processes share the port.
// --access-log writes a line per request to FILE (appended) or standard output.
// --dashboard serves the studio's dashboard (its page's files in DIR) at /dashboard, for the
// holder of the token whose hash the config's "dashboard" names. --simulated-clock lets
// /admin/clock move the store's clock, for a simulation that plays days in minutes.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "services/gm-server/AccessLog.h"
#include "services/gm-server/GmService.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/HttpServer.h"
#include "services/gm-server/ServerConfig.h"
#include "services/gm-server/dashboard/Dashboard.h"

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

// As many connections as the system lets this process hold.
void RaiseOpenFileLimit() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == files.rlim_max) return;
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}

// The numeric options and where each goes.
struct NumberOption {
    const char* name;
    unsigned long long min, max;
    std::function<void(unsigned long long)> set;
};

}  // namespace

int main(int argc, char** argv) {
    std::string configPath, dbPath, certPath, keyPath, accessLogPath, dashboardRoot;
    bool simulatedClock = false;
    int connections = GmServer::GmStore::DefaultConnections;
    GmServer::HttpServer::Options options;
    options.port = 8443;
    const auto count = [](auto& field) {
        return [&field](unsigned long long n) {
            field = static_cast<std::decay_t<decltype(field)>>(n);
        };
    };
    const NumberOption numbers[] = {
        {"--port", 0, 65535, count(options.port)},
        {"--max-body", 0, SIZE_MAX, count(options.maxBodyBytes)},
        {"--threads", 1, 1024, count(options.eventThreads)},
        {"--workers", 1, 1024, count(options.workers)},
        {"--queue", 1, 1'000'000, count(options.queueLimit)},
        {"--max-connections", 1, 1'000'000, count(options.maxConnections)},
        {"--max-connections-per-address", 1, 1'000'000, count(options.maxConnectionsPerAddress)},
        {"--timeout-seconds", 1, 3600, count(options.timeoutSeconds)},
        {"--db-connections", 1, 1000, count(connections)},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--reuse-port" || arg == "--simulated-clock") {
            (arg == "--reuse-port" ? options.reusePort : simulatedClock) = true;
            continue;
        }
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
        } else if (arg == "--access-log") {
            accessLogPath = value;
        } else if (arg == "--dashboard") {
            dashboardRoot = value;
        } else if (const auto* number =
                       std::find_if(std::begin(numbers), std::end(numbers),
                                    [&](const NumberOption& o) { return arg == o.name; });
                   number != std::end(numbers)) {
            char* end = nullptr;
            const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
            if (value.empty() || value[0] == '-' || *end != '\0' || n < number->min ||
                n > number->max)
                return Fail("not a number for " + arg + " (" + std::to_string(number->min) +
                            " to " + std::to_string(number->max) + "): " + value);
            number->set(n);
        } else {
            return Fail("unknown option " + arg);
        }
    }
    if (configPath.empty()) return Fail("--config is required");
    if (certPath.empty() != keyPath.empty()) return Fail("--cert and --key go together");

    std::string error;
    std::optional<GmServer::ServerConfig> config = GmServer::ServerConfig::Read(configPath, error);
    if (!config) return Fail(error);
    const std::optional<GmServer::DashboardAuth::Settings> access =
        GmServer::DashboardAuth::FromConfig(config->dashboard, error);
    if (!access) return Fail(configPath + ": " + error);
    if (!dashboardRoot.empty() && access->tokenSha256.empty())
        return Fail(
            "--dashboard needs the config's \"dashboard\": {\"tokenSha256\": ...}, the "
            "hash of the studio's token");
    if (!certPath.empty()) {
        const auto cert = ReadFile(certPath);
        const auto key = ReadFile(keyPath);
        if (!cert || !key) return Fail("cannot read " + (!cert ? certPath : keyPath));
        options.certificatePem = *cert;
        options.keyPem = *key;
    } else {
        std::cerr << "gm-server: no --cert and --key: serving plain HTTP\n";
    }
    std::unique_ptr<GmServer::AccessLog> accessLog;
    if (!accessLogPath.empty()) {
        accessLog = GmServer::AccessLog::Open(accessLogPath, error);
        if (!accessLog) return Fail(error);
        options.accessLog = accessLog.get();
    }
    RaiseOpenFileLimit();
    if (dbPath.empty()) dbPath = config->database.empty() ? "gm-server.sqlite" : config->database;
    std::unique_ptr<GmServer::GmStore> store = GmServer::GmStore::Open(dbPath, error, connections);
    if (!store) return Fail(error);

    // Every thread started from here on leaves the two signals to sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    GmServer::GmService service(std::move(*config), *store);
    if (simulatedClock) service.AllowClockChanges();
    std::optional<GmServer::Dashboard> dashboard;
    if (!dashboardRoot.empty()) {
        dashboard.emplace(service.Config(), *access, *store);
        options.dashboard = &dashboard->Api();
        options.dashboardRoot = dashboardRoot;
    }
    options.health = [&store](std::string& reason) { return store->Ping(reason); };
    GmServer::HttpServer server(service, options);
    if (!server.Start(error)) return Fail(error);
    std::cout << "listening on port " << server.Port() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "gm-server: stopping: answering the requests in flight\n";
    server.Stop();
    std::cerr << "gm-server: stopped\n";
    return 0;
}
