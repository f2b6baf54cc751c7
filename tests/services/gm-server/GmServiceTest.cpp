/*
 * Calls the request handler directly, without a socket or a process: a method, a path and a form
 * body go in, and a reply comes out. Refusals come at two levels: a malformed request gets an HTTP
 * error status, while a well-formed one that breaks a rule of the game gets status 200 with a
 * non-zero ServerReturnCode. What was accepted is then read back from the database file through a
 * separate connection. The last test covers the reading of the config alone.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/StrictJson.h"
#include "services/gm-server/FormBody.h"
#include "services/gm-server/GmService.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/ServerConfig.h"
#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/support/TempDir.h"

namespace {

using GmServer::Fields;
using GmServer::GmService;
using GmServer::GmStore;
using GmServer::Reply;
using GmServer::ServerConfig;

// Builds a form body with the values percent-encoded: a value of [1] becomes %5B1%5D. Names are
// written as they are, so they must not contain characters that need escaping.
std::string Encode(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + "=";
        // The unsigned type matters for bytes above 127: as negative values they would be invalid
        // for isalnum and would print as more than two hex digits.
        for (unsigned char c : value) {
            const bool plain = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
            // Room for the percent sign, two hex digits and the closing null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            body += plain ? std::string(1, static_cast<char>(c)) : std::string(escaped);
        }
    }
    return body;
}

Engine::Value Json(const std::string& text) {
    std::string error;
    std::optional<Engine::Value> value = Engine::StrictJson::Read(text, "reply", error);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // an empty value returned.
    EXPECT_TRUE(value.has_value()) << error << ": " << text;
    if (!value) return Engine::Value();
    return std::move(*value);
}

class GmServiceTest : public ::testing::Test {
protected:
    GmServiceTest() {
        std::string error;
        // Two games are configured so that a test can send one game's key with the other's id. The
        // remaining settings are the ones the initialize test expects back.
        config = *ServerConfig::FromValue(
            Json(R"({"games":[{"gameId":42,"secretKey":"k42"},{"gameId":7,"secretKey":"k7"}],
                     "gameSettings":{"minClientVersion":1.5,"trackProgress":true},
                     "remoteSettings":{"idfaAuthorizationEnabled":false},
                     "qualitySetting":6,"abTest":{"abTestId":3,"groups":2}})"),
            error);
        store = GmStore::Open(dir.path() / "gm.sqlite", error);
        EXPECT_TRUE(store) << error;
        service = std::make_unique<GmService>(config, *store);
    }

    // Goes through Encode, so it suits well-formed requests; tests of malformed bodies call Handle
    // themselves. `loopback` tells the handler whether the request came from the same machine,
    // which the admin paths depend on.
    Reply Post(const std::string& endpoint, Fields fields, bool loopback = true) {
        return service->Handle("POST", "/gm/" + endpoint, Encode(fields), loopback);
    }
    static Fields Common(const char* key = "k42", const char* game = "42") {
        return {{"clientApiVersion", "1.1"}, {"secretKey", key}, {"gameId", game}};
    }
    static Fields With(Fields fields, const Fields& more) {
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    }
    // Returns the player id the server gave the device; the same device gets the same id again.
    int64_t Register(const std::string& device) {
        const Reply r = Post("initialize", With(Common(), {{"deviceId", device}}));
        return Json(r.body).Find("playerId")->AsInt();
    }

    // Members are destroyed in reverse order: the service goes before the store it was built on,
    // and the folder goes last, once the database is closed.
    TestSupport::TempDir dir;
    ServerConfig config;
    std::unique_ptr<GmStore> store;
    std::unique_ptr<GmService> service;
};

TEST_F(GmServiceTest, InitializeRegistersTheDeviceOnceAndAnswersWithTheConfiguredSettings) {
    const Reply first =
        Post("initialize", With(Common(), {{"deviceId", "d1"}, {"lang", "German"}}));
    ASSERT_EQ(first.status, 200);
    const Engine::Value reply = Json(first.body);
    EXPECT_EQ(reply.Find("ServerReturnCode")->AsInt(), 0);
    const int64_t player = reply.Find("playerId")->AsInt();
    EXPECT_GT(player, 0);
    EXPECT_EQ(reply.Find("abTestId")->AsInt(), 3);
    // Groups count from 1 and follow from the player id: with 2 groups, player 1 is in group 2 and
    // player 2 in group 1.
    EXPECT_EQ(reply.Find("abTestGroup")->AsInt(), player % 2 + 1);
    // The settings travel as JSON text, as the client reads them.
    EXPECT_EQ(reply.Find("gameSettings")->AsString(),
              R"({"minClientVersion":1.5,"trackProgress":true})");
    EXPECT_EQ(reply.Find("settings")->AsString(), R"({"idfaAuthorizationEnabled":false})");
    EXPECT_EQ(reply.Find("qualitySetting")->AsInt(), 6);
    EXPECT_TRUE(reply.Find("serverTime")->IsInt());
    // A repeated initialize must find the existing player; another device must get a new one.
    EXPECT_EQ(Register("d1"), player);
    EXPECT_NE(Register("d2"), player);
}

TEST_F(GmServiceTest, EveryRequestNeedsTheGamesSecretKey) {
    // Code 1 stands for a missing or unreadable field, here the client version or a game id that
    // is not a number. Code 2 means that the key does not fit the game, and an unknown game or an
    // absent key gets it as well.
    const struct {
        Fields fields;
        int code;
    } cases[] = {
        {Common("k42", "42"), 0},
        {Common("wrong", "42"), 2},
        {Common("k7", "42"), 2},  // another game's key
        {Common("k42", "99"), 2},
        {Common("", "42"), 2},
        {Common("k42", "x"), 1},
        {{{"clientApiVersion", "1.1"}, {"gameId", "42"}}, 2},
        {{{"secretKey", "k42"}, {"gameId", "42"}}, 1},
    };
    for (const auto& c : cases) {
        const Reply r = Post("initialize", With(c.fields, {{"deviceId", "d"}}));
        // A refused key is no HTTP error: the status stays 200 and only the code in the body
        // tells.
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(Json(r.body).Find("ServerReturnCode")->AsInt(), c.code) << r.body;
    }
}

TEST_F(GmServiceTest, ReportsAreStoredPerKindWithEveryFieldButTheKey) {
    const int64_t player = Register("d1");
    const std::string id = std::to_string(player);
    // Besides the accepted reports, the cases cover progress that is not JSON (1), a player that
    // does not exist (3) and an empty receipt (4). Each refused case shares its endpoint with an
    // accepted one, so a wrongly stored refusal would show as a second row.
    const struct {
        const char* endpoint;
        Fields fields;
        int code;
    } cases[] = {
        {"updatePlayerProgress", {{"playerId", id}, {"progress", R"([{"stepName":"L001"}])"}}, 0},
        {"updatePlayerProgress", {{"playerId", id}, {"progress", "{not json"}}, 1},
        {"updateSession", {{"playerId", id}, {"duration", "12"}, {"impressionData", "{}"}}, 0},
        {"performance", {{"deviceModel", "m"}, {"playerId", id}, {"qualitySetting", "7"}}, 0},
        {"payment", {{"playerId", id}, {"isSubscription", "0"}, {"receipt", ""}}, 4},
        {"payment", {{"playerId", id}, {"isSubscription", "0"}, {"receipt", "r"}}, 0},
        {"updatePlayerPushAttributes", {{"playerId", id}, {"pushToken", "t"}}, 0},
        {"updatePlayerAdvertiserId", {{"playerId", id}, {"advertiserId", "a"}}, 0},
        {"updatePlayerAbTestAttributes", {{"playerId", "999999"}, {"abTestId", "1"}}, 3},
        {"updatePlayerAbTestAttributes",
         {{"playerId", id}, {"abTestId", "1"}, {"abTestGroup", "2"}},
         0},
    };
    for (const auto& c : cases) {
        const Reply r = Post(c.endpoint, With(Common(), c.fields));
        EXPECT_EQ(Json(r.body).Find("ServerReturnCode")->AsInt(), c.code)
            << c.endpoint << ": " << r.body;
    }
    // Only the accepted ones are kept, each with all of its fields in order but the key.
    const auto progress =
        GmServerTests::ReadStored(dir.path() / "gm.sqlite", "updatePlayerProgress");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].playerId, player);
    EXPECT_EQ(progress[0].gameId, 42);
    // The request also carried secretKey between clientApiVersion and gameId. It must be gone,
    // with the order of the others unchanged.
    EXPECT_EQ(progress[0].fields,
              (GmServerTests::Fields{{"clientApiVersion", "1.1"},
                                     {"gameId", "42"},
                                     {"playerId", id},
                                     {"progress", R"([{"stepName":"L001"}])"}}));
    // The time itself is not predictable, so only its length and its final letter are compared
    // with the expected form.
    EXPECT_EQ(progress[0].receivedAt.size(), std::string("2026-12-24T12:00:00.000Z").size());
    EXPECT_EQ(progress[0].receivedAt.back(), 'Z');
    for (const char* kind :
         {"updateSession", "performance", "payment", "updatePlayerPushAttributes",
          "updatePlayerAdvertiserId", "updatePlayerAbTestAttributes"})
        EXPECT_EQ(GmServerTests::ReadStored(dir.path() / "gm.sqlite", kind).size(), 1u) << kind;
}

TEST_F(GmServiceTest, MalformedRequestsGetAClearErrorAndFaultsAreInjected) {
    // The status 4294967496 is 2^32 + 200: cut down to 32 bits it would become 200 and pass as
    // valid, so the range has to be checked on the full number. In "a=%zz" the two characters
    // after the percent sign are not hex digits.
    const struct {
        const char* method;
        const char* path;
        std::string body;
        int status;
        const char* error;
    } cases[] = {
        {"GET", "/gm/initialize", "", 405, "only POST"},
        {"POST", "/gm/initialize", "a=%zz", 400, "malformed form body"},
        {"POST", "/gm/initialize", "noequals", 400, "malformed form body"},
        {"POST", "/gm/nothing", "", 404, "no such endpoint"},
        {"POST", "/admin/faults", "endpoint=initialize&kind=explode", 400, "a fault needs"},
        {"POST", "/admin/faults", "endpoint=initialize&kind=status&status=0", 400, "status from"},
        {"POST", "/admin/faults", "endpoint=initialize&kind=status&status=4294967496", 400,
         "status from"},
        {"POST", "/admin/faults", "endpoint=initialize&kind=delay&delayMs=-5", 400, "delayMs"},
        {"POST", "/admin/faults", "endpoint=initialize&kind=drop&count=two", 400, "count must"},
    };
    for (const auto& c : cases) {
        // Sent as a loopback request, so that the admin cases fail for their content and not for
        // where they come from.
        const Reply r = service->Handle(c.method, c.path, c.body, true);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_NE(r.body.find(c.error), std::string::npos) << r.body;
    }
    // The same kind of admin path is refused outright when the request is not from loopback.
    EXPECT_EQ(service->Handle("POST", "/admin/reset", "", false).status, 403);

    ASSERT_EQ(service
                  ->Handle("POST", "/admin/faults",
                           "endpoint=initialize&kind=status&count=2&status=503", true)
                  .status,
              200);
    // With a count of 2, the first two requests get 503 and the third is handled normally.
    const Fields init = With(Common(), {{"deviceId", "d"}});
    EXPECT_EQ(Post("initialize", init).status, 503);
    EXPECT_EQ(Post("initialize", init).status, 503);
    EXPECT_EQ(Post("initialize", init).status, 200);
    // The count comes first, then the kind, and the delay in milliseconds last. With a count of 1
    // each fault is spent by the single request after it, so the next one starts fresh.
    service->SetFault("initialize", {1, "malformed", 0, 0});
    std::string error;
    EXPECT_FALSE(Engine::StrictJson::Read(Post("initialize", init).body, "reply", error));
    service->SetFault("initialize", {1, "returnCode", 0, 0});
    EXPECT_EQ(Json(Post("initialize", init).body).Find("ServerReturnCode")->AsInt(), -1);
    service->SetFault("initialize", {1, "drop", 0, 0});
    // There is no connection here to cut or hold up, so dropping and delaying are checked as
    // members of the reply.
    EXPECT_TRUE(Post("initialize", init).drop);
    service->SetFault("initialize", {1, "delay", 0, 250});
    EXPECT_EQ(Post("initialize", init).delay.count(), 250);
}

}  // namespace

namespace {

// The service prints the error of a config it cannot use; a key the parser stopped in must
// not be in it.
TEST(GmServerConfig, AConfigThatDoesNotParseNamesThePlaceButNotTheKey) {
    TestSupport::TempDir dir;
    const auto file = dir.path() / "config.json";
    std::ofstream(file) << "{\"games\":[{\"gameId\":1,\"secretKey\":\"k3y-0f-the-game";
    std::string error;
    EXPECT_FALSE(ServerConfig::Read(file, error));
    // The message has to give the file and the line, so that the mistake can still be found
    // without the text being quoted.
    EXPECT_NE(error.find("config.json:1:"), std::string::npos) << error;
    EXPECT_EQ(error.find("k3y-0f-the-game"), std::string::npos) << error;
}

}  // namespace
