#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "tests/engine/platform/LoopbackServer.h"

namespace GmServerTests {

using Fields = std::vector<std::pair<std::string, std::string>>;

// One stored request: its table's row, oldest first.
struct StoredRequest {
    std::string receivedAt;
    int gameId = 0;
    std::optional<int64_t> playerId;
    Fields fields;
    bool repeat = false;  // a progress report with the fields of the player's previous one
};

// The requests of one kind in a gm-server store (an SQLite file or a PostgreSQL URI), oldest
// first.
std::vector<StoredRequest> ReadStored(const std::string& store, const std::string& kind);

// The gm-server program run by a test: on an ephemeral loopback port over HTTPS with a test
// CA, a config in a folder of its own and a store: an SQLite file in that folder unless
// `store` names one. Stopped with SIGTERM when it goes. With GM_SERVER_TEST_PROCESSES=N in
// the environment it is N programs on one port (--reuse-port) sharing the store, and with
// GM_SERVER_TEST_STORE=postgresql the store is a fresh database of the test program's
// PostgreSQL cluster unless `store` names one.
class GmServerProcess {
public:
    static constexpr int GameId = 42;
    static constexpr const char* SecretKey = "e2e-secret";

    // `config`: the config's members besides "games" (a JSON object's inner text).
    explicit GmServerProcess(const std::string& configMembers = "",
                             const std::vector<std::string>& extraArguments = {},
                             const std::string& store = "");
    ~GmServerProcess();
    GmServerProcess(const GmServerProcess&) = delete;
    GmServerProcess& operator=(const GmServerProcess&) = delete;

    bool IsRunning() const { return _port != 0; }
    int Port() const { return _port; }
    std::string BaseUrl(const std::string& host = "127.0.0.1") const;
    const PlatformTests::TestCertificates& Certificates() const { return _certificates; }
    const std::string& Database() const { return _store; }  // its --db
    // What the program wrote to standard error so far (after Stop: all of it).
    std::string ErrorOutput() const;

    // SIGTERM, then the exit status (-1 when it did not end within 10 s, then killed).
    int Stop();

    // One exchange with the server from a client of the test's own that trusts the test CA.
    Engine::HttpResponse Post(const std::string& path, const Fields& fields,
                              int timeoutSeconds = 10) const;
    Fields CommonFields() const;
    // A POST of `fields` with extra header lines ("Name: value"), for what the game's client
    // never sends, from a client of its own (so it may run on any thread), from the local
    // address `source` where one is given.
    struct RawReply {
        long status = 0;  // 0: no answer
        std::string headers, body;
    };
    RawReply PostWithHeaders(const std::string& path, const Fields& fields,
                             const std::vector<std::string>& headers = {},
                             const std::string& source = "") const;
    // Injects a fault through the admin endpoint; false when it was refused.
    bool InjectFault(const std::string& endpoint, const std::string& kind, int count,
                     int status = 500, int delayMs = 0) const;

    // The requests of one kind the server stored ("initialize", "performance", ...).
    std::vector<StoredRequest> Stored(const std::string& kind) const;

private:
    PlatformTests::TestCertificates _certificates;
    std::string _store;
    // Starts one program: its pid and the port it listens on (0 when it did not start).
    static std::pair<pid_t, int> Launch(std::vector<std::string> args,
                                        const std::filesystem::path& errors);
    std::vector<std::filesystem::path> _errors;
    std::vector<pid_t> _pids;
    int _port = 0;
};

}  // namespace GmServerTests
