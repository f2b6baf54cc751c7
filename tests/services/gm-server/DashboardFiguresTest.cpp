/*
 * Sends reports through GmService into a real store and reads the figures back with StoreQueries,
 * so writing and reading are tested together; the last test edits the settings through
 * StoreSettings and looks for the change in the service's next reply. Each test runs once per
 * store engine, on a store made for it in SetUp. A player has to be registered first, since later
 * reports carry the id that registration returns, and the order of registration decides the A/B
 * groups.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/StrictJson.h"
#include "foundation/json/JsonText.h"
#include "services/gm-server/GmService.h"
#include "services/gm-server/GmStore.h"
#include "services/gm-server/ServerConfig.h"
#include "services/gm-server/dashboard/DashboardFacts.h"
#include "services/gm-server/dashboard/StoreQueries.h"
#include "services/gm-server/dashboard/StoreSettings.h"
#include "tests/services/gm-server/StoreEngines.h"
#include "tests/support/TempDir.h"

namespace {

using Engine::Value;
using GmServer::DashboardQueries;

Value Json(const std::string& text) {
    std::string error;
    std::optional<Value> value = Engine::StrictJson::Read(text, "json", error);
    EXPECT_TRUE(value.has_value()) << error << ": " << text;
    if (!value) return Value();
    return std::move(*value);
}

// A missing member becomes "(absent)", so a failed comparison shows readable text and no null is
// dereferenced.
std::string Text(const Value* value) {
    return value ? KorvexUtils::JsonText::Write(*value) : "(absent)";
}

// Expected JSON goes through Json() and this writer just like the actual value, so line breaks and
// spaces in the raw strings make no difference.
std::string Text(const Value& value) {
    return Text(&value);
}

// Encodes fields as a form post. Letters and digits in a value stay as they are and other bytes
// become %XX, so a space is sent as %20 and an opening brace as %7B. Names are written unescaped
// and must not need escaping.
std::string FormBody(const GmServer::Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + "=";
        // Has to be unsigned: std::isalnum is undefined for negative values other than EOF, and a
        // negative char would print as more than two hex digits.
        for (unsigned char c : value) {
            // Room for the percent sign, two hex digits and the terminating null.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            body += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : escaped;
        }
    }
    return body;
}

// Players reported through the service, as clients report them, on a store of each engine;
// the dashboard's figures are then read back from the store.
class DashboardFiguresTest : public ::testing::TestWithParam<GmServerTests::StoreEngine> {
protected:
    // In milliseconds, the unit SetClockOffset takes.
    static constexpr int64_t Day = 24 * 3600 * 1000;

    void SetUp() override {
        std::string error;
        // The game id and key have to match those that Post() sends. The interval of 3 is the
        // "before" value that the settings test expects in the change log.
        config = *GmServer::ServerConfig::FromValue(
            Json(R"({"games":[{"gameId":42,"secretKey":"k"}],"abTest":{"abTestId":3,"groups":2},
                     "remoteSettings":{"interval":3}})"),
            error);
        const std::string location = GmServerTests::FreshStore(GetParam(), dir.path(), error);
        // An empty location means that no store could be made; SetUp stops before trying to open
        // it.
        ASSERT_FALSE(location.empty()) << error;
        store = GmServer::GmStore::Open(location, error);
        ASSERT_TRUE(store) << error;
        service = std::make_unique<GmServer::GmService>(config, *store);
        // These are the report kinds the queries look through: Player() lists their rows, and
        // DeletePlayer() counts them under names such as report_initialize.
        queries = std::make_unique<GmServer::StoreQueries>(
            store->Database(),
            std::vector<std::string>{"initialize", "performance", "updatePlayerProgress",
                                     "updateSession", "payment", "updatePlayerPushAttributes",
                                     "updatePlayerAdvertiserId", "updatePlayerAbTestAttributes"});
    }

    // Puts the version, key and game fields in front of the caller's, sends them as an encoded
    // body through the service and returns the parsed reply. A status other than 200 is recorded
    // as a failure together with the endpoint and the body.
    Value Post(const std::string& endpoint, GmServer::Fields fields) {
        GmServer::Fields all{{"clientApiVersion", "1.1"}, {"secretKey", "k"}, {"gameId", "42"}};
        all.insert(all.end(), fields.begin(), fields.end());
        const GmServer::Reply reply =
            service->Handle("POST", "/gm/" + endpoint, FormBody(all), true);
        EXPECT_EQ(reply.status, 200) << endpoint << ": " << reply.body;
        return Json(reply.body);
    }
    // The first initialize of a device creates its player and answers with the id that the other
    // reports need. It also leaves an initialize report of its own, which the lookup test counts.
    int64_t Register(const std::string& device) {
        return Post("initialize", {{"deviceId", device}}).Find("playerId")->AsInt();
    }
    // The steps are a JSON array as text. A stepCount is the number of runs an entry covers and
    // stepDuration their total time, so a count of 3 with 150 s stands for three runs of 50 s.
    void Progress(int64_t player, const std::string& steps) {
        Post("updatePlayerProgress", {{"playerId", std::to_string(player)}, {"progress", steps}});
    }
    // The duration is in seconds and the impressions are a JSON object as text; an empty list is a
    // session without ads.
    void Session(int64_t player, int seconds, const std::string& impressions) {
        Post("updateSession", {{"playerId", std::to_string(player)},
                               {"duration", std::to_string(seconds)},
                               {"impressionData", impressions}});
    }
    // The store works in milliseconds and the queries take seconds. Using the store's clock keeps
    // reports and queries agreed on what today is.
    int64_t Now() const { return store->NowMilliseconds() / 1000; }

    // Members are destroyed in reverse order, so the queries and the service go before the store
    // they were built on, and the store before the directory given to FreshStore.
    TestSupport::TempDir dir;
    GmServer::ServerConfig config;
    std::unique_ptr<GmServer::GmStore> store;
    std::unique_ptr<GmServer::GmService> service;
    std::unique_ptr<GmServer::StoreQueries> queries;
};

// Four players over three levels: who started, who passed, how long a run took and where
// the players who stopped coming stopped. A resent report counts once.
TEST_P(DashboardFiguresTest, TheFunnelCountsPlayersAndRunsPerLevel) {
    store->SetClockOffset(-10 * Day);  // these four played ten days ago, then stopped
    // Ids are handed out in this order, so a and c get odd ids and b and d even ones; the check of
    // group 2 below relies on it.
    const int64_t a = Register("a"), b = Register("b"), c = Register("c"), d = Register("d");
    // GameStart is reported like a level but is none: it appears nowhere in the expected figures.
    Progress(a, R"([{"stepName":"GameStart","stepCount":1,"stepDuration":9,"status":1},
                    {"stepName":"L001","stepCount":1,"stepDuration":10,"status":1},
                    {"stepName":"L002","stepCount":2,"stepDuration":50,"status":0}])");
    Progress(a, R"([{"stepName":"L002","stepCount":1,"stepDuration":30,"status":1}])");
    // Identical to the report before it. Counted again, it would raise the runs of L002 from 5 to
    // 6.
    Progress(a, R"([{"stepName":"L002","stepCount":1,"stepDuration":30,"status":1}])");  // resent
    Progress(b, R"([{"stepName":"L001","stepCount":1,"stepDuration":20,"status":1},
                    {"stepName":"L002","stepCount":1,"stepDuration":40,"status":0}])");
    Progress(c, R"([{"stepName":"L001","stepCount":1,"stepDuration":30,"status":1}])");
    Progress(d, R"([{"stepName":"L001","stepCount":3,"stepDuration":150,"status":0}])");
    store->SetClockOffset(0);
    // One player comes back today and passes level 3: not among those who stopped.
    Progress(c, R"([{"stepName":"L002","stepCount":1,"stepDuration":25,"status":1},
                    {"stepName":"L003","stepCount":1,"stepDuration":100,"status":1}])");

    std::string error;
    // A player who stopped is counted at the level after the last one passed, whether or not that
    // level was started. So d counts at level 1, b at level 2, and a, who passed level 2 and never
    // tried the next, at level 3. Having played today, c is counted nowhere.
    const std::optional<Value> funnel = queries->Funnel(42, std::nullopt, Now(), error);
    // Percentiles are picked by rank and not interpolated. The sorted runs of L002 are 25, 25, 25,
    // 30 and 40 s: the median is the third, and p90 is the fifth, since 0.9 x 5 = 4.5 is rounded
    // up.
    ASSERT_TRUE(funnel) << error;
    // L001: runs of 10, 20, 30 and three of 50 s: the median is the third of six, p90 the
    // sixth. L002: a's two runs of 25 s and one of 30, b's 40, c's 25. Of those who stopped
    // coming, d passed no level, b level 1 and a level 2.
    EXPECT_EQ(Text(funnel->Find("levels")), Text(Json(R"([
        {"level":1,"step":"L001","started":4,"passed":3,"passRate":0.75,"runs":6,
         "medianSeconds":30,"p90Seconds":50,"stoppedHere":1},
        {"level":2,"step":"L002","started":3,"passed":2,"passRate":0.6666666666666666,"runs":5,
         "medianSeconds":25,"p90Seconds":40,"stoppedHere":1},
        {"level":3,"step":"L003","started":1,"passed":1,"passRate":1.0,"runs":1,
         "medianSeconds":100,"p90Seconds":100,"stoppedHere":1}])")));

    // Group 2 (odd player ids: a and c) alone.
    const std::optional<Value> group =
        queries->Funnel(42, DashboardQueries::AbGroup{3, 2}, Now(), error);
    ASSERT_TRUE(group) << error;
    const Value& first = group->Find("levels")->AsList().front();
    // Both a and c started and passed L001; without the group the same level shows 4 started and 3
    // passed.
    EXPECT_EQ(first.Find("started")->AsInt(), 2);
    EXPECT_EQ(first.Find("passed")->AsInt(), 2);
}

// Today's players, sessions, ads and payments, and the A/B groups side by side.
TEST_P(DashboardFiguresTest, TheOverviewAndTheGroupsSumSessionsAdsAndPayments) {
    const int64_t one = Register("one"), two = Register("two");  // groups 2 and 1
    Session(one, 60,
            R"({"impressionDataList":[{"n":"N","g":"","f":"Banner","c":3,"r":0.5,"v":""}]})");
    // A session without ads still counts: there are three sessions, and the mean is (60 + 30 + 90)
    // / 3 = 60 s.
    Session(one, 30, R"({"impressionDataList":[]})");
    Session(two, 90,
            R"({"impressionDataList":[{"n":"N","g":"","f":"Banner","c":1,"r":0.25,"v":""}]})");
    Post("payment", {{"playerId", std::to_string(two)},
                     {"isSubscription", "0"},
                     {"receipt", "r1"},
                     {"price", "2.5"},
                     {"userInitiated", "1"}});

    std::string error;
    const std::optional<Value> overview = queries->Overview(42, 7, Now(), error);
    ASSERT_TRUE(overview) << error;
    EXPECT_EQ(overview->Find("players")->AsInt(), 2);
    EXPECT_EQ(overview->Find("activeToday")->AsInt(), 2);
    EXPECT_EQ(overview->Find("sessions")->AsInt(), 3);
    EXPECT_DOUBLE_EQ(overview->Find("meanSessionSeconds")->AsNumber(), 60.0);
    // One entry for each of the seven days asked for, oldest first. Today is the last, and a day
    // on which nothing happened is present with zero sessions.
    const Value::List& days = overview->Find("days")->AsList();
    ASSERT_EQ(days.size(), 7u);
    // The day's text is copied from the result into the expected JSON, so the check does not
    // depend on when the test runs.
    EXPECT_EQ(Text(days.back()), Text(Json(R"({"day":")" + days.back().Find("day")->AsString() +
                                           R"(","newPlayers":2,"activePlayers":2,"sessions":3,
                                              "meanSessionSeconds":60.0})")));
    EXPECT_EQ(days.front().Find("sessions")->AsInt(), 0);
    // Impressions are summed by format over both players: 3 + 1 = 4, with revenue 0.5 + 0.25 =
    // 0.75.
    EXPECT_EQ(Text(overview->Find("ads")),
              Text(Json(R"([{"format":"Banner","impressions":4,"revenue":0.75}])")));
    EXPECT_EQ(Text(overview->Find("payments")),
              Text(Json(R"({"players":1,"count":1,"amount":2.5})")));

    const std::optional<Value> tests = queries->AbTests(42, Now(), error);
    ASSERT_TRUE(tests) << error;
    const Value& test = tests->Find("tests")->AsList().at(0);
    EXPECT_EQ(test.Find("abTestId")->AsInt(), 3);
    // Ordered by group number and not by registration: groups[0] is group 1 with the single 90 s
    // session of player two, groups[1] is group 2 with both sessions of player one, which makes
    // 2.0 per player.
    const Value::List& groups = test.Find("groups")->AsList();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Find("group")->AsInt(), 1);
    EXPECT_EQ(groups[0].Find("sessions")->AsInt(), 1);
    EXPECT_DOUBLE_EQ(groups[0].Find("meanSessionSeconds")->AsNumber(), 90.0);
    EXPECT_EQ(groups[1].Find("sessions")->AsInt(), 2);
    EXPECT_DOUBLE_EQ(groups[1].Find("sessionsPerPlayer")->AsNumber(), 2.0);
}

// One player's records in time order, and deleted on request with what was deleted named.
TEST_P(DashboardFiguresTest, APlayerIsLookedUpAndDeletedWhole) {
    // Checked at the end to show that deleting the other player took nothing from this one.
    const int64_t kept = Register("kept");
    const int64_t gone = Register("gone device");
    Progress(gone, R"([{"stepName":"L001","stepCount":1,"stepDuration":12,"status":1}])");
    Session(gone, 40, R"({"impressionDataList":[]})");
    std::string error;
    DashboardQueries::PlayerKey byDevice;
    // Only the device is set here and only the id in the last lookup, so both ways of naming a
    // player are used. The space was sent as %20 and has to match after decoding.
    byDevice.deviceId = "gone device";
    const std::optional<Value> player = queries->Player(42, byDevice, error);
    ASSERT_TRUE(player) << error;
    EXPECT_EQ(player->Find("playerId")->AsInt(), gone);
    EXPECT_EQ(player->Find("steps")->AsList().size(), 1u);
    EXPECT_EQ(player->Find("sessions")->AsList().at(0).Find("duration")->AsInt(), 40);
    const Value::List& reports = player->Find("reports")->AsList();
    // One each from Register, Progress and Session; in time order the initialize comes first.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].Find("kind")->AsString(), "initialize");

    const std::optional<Value> deleted = queries->DeletePlayer(42, gone, error);
    ASSERT_TRUE(deleted) << error;
    // Counts the deleted rows by name. The three report_ entries match the three reports above,
    // and the dash_ entries show that the figures kept for the dashboard go too. Kinds without a
    // row for this player, such as payment, are not named.
    EXPECT_EQ(Text(deleted->Find("deleted")),
              Text(Json(R"({"report_initialize":1,"report_updatePlayerProgress":1,
                            "report_updateSession":1,"dash_players":1,"dash_active":1,
                            "dash_level_players":1,"players":1})")));
    // An unknown player is a null Value inside a filled optional, so looking up or deleting
    // someone who is already gone is an answer and not a failure.
    EXPECT_TRUE(queries->Player(42, byDevice, error)->IsNull());
    EXPECT_TRUE(queries->DeletePlayer(42, gone, error)->IsNull());
    DashboardQueries::PlayerKey byId;
    byId.playerId = kept;
    EXPECT_EQ(queries->Player(42, byId, error)->Find("reports")->AsList().size(), 1u);
}

// An edit is checked by the config's rules, written with its change-log row, refused when
// made from an old version, and answered at the next initialize.
TEST_P(DashboardFiguresTest, SettingsEditsAreCheckedLoggedAndAnsweredAtInitialize) {
    using Outcome = GmServer::SettingsEditor::Outcome;
    // Before the first edit the settings are at version 0, so that is the version the first change
    // names; applying it makes the version 1.
    GmServer::StoreSettings settings(config, *store);
    std::string error;
    EXPECT_EQ(settings.Apply(Json(R"({"version":0,"remoteSettings":{"interval":7}})"), error),
              Outcome::Applied)
        << error;
    // The service was built before the edit, so the new value reaches clients without a new
    // service. The reply holds the settings as a string of JSON, hence the comparison with plain
    // text.
    EXPECT_EQ(Post("initialize", {{"deviceId", "x"}}).Find("settings")->AsString(),
              R"({"interval":7})");
    // Still names version 0 although the edit above made it 1, so the outcome is Conflict and not
    // Invalid.
    EXPECT_EQ(settings.Apply(Json(R"({"version":0,"qualitySetting":4})"), error),
              Outcome::Conflict);
    // The first four name version 1, the current one, so they are refused for their content and
    // not as a Conflict; the last leaves the version out. Messages are compared whole, so
    // rewording one in the server means changing it here.
    const struct {
        const char* change;
        const char* error;
    } invalid[] = {
        {R"({"version":1,"abTest":{"abTestId":3,"groups":0}})",
         "\"abTest\" needs an integer \"abTestId\" and \"groups\" from 1 to 1000"},
        {R"({"version":1,"gameSettings":{"trackProgress":"yes"}})",
         "the game setting \"trackProgress\" must be true or false"},
        {R"({"version":1,"remoteSettings":[1]})", "\"remoteSettings\" must be an object"},
        {R"({"version":1,"secretKeys":{}})", "not a setting the dashboard edits: secretKeys"},
        {R"({"remoteSettings":{}})", "a change names the \"version\" it was made from"},
    };
    for (const auto& c : invalid) {
        EXPECT_EQ(settings.Apply(Json(c.change), error), Outcome::Invalid) << c.change;
        EXPECT_EQ(error, c.error);
    }
    const std::optional<Value> changes = settings.Changes(10, error);
    ASSERT_TRUE(changes) << error;
    const Value::List& list = changes->Find("changes")->AsList();
    // Only the applied edit has a row; the conflict and the five invalid changes left none.
    ASSERT_EQ(list.size(), 1u);
    // The row holds just the part that was changed: the interval from SetUp's config before, and
    // the edited one after.
    EXPECT_EQ(Text(list[0].Find("before")), R"({"interval":3})");
    EXPECT_EQ(Text(list[0].Find("after")), R"({"interval":7})");
    // Refused changes do not use up a version number.
    EXPECT_EQ(settings.Current(error)->Find("version")->AsInt(), 1);
}

// Runs each TEST_P above once for every engine in BothEngines; EngineName supplies the suffix that
// tells the runs apart in the test names.
INSTANTIATE_TEST_SUITE_P(Engines, DashboardFiguresTest, GmServerTests::BothEngines,
                         GmServerTests::EngineName);

}  // namespace
