#include <arpa/inet.h>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/StrictJson.h"
#include "services/gm-server/SqlDatabase.h"
#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/services/gm-server/StoreEngines.h"
#include "tests/support/TempDir.h"

namespace {

using GmServerTests::Fields;
using GmServerTests::GmServerProcess;

// Gives 999 for a body that is not JSON or has no integer code. No test expects that value, so a
// broken reply shows as a failed comparison instead of a crash.
int ReturnCode(const Engine::HttpResponse& r) {
    std::string error;
    const auto value = Engine::StrictJson::Read(r.body, "reply", error);
    const Engine::Value* code = value ? value->Find("ServerReturnCode") : nullptr;
    return code && code->IsInt() ? static_cast<int>(code->AsInt()) : 999;
}

// Works on its own copy and appends, so the common fields come first and the last one given stays
// last.
Fields With(Fields fields, const Fields& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// GET /healthz: the status (0 without an answer), the body in `body`.
long Health(const GmServerProcess& server, std::string& body) {
    CURL* easy = curl_easy_init();
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/healthz";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, server.Certificates().caFile.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t n, void* out) {
            static_cast<std::string*>(out)->append(data, size * n);
            return size * n;
        });
    long status = 0;
    if (curl_easy_perform(easy) == CURLE_OK)
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    return status;
}

// The program on a store of each engine.
class GmServerOnStore : public ::testing::TestWithParam<GmServerTests::StoreEngine> {
protected:
    void SetUp() override {
        std::string error;
        store = GmServerTests::FreshStore(GetParam(), dir.path(), error);
        ASSERT_FALSE(store.empty()) << error;
    }

    TestSupport::TempDir dir;
    std::string store;
};

TEST_P(GmServerOnStore, ServesHttpsOnTheTakenPortAndStopsCleanlyOnSigterm) {
    GmServerProcess server("", {}, store);
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    EXPECT_GT(server.Port(), 0);
    const Engine::HttpResponse r =
        server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "d1"}}));
    EXPECT_EQ(r.statusCode, 200) << r.error;
    EXPECT_EQ(ReturnCode(r), 0) << r.body;
    std::string health;
    EXPECT_EQ(Health(server, health), 200) << health;
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.ErrorOutput().find("gm-server: stopped"), std::string::npos);
    ASSERT_EQ(server.Stored("initialize").size(), 1u);
}

// A load balancer asks /healthz whether the store answers: a database that is gone is named.
using GmServerOnPostgresql = GmServerOnStore;

TEST_P(GmServerOnPostgresql, TheHealthCheckFailsWhenTheDatabaseIsGone) {
    GmServerProcess server("", {}, store);
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    std::string body, error;
    ASSERT_EQ(Health(server, body), 200) << body;
    const std::size_t slash = store.rfind('/');
    const auto cluster = GmServer::OpenSqlDatabase(store.substr(0, slash) + "/postgres", 1, error);
    ASSERT_TRUE(cluster) << error;
    ASSERT_TRUE(
        cluster->Run("DROP DATABASE " + store.substr(slash + 1) + " WITH (FORCE)", {}, error))
        << error;
    for (int attempt = 0; attempt < 2; ++attempt) {  // on the ended connection, then anew
        body.clear();
        EXPECT_EQ(Health(server, body), 503) << body;
        EXPECT_NE(body.find("the store does not answer"), std::string::npos) << body;
    }
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.ErrorOutput().find("does not exist"), std::string::npos)
        << server.ErrorOutput();
}

INSTANTIATE_TEST_SUITE_P(Engines, GmServerOnPostgresql,
                         ::testing::Values(GmServerTests::StoreEngine::Postgresql),
                         GmServerTests::EngineName);

TEST_P(GmServerOnStore, LargeFormsAreTakenAndOversizedOnesRefused) {
    GmServerProcess server("", {"--max-body", "2000000"}, store);
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    ASSERT_EQ(ReturnCode(
                  server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "d1"}}))),
              0);
    // A progress report of 1.2 MB, far beyond the 8 KB some form parsers stop at.
    std::string progress = "[";
    while (progress.size() < 1'200'000)
        progress += R"({"stepName":"L001","stepCount":1,"stepDuration":12,"status":1},)";
    progress.back() = ']';
    const auto big =
        server.Post("/gm/updatePlayerProgress",
                    With(server.CommonFields(), {{"playerId", "1"}, {"progress", progress}}));
    EXPECT_EQ(big.statusCode, 200) << big.error;
    EXPECT_EQ(ReturnCode(big), 0) << big.body.substr(0, 200);
    ASSERT_EQ(server.Stored("updatePlayerProgress").size(), 1u);
    EXPECT_EQ(server.Stored("updatePlayerProgress")[0].fields.back().second, progress);

    const auto oversized = server.Post(
        "/gm/updatePlayerProgress",
        With(server.CommonFields(), {{"playerId", "1"}, {"progress", progress + progress}}));
    EXPECT_EQ(oversized.statusCode, 413);
    EXPECT_NE(oversized.body.find("larger than 2000000 bytes"), std::string::npos)
        << oversized.body;
    EXPECT_EQ(server.Stored("updatePlayerProgress").size(), 1u);
}

// Two processes on one store, as behind a load balancer: a setting changed through one is
// answered by the other, and a progress report resent to the other after its reply was lost
// is told apart from a new one.
TEST_P(GmServerOnStore, ProcessesSharingAStoreShareItsSettingsAndItsRows) {
    GmServerProcess first("", {}, store);
    GmServerProcess second("", {}, store);
    ASSERT_TRUE(first.IsRunning()) << first.ErrorOutput();
    ASSERT_TRUE(second.IsRunning()) << second.ErrorOutput();
    const Fields init = With(first.CommonFields(), {{"deviceId", "d1"}});
    ASSERT_EQ(ReturnCode(first.Post("/gm/initialize", init)), 0);
    ASSERT_EQ(ReturnCode(second.Post("/gm/initialize", init)), 0);
    EXPECT_EQ(first.Stored("initialize").size(), 2u);

    const Fields change = {{"name", "remoteSettings"},
                           {"value", R"({"idfaAuthorizationInterval":4})"}};
    ASSERT_EQ(first.PostWithHeaders("/admin/settings", change, {"X-Gm-Admin: 1"}).status, 200);
    std::string error;
    const auto reply =
        Engine::StrictJson::Read(second.Post("/gm/initialize", init).body, "reply", error);
    ASSERT_TRUE(reply) << error;
    EXPECT_EQ(reply->Find("settings")->AsString(), R"({"idfaAuthorizationInterval":4})");
    // The config has no game settings: progress is tracked.
    EXPECT_EQ(reply->Find("gameSettings")->AsString(), R"({"trackProgress":true})");

    const Fields progress =
        With(first.CommonFields(),
             {{"playerId", "1"},
              {"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":9,"status":1}])"}});
    ASSERT_TRUE(first.InjectFault("updatePlayerProgress", "delay", 1, 0, 1500));
    EXPECT_EQ(first.Post("/gm/updatePlayerProgress", progress, 1).transportCode, 28);
    EXPECT_EQ(ReturnCode(second.Post("/gm/updatePlayerProgress", progress)), 0);
    // The delayed reply of the first was sent after it stored the report.
    const auto stored = second.Stored("updatePlayerProgress");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].repeat);
    EXPECT_TRUE(stored[1].repeat);
    EXPECT_EQ(first.Stop(), 0);
    EXPECT_EQ(second.Stop(), 0);
}

// Four processes on one port (the kernel spreads the connections) and one store serve
// players at once: every player registered once with ids 1 to N, every report stored once.
TEST_P(GmServerOnStore, FourProcessesOnOnePortServePlayersTogether) {
    const auto log = [&](int server) {
        return (dir.path() / ("access-" + std::to_string(server) + ".log")).string();
    };
    std::vector<std::unique_ptr<GmServerProcess>> servers;
    servers.push_back(std::make_unique<GmServerProcess>(
        "", std::vector<std::string>{"--reuse-port", "--access-log", log(0)}, store));
    ASSERT_TRUE(servers[0]->IsRunning()) << servers[0]->ErrorOutput();
    const auto& tls = servers[0]->Certificates();
    for (int i = 1; i < 4; ++i) {
        servers.push_back(std::make_unique<GmServerProcess>(
            "",
            std::vector<std::string>{"--port", std::to_string(servers[0]->Port()), "--reuse-port",
                                     "--cert", tls.serverCert.string(), "--key",
                                     tls.serverKey.string(), "--access-log", log(i)},
            store));
        ASSERT_TRUE(servers[i]->IsRunning()) << servers[i]->ErrorOutput();
    }
    constexpr int Players = 24;
    const GmServerProcess& any = *servers[0];
    const auto play = [&](int player) {
        std::string failures;
        const std::string device = "device-" + std::to_string(player);
        const auto init =
            any.PostWithHeaders("/gm/initialize", With(any.CommonFields(), {{"deviceId", device}}));
        std::string error;
        const auto reply = Engine::StrictJson::Read(init.body, "reply", error);
        const Engine::Value* id = reply ? reply->Find("playerId") : nullptr;
        if (init.status != 200 || id == nullptr) return device + ": " + init.body;
        const std::string playerId = std::to_string(id->AsInt());
        const Fields reports[] = {
            {{"playerId", playerId},
             {"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":)" +
                              std::to_string(player) + R"(,"status":1}])"}},
            {{"playerId", playerId}, {"duration", "30"}},
        };
        const char* endpoints[] = {"/gm/updatePlayerProgress", "/gm/updateSession"};
        for (int r = 0; r < 2; ++r) {
            const auto sent =
                any.PostWithHeaders(endpoints[r], With(any.CommonFields(), reports[r]));
            if (sent.status != 200 || sent.body != R"({"ServerReturnCode":0})")
                failures += std::string(endpoints[r]) + ": " + sent.body + " ";
        }
        return failures;
    };
    std::vector<std::future<std::string>> players;
    for (int p = 0; p < Players; ++p)
        players.push_back(std::async(std::launch::async, play, p));
    for (auto& player : players)
        EXPECT_EQ(player.get(), "");
    std::set<int64_t> ids;
    for (const auto& row : any.Stored("initialize"))
        ids.insert(row.playerId.value_or(0));
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(Players));
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), Players);
    const auto progress = any.Stored("updatePlayerProgress");
    EXPECT_EQ(progress.size(), static_cast<std::size_t>(Players));
    for (const auto& row : progress)
        EXPECT_FALSE(row.repeat);
    EXPECT_EQ(any.Stored("updateSession").size(), static_cast<std::size_t>(Players));
    // Each process served its share (the odds that one got none of the 72 are 4 in 10^9).
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(servers[i]->Stop(), 0) << servers[i]->ErrorOutput();
        std::ifstream in(log(i));
        std::string line;
        EXPECT_TRUE(std::getline(in, line)) << "process " << i << " served nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, GmServerOnStore, GmServerTests::BothEngines,
                         GmServerTests::EngineName);

TEST(GmServerProgram, TheFaultSwitchesOfTheAdminEndpointAndTheConfig) {
    GmServerProcess server(
        R"("faults":{"updateSession":{"count":1,"kind":"status","status":502}})");
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    const Fields init = With(server.CommonFields(), {{"deviceId", "d1"}});
    ASSERT_EQ(ReturnCode(server.Post("/gm/initialize", init)), 0);
    const Fields session = With(server.CommonFields(), {{"playerId", "1"}, {"duration", "3"}});
    EXPECT_EQ(server.Post("/gm/updateSession", session).statusCode, 502);
    EXPECT_EQ(server.Post("/gm/updateSession", session).statusCode, 200);

    ASSERT_TRUE(server.InjectFault("initialize", "returnCode", 1));
    EXPECT_EQ(ReturnCode(server.Post("/gm/initialize", init)), -1);
    ASSERT_TRUE(server.InjectFault("initialize", "drop", 1));
    const auto dropped = server.Post("/gm/initialize", init);
    EXPECT_EQ(dropped.result, Engine::HttpResult::ConnectionError);
    ASSERT_TRUE(server.InjectFault("initialize", "delay", 1, 0, 1500));
    const auto late = server.Post("/gm/initialize", init, 1);
    EXPECT_EQ(late.transportCode, 28);  // the client's 1 s time-out ended it
    EXPECT_FALSE(server.InjectFault("initialize", "explode", 1));
    EXPECT_EQ(server.Stop(), 0) << server.ErrorOutput();
}

TEST(GmServerProgram, TheAdminEndpointsRefuseWhatABrowserPageCouldSend) {
    GmServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    const Fields drop = {{"endpoint", "initialize"}, {"kind", "drop"}, {"count", "5"}};
    const struct {
        const char* path;
        std::vector<std::string> headers;
    } refused[] = {
        // A form a page posts to another site: no custom header is possible without a
        // preflight, so the marker is missing.
        {"/admin/faults", {"Content-Type: text/plain", "Origin: https://example.com"}},
        {"/admin/faults", {}},
        {"/admin/reset", {"Origin: https://example.com"}},
        // A page that was allowed the header still names its origin.
        {"/admin/faults", {"X-Gm-Admin: 1", "Origin: https://example.com"}},
        {"/admin/faults", {"X-Gm-Admin: 1", "Origin: null"}},
    };
    for (const auto& c : refused) {
        const auto r = server.PostWithHeaders(c.path, drop, c.headers);
        EXPECT_EQ(r.status, 403) << c.path << " " << r.body;
    }
    const Fields init = With(server.CommonFields(), {{"deviceId", "d1"}});
    EXPECT_EQ(server.Post("/gm/initialize", init).statusCode, 200);
    EXPECT_EQ(server.PostWithHeaders("/admin/faults", drop, {"X-Gm-Admin: 1"}).status, 200);
    EXPECT_EQ(server.Post("/gm/initialize", init).result, Engine::HttpResult::ConnectionError);
    EXPECT_EQ(server.PostWithHeaders("/admin/reset", {}, {"X-Gm-Admin: 1"}).status, 200);
    EXPECT_EQ(server.Post("/gm/initialize", init).statusCode, 200);
}

TEST(GmServerProgram, ATakenPortIsNamedWithItsCause) {
    const int taken = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(taken, 4), 0);
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string port = std::to_string(ntohs(address.sin_port));
    GmServerProcess server("", {"--port", port});
    EXPECT_FALSE(server.IsRunning());
    EXPECT_EQ(server.Stop(), 2);
    const std::string errors = server.ErrorOutput();
    EXPECT_NE(errors.find("cannot listen on 127.0.0.1:" + port +
                          ": the port is taken by another program"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("certificate"), std::string::npos) << errors;
    close(taken);
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(GmServerProgram, ProcessesWithReusePortShareOnePortAndAStore) {
    TestSupport::TempDir dir;
    const auto firstLog = dir.path() / "first.log", secondLog = dir.path() / "second.log";
    GmServerProcess first("", {"--reuse-port", "--access-log", firstLog.string()});
    ASSERT_TRUE(first.IsRunning()) << first.ErrorOutput();
    const std::string port = std::to_string(first.Port());
    // The second takes the first one's certificate too, so a client trusts both alike.
    const auto& tls = first.Certificates();
    GmServerProcess second("", {"--port", port, "--reuse-port", "--db", first.Database(), "--cert",
                                tls.serverCert.string(), "--key", tls.serverKey.string(),
                                "--access-log", secondLog.string()});
    ASSERT_TRUE(second.IsRunning()) << second.ErrorOutput();
    GmServerProcess without("", {"--port", port});
    EXPECT_FALSE(without.IsRunning());
    // The kernel gives each connection to either process; all land in the one store.
    for (int i = 0; i < 20; ++i) {
        const auto r = first.PostWithHeaders(
            "/gm/initialize", With(first.CommonFields(), {{"deviceId", "d" + std::to_string(i)}}));
        EXPECT_EQ(r.status, 200) << r.body;
    }
    EXPECT_EQ(first.Stored("initialize").size(), 20u);
    EXPECT_EQ(second.Stop(), 0);
    const std::size_t servedByFirst = Lines(firstLog).size();
    EXPECT_GT(servedByFirst, 0u);
    EXPECT_EQ(servedByFirst + Lines(secondLog).size(), 20u);
    // With one stopped, the other serves the port alone.
    for (int i = 0; i < 5; ++i) {
        const auto r =
            first.Post("/gm/initialize", With(first.CommonFields(), {{"deviceId", "x"}}));
        EXPECT_EQ(r.statusCode, 200) << r.error;
    }
    EXPECT_EQ(first.Stored("initialize").size(), 25u);
}

TEST(GmServerProgram, TheAccessLogHasALinePerRequestWithoutTheForm) {
    TestSupport::TempDir dir;
    const std::filesystem::path log = dir.path() / "access.log";
    GmServerProcess server("", {"--access-log", log.string()});
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    const Fields init = With(server.CommonFields(), {{"deviceId", "secret-device"}});
    ASSERT_EQ(server.Post("/gm/initialize", init).statusCode, 200);
    ASSERT_EQ(server.Post("/gm/nothing%0Ahere", init).statusCode, 404);
    ASSERT_TRUE(server.InjectFault("updateSession", "drop", 1));
    server.Post("/gm/updateSession", With(server.CommonFields(), {{"playerId", "1"}}));
    EXPECT_EQ(server.Stop(), 0);
    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 4u);
    const char* paths[] = {"/gm/initialize", "/gm/nothing%0Ahere", "/admin/faults",
                           "/gm/updateSession"};
    const char* statuses[] = {"200", "404", "200", "-"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::istringstream words(lines[i]);
        std::string time, method, path, status, milliseconds, bytes, more;
        words >> time >> method >> path >> status >> milliseconds >> bytes;
        EXPECT_FALSE(words >> more) << lines[i];
        EXPECT_EQ(time.size(), 24u) << lines[i];  // 2027-01-04T04:05:06.123Z
        EXPECT_EQ(time.substr(10, 1) + time.substr(19, 1) + time.substr(23), "T.Z") << lines[i];
        EXPECT_EQ(method, "POST");
        EXPECT_EQ(path, paths[i]);
        EXPECT_EQ(status, statuses[i]);
        EXPECT_EQ(milliseconds.find_first_not_of("0123456789."), std::string::npos) << lines[i];
        EXPECT_EQ(milliseconds.size() - milliseconds.find('.'), 4u) << lines[i];
        EXPECT_EQ(bytes == "0", status == "-") << lines[i];
        EXPECT_EQ(lines[i].find("secret"), std::string::npos) << lines[i];
    }
}

TEST(GmServerProgram, ABadConfigIsRefusedWithAClearMessage) {
    const struct {
        const char* config;
        const char* error;
    } cases[] = {
        {R"("abTest":{"abTestId":1,"groups":0})", "\"abTest\" needs"},
        {R"("faults":{"initialize":{"count":1,"kind":"status","status":0}})",
         "the fault of \"initialize\" needs"},
        {R"("faults":{"initialise":{"count":1,"kind":"drop"}})", "the fault of \"initialise\""},
        {R"("faults":{"payment":{"kind":"explode"}})", "the fault of \"payment\""},
        {R"("database":7)", "\"database\" must be"},
    };
    for (const auto& c : cases) {
        GmServerProcess server(c.config);
        EXPECT_FALSE(server.IsRunning()) << c.config;
        EXPECT_EQ(server.Stop(), 2);
        EXPECT_NE(server.ErrorOutput().find(c.error), std::string::npos) << server.ErrorOutput();
    }
    GmServerProcess unreachable("", {"--db", "postgresql://gm:s3cret@127.0.0.1:1/gm"});
    EXPECT_FALSE(unreachable.IsRunning());
    EXPECT_EQ(unreachable.Stop(), 2);
    EXPECT_NE(unreachable.ErrorOutput().find("cannot connect to PostgreSQL"), std::string::npos)
        << unreachable.ErrorOutput();
    EXPECT_EQ(unreachable.ErrorOutput().find("s3cret"), std::string::npos);
}

}  // namespace
