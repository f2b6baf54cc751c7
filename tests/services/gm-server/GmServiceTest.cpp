/*
 * Drives the game service in process, handing encoded form bodies straight to its request handler,
 * and checks both the replies and the rows left in the store. The fixture gives each test a fresh
 * store with a service on it; its helpers join the usual fields with a case's own, encode and post
 * them, and parse the JSON that comes back. Requests within one test share that store, so players,
 * reports, settings and faults from earlier ones shape later answers. One test compares the two
 * engines side by side, and two plain tests at the end cover reading the config.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/StrictJson.h"
#include "foundation/json/JsonText.h"
#include "services/gm-server/FormBody.h"
#include "services/gm-server/GmService.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/ServerConfig.h"
#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/services/gm-server/StoreEngines.h"
#include "tests/support/TempDir.h"

namespace {

using GmServer::Fields;
using GmServer::GmService;
using GmServer::GmStore;
using GmServer::Reply;
using GmServer::ServerConfig;

// Builds a form body with the fields in the order given. Only values are escaped, so a name has to
// be plain already. A space becomes %20 and the byte C3 becomes %C3, which lets tests send bytes
// that are not valid text inside a well-formed body.
std::string Encode(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // An empty body marks the first field; after it the body holds at least "name=", even when
        // the value is empty.
        if (!body.empty()) body += '&';
        body += name + "=";
        // The bytes must be unsigned: a negative char is undefined for isalnum, and %02X would
        // print it sign-extended to more than two digits.
        for (unsigned char c : value) {
            const bool plain = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
            // Room for the percent sign, two hex digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            body += plain ? std::string(1, static_cast<char>(c)) : std::string(escaped);
        }
    }
    return body;
}

// Parses a reply strictly. Text that does not parse is recorded as a test failure together with
// the text itself, and an empty Value is returned, because gtest's ASSERT macros cannot be used in
// a function that returns a value.
Engine::Value Json(const std::string& text) {
    std::string error;
    std::optional<Engine::Value> value = Engine::StrictJson::Read(text, "reply", error);
    EXPECT_TRUE(value.has_value()) << error << ": " << text;
    if (!value) return Engine::Value();
    return std::move(*value);
}

// The service on a store of each engine, with the same cases and the same answers.
class GmServiceTest : public ::testing::TestWithParam<GmServerTests::StoreEngine> {
protected:
    // The steps depend on each other: the location comes from the engine parameter, the store is
    // opened at that location, and the service is built on the config and the store. A failed
    // ASSERT here makes gtest skip the test body, so tests can use the service without checking
    // it.
    void SetUp() override {
        std::string error;
        // Two games are configured so that one game's key can be tried on the other, and two test
        // groups so that the group worked out from a player id can be 1 or 2.
        config = *ServerConfig::FromValue(
            Json(R"({"games":[{"gameId":42,"secretKey":"k42"},{"gameId":7,"secretKey":"k7"}],
                     "gameSettings":{"minClientVersion":1.5,"trackProgress":true},
                     "remoteSettings":{"idfaAuthorizationEnabled":false},
                     "qualitySetting":6,"abTest":{"abTestId":3,"groups":2}})"),
            error);
        location = GmServerTests::FreshStore(GetParam(), dir.path(), error);
        ASSERT_FALSE(location.empty()) << error;
        store = GmStore::Open(location, error);
        ASSERT_TRUE(store) << error;
        service = std::make_unique<GmService>(config, *store);
    }
    // Reads the rows by the store's location, not through the service under test, so what was
    // written is checked apart from what was answered.
    std::vector<GmServerTests::StoredRequest> Stored(const std::string& kind) const {
        return GmServerTests::ReadStored(location, kind);
    }

    // Requests count as coming from the same machine unless the caller says otherwise; the
    // loopback flag is what the admin paths are tested on.
    Reply Post(const std::string& endpoint, Fields fields, bool loopback = true) {
        return service->Handle("POST", "/gm/" + endpoint, Encode(fields), loopback);
    }
    // The order of these fields matters: stored reports are compared field by field in the order
    // sent, with secretKey taken out.
    static Fields Common(const char* key = "k42", const char* game = "42") {
        return {{"clientApiVersion", "1.1"}, {"secretKey", key}, {"gameId", game}};
    }
    // Appends without looking for duplicates, so a name in both lists is sent twice. The first
    // list is taken by value, which leaves the caller's fields unchanged.
    static Fields With(Fields fields, const Fields& more) {
        fields.insert(fields.end(), more.begin(), more.end());
        return fields;
    }
    // Registers a device for game 42 and returns its player id. Calling it again with the same
    // device gives the same id, so it also serves as a lookup.
    int64_t Register(const std::string& device) {
        const Reply r = Post("initialize", With(Common(), {{"deviceId", device}}));
        return Json(r.body).Find("playerId")->AsInt();
    }

    // Members are destroyed in reverse order, so the service goes before the store it was built
    // on, and the directory goes last.
    TestSupport::TempDir dir;
    std::string location;
    ServerConfig config;
    std::unique_ptr<GmStore> store;
    std::unique_ptr<GmService> service;
};

TEST_P(GmServiceTest, InitializeRegistersTheDeviceOnceAndAnswersWithTheConfiguredSettings) {
    const Reply first =
        Post("initialize", With(Common(), {{"deviceId", "d1"}, {"lang", "German"}}));
    ASSERT_EQ(first.status, 200);
    const Engine::Value reply = Json(first.body);
    EXPECT_EQ(reply.Find("ServerReturnCode")->AsInt(), 0);
    const int64_t player = reply.Find("playerId")->AsInt();
    EXPECT_GT(player, 0);
    EXPECT_EQ(reply.Find("abTestId")->AsInt(), 3);
    // The group follows from the id and the configured count of 2: player 1 gets 1 % 2 + 1 = 2,
    // player 2 gets 2 % 2 + 1 = 1. A player therefore gets the same group at every start.
    EXPECT_EQ(reply.Find("abTestGroup")->AsInt(), player % 2 + 1);
    // The settings travel as JSON text, as the client reads them.
    EXPECT_EQ(reply.Find("gameSettings")->AsString(),
              R"({"minClientVersion":1.5,"trackProgress":true})");
    EXPECT_EQ(reply.Find("settings")->AsString(), R"({"idfaAuthorizationEnabled":false})");
    EXPECT_EQ(reply.Find("qualitySetting")->AsInt(), 6);
    EXPECT_TRUE(reply.Find("serverTime")->IsInt());
    // This request carries no "lang", unlike the first, and must still find the same player.
    EXPECT_EQ(Register("d1"), player);
    EXPECT_NE(Register("d2"), player);
}

TEST_P(GmServiceTest, EveryRequestNeedsTheGamesSecretKey) {
    // Code 2 covers a wrong, empty or missing key and an unknown game alike, so the code does not
    // tell whether game 99 exists. Code 1 is for a gameId that is not a number or a missing
    // clientApiVersion, the latter even with the right key.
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
        // A refusal is still HTTP status 200; the outcome is carried by ServerReturnCode in the
        // body.
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(Json(r.body).Find("ServerReturnCode")->AsInt(), c.code) << r.body;
    }
}

TEST_P(GmServiceTest, ReportsAreStoredPerKindWithEveryFieldButTheKey) {
    const int64_t player = Register("d1");
    const std::string id = std::to_string(player);
    // A complete step. The case that sends only a stepName is refused, as is a list holding a bare
    // number.
    const std::string step = R"({"stepName":"L001","stepCount":1,"stepDuration":12,"status":1})";
    // Exactly one case per endpoint expects code 0, and the row counts after the loop rely on
    // that: another accepted case would need them changed. Code 3 is an unknown player and code 4
    // a payment whose receipt is empty or absent. The performance report is accepted without a
    // playerId.
    const struct {
        const char* endpoint;
        Fields fields;
        int code;
    } cases[] = {
        {"updatePlayerProgress", {{"playerId", id}, {"progress", "[" + step + "]"}}, 0},
        {"updatePlayerProgress", {{"playerId", id}, {"progress", "{not json"}}, 1},
        {"updatePlayerProgress", {{"playerId", id}, {"progress", R"([{"stepName":"L001"}])"}}, 1},
        {"updatePlayerProgress", {{"playerId", id}, {"progress", "[1]"}}, 1},
        {"updateSession", {{"playerId", id}, {"duration", "12"}, {"impressionData", "{}"}}, 0},
        {"updateSession", {{"playerId", id}, {"impressionData", "{}"}}, 1},
        {"updateSession", {{"playerId", id}, {"duration", "0"}}, 1},
        {"updateSession", {{"playerId", id}, {"duration", "5"}, {"impressionData", "[]"}}, 1},
        {"performance",
         {{"deviceModel", "m"},
          {"deviceOs", "o"},
          {"qualitySetting", "7"},
          {"initialFps", "-1"},
          {"finalFps", "58"}},
         0},
        {"performance", {}, 1},
        {"performance", {{"deviceModel", "m"}, {"qualitySetting", "11"}}, 1},
        {"payment", {{"playerId", id}, {"isSubscription", "0"}, {"receipt", ""}}, 4},
        {"payment", {{"playerId", id}, {"isSubscription", "0"}, {"userInitiated", "1"}}, 4},
        {"payment",
         {{"playerId", id},
          {"isSubscription", "0"},
          {"receipt", "r"},
          {"price", "1.99"},
          {"userInitiated", "1"}},
         0},
        {"payment",
         {{"playerId", id}, {"isSubscription", "yes"}, {"receipt", "r"}, {"userInitiated", "1"}},
         1},
        {"payment",
         {{"playerId", id},
          {"isSubscription", "0"},
          {"receipt", "r"},
          {"price", "cheap"},
          {"userInitiated", "1"}},
         1},
        {"updatePlayerPushAttributes", {{"playerId", id}, {"pushToken", "t"}}, 0},
        {"updatePlayerPushAttributes", {{"playerId", id}}, 1},
        {"updatePlayerAdvertiserId", {{"playerId", id}, {"advertiserId", "a"}}, 0},
        {"updatePlayerAdvertiserId", {{"playerId", id}}, 1},
        {"updatePlayerAdvertiserId", {{"playerId", id}, {"advertiserId", "\xff\xfe"}}, 1},
        {"updatePlayerAbTestAttributes",
         {{"playerId", "999999"}, {"abTestId", "1"}, {"abTestGroup", "2"}},
         3},
        {"updatePlayerAbTestAttributes",
         {{"playerId", id}, {"abTestId", "x"}, {"abTestGroup", "2"}},
         1},
        {"updatePlayerAbTestAttributes",
         {{"playerId", "p"}, {"abTestId", "1"}, {"abTestGroup", "2"}},
         1},
        {"updatePlayerAbTestAttributes",
         {{"playerId", id}, {"abTestId", "1"}, {"abTestGroup", "2"}},
         0},
    };
    for (const auto& c : cases) {
        // The key and game are right in each request, so a refusal comes from the case's own
        // fields.
        const Reply r = Post(c.endpoint, With(Common(), c.fields));
        EXPECT_EQ(Json(r.body).Find("ServerReturnCode")->AsInt(), c.code)
            << c.endpoint << ": " << r.body;
    }
    // Only the accepted ones are kept, each with all of its fields in order but the key.
    const auto progress = Stored("updatePlayerProgress");
    // Has to be an ASSERT, since the lines below index the first row.
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].playerId, player);
    EXPECT_EQ(progress[0].gameId, 42);
    EXPECT_EQ(progress[0].fields, (GmServerTests::Fields{{"clientApiVersion", "1.1"},
                                                         {"gameId", "42"},
                                                         {"playerId", id},
                                                         {"progress", "[" + step + "]"}}));
    // The time of arrival cannot be predicted, so only its shape is checked: 24 characters, which
    // means UTC with milliseconds, ending in Z.
    EXPECT_EQ(progress[0].receivedAt.size(), std::string("2026-12-24T12:00:00.000Z").size());
    EXPECT_EQ(progress[0].receivedAt.back(), 'Z');
    for (const char* kind :
         {"updateSession", "performance", "payment", "updatePlayerPushAttributes",
          "updatePlayerAdvertiserId", "updatePlayerAbTestAttributes"})
        EXPECT_EQ(Stored(kind).size(), 1u) << kind;
}

TEST_P(GmServiceTest, MalformedRequestsGetAClearErrorAndFaultsAreInjected) {
    // The error is a fragment that must occur in the body, not the whole message. The status
    // 4294967496 is 2^32 + 200: cut down to 32 bits it would turn into a valid 200, so the range
    // has to be checked on the wide number.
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
        // Sent as loopback so that the admin cases reach the check of their own fields; from
        // elsewhere an admin path answers 403, as tested below.
        const Reply r = service->Handle(c.method, c.path, c.body, true);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_NE(r.body.find(c.error), std::string::npos) << r.body;
    }
    EXPECT_EQ(service->Handle("POST", "/admin/reset", "", false).status, 403);

    // The fault is set for two requests, so the posts that follow must give 503, 503 and then 200
    // once it is used up.
    ASSERT_EQ(service
                  ->Handle("POST", "/admin/faults",
                           "endpoint=initialize&kind=status&count=2&status=503", true)
                  .status,
              200);
    const Fields init = With(Common(), {{"deviceId", "d"}});
    EXPECT_EQ(Post("initialize", init).status, 503);
    EXPECT_EQ(Post("initialize", init).status, 503);
    EXPECT_EQ(Post("initialize", init).status, 200);
    // From here faults are set directly on the service, each with a count of 1, so each post meets
    // only its own fault and the next one starts clean.
    service->SetFault("initialize", {1, "malformed", 0, 0});
    std::string error;
    // Read directly and not through Json(), which would count the expected parse failure as a
    // failed test.
    EXPECT_FALSE(Engine::StrictJson::Read(Post("initialize", init).body, "reply", error));
    service->SetFault("initialize", {1, "returnCode", 0, 0});
    EXPECT_EQ(Json(Post("initialize", init).body).Find("ServerReturnCode")->AsInt(), -1);
    service->SetFault("initialize", {1, "drop", 0, 0});
    // Dropping and delaying show up as values in the Reply, so the test can check them without a
    // connection.
    EXPECT_TRUE(Post("initialize", init).drop);
    service->SetFault("initialize", {1, "delay", 0, 250});
    EXPECT_EQ(Post("initialize", init).delay.count(), 250);
}

// Encode turns the bad bytes into valid escapes, so the form body itself is accepted and the
// refusal must come from checking the decoded value.
TEST_P(GmServiceTest, ADeviceIdThatIsNotUtf8IsRefusedAndNothingIsStored) {
    for (const char* device : {"\xc3", "d\xff", "\xed\xa0\x80"}) {  // cut off, stray, surrogate
        const Reply r = Post("initialize", With(Common(), {{"deviceId", device}}));
        EXPECT_EQ(Json(r.body).Find("ServerReturnCode")->AsInt(), 1) << r.body;
        EXPECT_NE(r.body.find("deviceId is not valid UTF-8"), std::string::npos) << r.body;
    }
    EXPECT_TRUE(Stored("initialize").empty());
    std::string error;
    // The request must leave no player behind either, not just no stored request. Query gives
    // values back as text, hence "0".
    EXPECT_EQ(store->Query("SELECT COUNT(*) FROM players", {}, error)->at(0).at(0), "0") << error;
    EXPECT_GT(Register("d\xc3\xa9"), 0);  // well-formed UTF-8 beyond ASCII is taken
}

// A client resends a progress report whose reply it lost as it was; it may also send the same
// report again as a new one. Both are stored, and the one that repeats the player's previous
// report says so, so that figures can count each level run once.
TEST_P(GmServiceTest, AResentProgressReportIsToldApartFromANewOne) {
    const std::string first = std::to_string(Register("d1"));
    const std::string second = std::to_string(Register("d2"));
    // The progress text depends on the seconds alone, so equal seconds give identical reports and
    // different seconds give new ones.
    const auto progress = [](const std::string& player, int seconds) {
        return With(Common(), {{"playerId", player},
                               {"progress", R"([{"stepName":"L001","stepCount":1,"stepDuration":)" +
                                                std::to_string(seconds) + R"(,"status":1}])"}});
    };
    // A report repeats when it equals the same player's latest one. The fourth does, as the second
    // player's report in between does not count for the first player. The sixth equals the first
    // report but follows one with 13 seconds, so it is new.
    const struct {
        std::string player;
        int seconds;
        bool repeat;
    } reports[] = {
        {first, 12, false}, {first, 12, true},  {second, 12, false},  // another player's
        {first, 12, true},  {first, 13, false}, {first, 12, false},   // not the previous one
    };
    for (const auto& report : reports) {
        const Reply r = Post("updatePlayerProgress", progress(report.player, report.seconds));
        EXPECT_EQ(Json(r.body).Find("ServerReturnCode")->AsInt(), 0) << r.body;
    }
    const auto rows = Stored("updatePlayerProgress");
    ASSERT_EQ(rows.size(), std::size(reports));
    // Rows are matched to reports by position, so they must come back in the order they were
    // posted.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::to_string(*rows[i].playerId), reports[i].player) << i;
        // The progress field was sent last and fields keep their order, so it is the last one of
        // the row.
        EXPECT_NE(rows[i].fields.back().second.find("\"stepDuration\":" +
                                                    std::to_string(reports[i].seconds)),
                  std::string::npos)
            << i;
        EXPECT_EQ(rows[i].repeat, reports[i].repeat) << i;
    }
    // The figure of level runs that leaves the repeats out, as a report would ask for it.
    std::string error;
    // Six reports less two repeats leave four: the first, fifth and sixth for the first player and
    // the third for the second player.
    const auto runs = store->Query(
        "SELECT player_id, COUNT(*) FROM report_updatePlayerProgress WHERE repeat_of IS NULL"
        " GROUP BY player_id ORDER BY player_id",
        {}, error);
    ASSERT_TRUE(runs) << error;
    EXPECT_EQ(*runs, (GmServer::SqlRows{{first, "3"}, {second, "1"}}));
}

// Two services on one store stand for two processes: a setting changed through one is what
// the other answers with, and clearing it gives back the config file's.
TEST_P(GmServiceTest, ASettingChangedThroughOneProcessIsSeenByAll) {
    std::string error;
    const std::unique_ptr<GmStore> otherStore = GmStore::Open(location, error);
    ASSERT_TRUE(otherStore) << error;
    GmService other(config, *otherStore);
    // Asks as a client would, from outside the machine, and joins both settings into one string so
    // that a single comparison covers them.
    const auto settings = [&](GmService& service) {
        const Reply r = service.Handle("POST", "/gm/initialize",
                                       Encode(With(Common(), {{"deviceId", "d1"}})), false);
        const Engine::Value reply = Json(r.body);
        return reply.Find("gameSettings")->AsString() + " " + reply.Find("settings")->AsString();
    };
    const std::string configured =
        R"({"minClientVersion":1.5,"trackProgress":true} {"idfaAuthorizationEnabled":false})";
    // Asking before the change matters: the other service has now answered once with the config's
    // values, so any it held on to would show up in the checks below.
    EXPECT_EQ(settings(other), configured);

    // The second value decodes to JSON with spaces in it, while the answer expected below has
    // none: the setting is written out afresh, not passed on as typed. The last value is an object
    // like the accepted ones, but under a name that cannot be changed this way.
    const struct {
        std::string body;
        int status;
    } changes[] = {
        {"name=gameSettings&value=%7B%22trackProgress%22%3Afalse%7D", 200},
        {"name=remoteSettings&value=%7B%20%22idfaAuthorizationInterval%22%3A%209%7D", 200},
        {"name=gameSettings&value=%5B%5D", 400},  // not an object
        {"name=qualitySetting&value=%7B%7D", 400},
    };
    for (const auto& c : changes)
        EXPECT_EQ(service->Handle("POST", "/admin/settings", c.body, true).status, c.status)
            << c.body;
    // The same body that was just accepted is refused when it does not come from loopback.
    EXPECT_EQ(service->Handle("POST", "/admin/settings", changes[0].body, false).status, 403);
    // A change replaces the whole object and is not merged into the config's: minClientVersion is
    // gone. The value set as remoteSettings is answered under "settings".
    EXPECT_EQ(settings(other), R"({"trackProgress":false} {"idfaAuthorizationInterval":9})");
    EXPECT_EQ(settings(*service), settings(other));

    // A name without a value clears that one setting; the changed remoteSettings must stay.
    ASSERT_EQ(service->Handle("POST", "/admin/settings", "name=gameSettings", true).status, 200);
    EXPECT_EQ(settings(other),
              R"({"minClientVersion":1.5,"trackProgress":true} {"idfaAuthorizationInterval":9})");
}

// Runs each test of this suite once per engine, with the engine in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, GmServiceTest, GmServerTests::BothEngines,
                         GmServerTests::EngineName);

// The same requests to a service on PostgreSQL and to one on SQLite give the same replies
// (but the time) and leave the same rows (but the times of arrival).
using GmServiceOnBothEngines = GmServiceTest;

// The alias gives this test a suite name of its own, so the instantiation above does not pick it
// up. It runs with PostgreSQL as the fixture's engine and opens the SQLite store itself.
TEST_P(GmServiceOnBothEngines, GiveTheSameRepliesAndTheSameRows) {
    std::string error;
    const std::string sqliteFile = (dir.path() / "same.sqlite").string();
    const std::unique_ptr<GmStore> sqlite = GmStore::Open(sqliteFile, error);
    ASSERT_TRUE(sqlite) << error;
    GmService onSqlite(config, *sqlite);
    const std::string step = R"({"stepName":"L002","stepCount":1,"stepDuration":4,"status":0})";
    // The literal ids rely on fresh stores numbering players from 1: d1 is 1, d2 is 2, the second
    // d1 adds nobody and 3 stays unknown. The second progress report repeats player 2's first,
    // which fills repeat_of in one row. An endpoint without an accepted request here would fail
    // the check for empty tables below.
    const std::pair<const char*, Fields> requests[] = {
        {"initialize", {{"deviceId", "d1"}, {"lang", "Deutsch \xc3\xa4"}}},
        {"initialize", {{"deviceId", "d2"}}},
        {"initialize", {{"deviceId", "d1"}}},
        {"updatePlayerProgress", {{"playerId", "2"}, {"progress", "[" + step + "]"}}},
        {"updatePlayerProgress", {{"playerId", "2"}, {"progress", "[" + step + "]"}}},
        {"updatePlayerProgress", {{"playerId", "1"}, {"progress", "[" + step + "]"}}},
        {"updateSession", {{"playerId", "1"}, {"duration", "61"}, {"impressionData", "{}"}}},
        {"payment",
         {{"playerId", "2"}, {"isSubscription", "1"}, {"receipt", "r"}, {"userInitiated", "0"}}},
        {"performance",
         {{"deviceModel", "m"}, {"qualitySetting", "3"}, {"initialFps", "30"}, {"finalFps", "31"}}},
        {"updatePlayerPushAttributes", {{"playerId", "3"}, {"pushToken", "t"}}},  // unknown
        {"updatePlayerPushAttributes", {{"playerId", "1"}, {"pushToken", "t"}}},
        {"updatePlayerAdvertiserId", {{"playerId", "1"}, {"advertiserId", "a-1"}}},
        {"updatePlayerAbTestAttributes",
         {{"playerId", "2"}, {"abTestId", "3"}, {"abTestGroup", "1"}}},
    };
    // Drops the one member that may differ between two calls and writes the rest back as text, led
    // by the HTTP status so that a difference there fails too.
    const auto withoutTime = [](const Reply& reply) {
        Engine::Value value = Json(reply.body);
        std::erase_if(value.AsMap(), [](const auto& m) { return m.first == "serverTime"; });
        return std::to_string(reply.status) + " " + KorvexUtils::JsonText::Write(value);
    };
    for (const auto& [endpoint, fields] : requests) {
        const std::string body = Encode(With(Common(), fields));
        EXPECT_EQ(withoutTime(service->Handle("POST", std::string("/gm/") + endpoint, body, false)),
                  withoutTime(onSqlite.Handle("POST", std::string("/gm/") + endpoint, body, false)))
            << endpoint;
    }
    // The columns leave out the time of arrival, and each query sorts by id because SQL promises
    // no row order otherwise. The progress table gets its own query for digest and repeat_of,
    // which must also agree between the engines.
    std::vector<std::string> reads = {
        "SELECT id, game_id, device_id FROM players ORDER BY id",
        "SELECT id, game_id, player_id, fields, digest, repeat_of FROM"
        " report_updatePlayerProgress ORDER BY id"};
    // Taking the tables from the endpoint list means that a newly added endpoint is compared
    // without a change here.
    for (const GmServer::Endpoint& endpoint : GmServer::Endpoints())
        reads.push_back("SELECT id, game_id, player_id, fields FROM report_" +
                        std::string(endpoint.name) + " ORDER BY id");
    for (const std::string& read : reads) {
        const auto postgresRows = store->Query(read, {}, error);
        ASSERT_TRUE(postgresRows) << error;
        const auto sqliteRows = sqlite->Query(read, {}, error);
        ASSERT_TRUE(sqliteRows) << error;
        EXPECT_EQ(*postgresRows, *sqliteRows) << read;
        // Two empty results would be equal and prove nothing, so each query must return rows.
        EXPECT_FALSE(postgresRows->empty()) << read;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, GmServiceOnBothEngines,
                         ::testing::Values(GmServerTests::StoreEngine::Postgresql),
                         GmServerTests::EngineName);

}  // namespace

namespace {

// Without "gameSettings" the client is still told to track progress: it reads a missing
// member as false and would drop every report.
TEST(GmServerConfig, WithoutGameSettingsProgressIsTracked) {
    std::string error;
    const auto config =
        ServerConfig::FromValue(Json(R"({"games":[{"gameId":1,"secretKey":"k"}]})"), error);
    ASSERT_TRUE(config) << error;
    // Find gives null for a missing member, so the pointer is checked before it is used.
    const Engine::Value* track = config->gameSettings.Find("trackProgress");
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->IsBool() && track->AsBool());
}

// The service prints the error of a config it cannot use; a key the parser stopped in must
// not be in it.
TEST(GmServerConfig, AConfigThatDoesNotParseNamesThePlaceButNotTheKey) {
    TestSupport::TempDir dir;
    const auto file = dir.path() / "config.json";
    // The text breaks off inside the key's string, so the parser stops in the secret itself. The
    // stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is read.
    std::ofstream(file) << "{\"games\":[{\"gameId\":1,\"secretKey\":\"k3y-0f-the-game";
    std::string error;
    EXPECT_FALSE(ServerConfig::Read(file, error));
    EXPECT_NE(error.find("config.json:1:"), std::string::npos) << error;
    EXPECT_EQ(error.find("k3y-0f-the-game"), std::string::npos) << error;
}

}  // namespace
