/*
 * Hands requests straight to a DashboardApi, with no network in between, and checks who is let in,
 * what reaches the data behind it and what the reply says. Queries and settings are stubs that
 * answer with small JSON texts and count the calls that would change something. The fixture lends
 * these stubs and a settable clock to each API it builds, so two APIs in one test share the same
 * counters and time. LogIn has to run before a test uses the stored cookie or CSRF value.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/StrictJson.h"
#include "services/gm-server/dashboard/DashboardApi.h"
#include "services/gm-server/dashboard/DashboardQueries.h"
#include "services/gm-server/dashboard/SettingsEditor.h"

namespace {

using GmServer::DashboardApi;
using GmServer::DashboardAuth;
using GmServer::DashboardReply;
using GmServer::DashboardRequest;

// Api() passes on only the hash of this text. The login bodies and bearer headers below spell the
// text out again, so a change here has to be made there too.
constexpr const char* Token = "studio-token";

// Text that does not parse fails the test but still yields a default Value, so the caller never
// dereferences an empty optional.
Engine::Value Parse(const std::string& text) {
    std::string error;
    std::optional<Engine::Value> value = Engine::StrictJson::Read(text, "fixture", error);
    EXPECT_TRUE(value.has_value()) << error;
    if (!value) return Engine::Value();
    return std::move(*value);
}

// Answers every query with the name of what was asked, so a test sees where a request went.
class NamedQueries : public GmServer::DashboardQueries {
public:
    // Echoes the game and day count as they arrive after parsing, so a test can compare them with
    // the query string it sent.
    std::optional<Engine::Value> Overview(int32_t game, int days, int64_t, std::string&) override {
        return Parse(R"({"asked":"overview","game":)" + std::to_string(game) + R"(,"days":)" +
                     std::to_string(days) + "}");
    }
    // Reports group 0 when no group was given, which tells an unfiltered request from one for
    // group 2.
    std::optional<Engine::Value> Funnel(int32_t, std::optional<AbGroup> group, int64_t,
                                        std::string&) override {
        return Parse(R"({"asked":"funnel","group":)" + std::to_string(group ? group->group : 0) +
                     "}");
    }
    std::optional<Engine::Value> AbTests(int32_t, int64_t, std::string&) override {
        return Parse(R"({"asked":"abtests"})");
    }
    std::optional<Engine::Value> Player(int32_t, const PlayerKey& key, std::string&) override {
        // A default Value is an answer that found nobody; the API turns it into a 404 with "no
        // such player".
        if (key.playerId == 404) return Engine::Value();
        return Parse(R"({"asked":"player"})");
    }
    std::optional<Engine::Value> DeletePlayer(int32_t, int64_t, std::string&) override {
        ++deletions;
        return Parse(R"({"deleted":{"players":1}})");
    }
    int deletions = 0;
};

class CountingSettings : public GmServer::SettingsEditor {
public:
    // The version is the number of edits applied: 0 at first, 1 after one Apply.
    std::optional<Engine::Value> Current(std::string&) override {
        return Parse(R"({"version":)" + std::to_string(applied) + "}");
    }
    // Accepts a change without looking at it, so a refusal seen in a test comes from the API and
    // not from this stub.
    Outcome Apply(const Engine::Value&, std::string&) override {
        ++applied;
        return Outcome::Applied;
    }
    std::optional<Engine::Value> Changes(int, std::string&) override {
        return Parse(R"({"changes":[]})");
    }
    int applied = 0;
};

// Gives "" for a body that does not parse, a missing member and a member that is not a string, so
// a comparison with the expected text simply fails.
std::string Member(const DashboardReply& reply, const char* name) {
    std::string error;
    const std::optional<Engine::Value> value = Engine::StrictJson::Read(reply.body, "reply", error);
    const Engine::Value* member = value ? value->Find(name) : nullptr;
    return member && member->IsString() ? member->AsString() : "";
}

// Names are compared exactly, case included, and the first match wins.
std::string Header(const DashboardReply& reply, const std::string& name) {
    for (const auto& [n, v] : reply.headers) {
        if (n == name) return v;
    }
    return "";
}

class DashboardApiTest : public ::testing::Test {
protected:
    // An empty tokenHash means the hash of Token. The list {42, 7} holds the games the API serves,
    // which is why game=9 is unknown further down. The clock is a lambda that reads `now` at each
    // call, so a test can age a session without building a new API. The result refers to the
    // fixture's members and must not outlive the fixture.
    DashboardApi Api(bool loopbackWithoutLogin = false, std::string tokenHash = "") {
        DashboardAuth::Settings settings;
        settings.tokenSha256 = tokenHash.empty() ? DashboardAuth::Sha256Hex(Token) : tokenHash;
        settings.loopbackWithoutLogin = loopbackWithoutLogin;
        // One hour: moving `now` by 3601 is enough to end a login.
        settings.sessionSeconds = 3600;
        return DashboardApi(DashboardAuth(settings), queries, settings_, {42, 7},
                            [this] { return now; });
    }

    static DashboardRequest Request(std::string_view method, std::string_view path,
                                    std::string_view query = "") {
        DashboardRequest request;
        request.method = method;
        request.path = path;
        request.query = query;
        // An origin that names another host than this one is refused; the edit test below depends
        // on it.
        request.host = "127.0.0.1:8443";
        return request;
    }

    // Logs in and keeps the cookie header and CSRF value for the requests after.
    void LogIn(DashboardApi& api) {
        DashboardRequest login = Request("POST", "login");
        login.body = R"({"token":"studio-token"})";
        login.contentType = "application/json";
        // No session exists yet and so no CSRF value either; a login sends this fixed word
        // instead.
        login.csrf = "login";
        const DashboardReply reply = api.Handle(login);
        ASSERT_EQ(reply.status, 200) << reply.body;
        const std::string setCookie = Header(reply, "Set-Cookie");
        EXPECT_NE(setCookie.find("HttpOnly; Secure; SameSite=Strict"), std::string::npos);
        // Keeps the name=value pair before the first semicolon, which is what a browser sends
        // back, and drops the attributes.
        cookie = setCookie.substr(0, setCookie.find(';'));
        csrf = Member(reply, "csrf");
    }

    NamedQueries queries;
    CountingSettings settings_;
    // In seconds, like sessionSeconds. A fixed start keeps the tests independent of the machine's
    // clock.
    int64_t now = 1'800'000'000;
    std::string cookie, csrf;
};

TEST_F(DashboardApiTest, WithoutTheCredentialEveryEndpointIsRefused) {
    DashboardApi api = Api();
    for (const auto& [method, path] :
         std::vector<std::pair<const char*, const char*>>{{"GET", "overview"},
                                                          {"GET", "funnel"},
                                                          {"GET", "abtests"},
                                                          {"GET", "player"},
                                                          {"DELETE", "player"},
                                                          {"GET", "settings"},
                                                          {"POST", "settings"},
                                                          {"GET", "changes"}}) {
        for (bool loopback : {false, true}) {
            // The playerId completes the player requests, so their 401 comes from the missing
            // credential and not from a missing parameter.
            DashboardRequest request = Request(method, path, "playerId=1");
            // Coming from loopback changes nothing here, because Api() leaves loopbackWithoutLogin
            // off by default.
            request.fromLoopback = loopback;
            EXPECT_EQ(api.Handle(request).status, 401) << method << " " << path;
        }
    }
    // The status alone would not show a call that ran before the refusal; the counters do.
    EXPECT_EQ(queries.deletions, 0);
    EXPECT_EQ(settings_.applied, 0);
    // The page's first question, whether to show its login form, is answered without data.
    const DashboardReply session = api.Handle(Request("GET", "session"));
    EXPECT_EQ(session.status, 200);
    EXPECT_EQ(session.body, R"({"authorized":false})");
}

TEST_F(DashboardApiTest, ALoginGivesACookieThatOpensTheDataUntilItExpires) {
    DashboardApi api = Api();
    LogIn(api);
    DashboardRequest request = Request("GET", "overview", "game=7&days=14");
    request.cookie = cookie;
    DashboardReply reply = api.Handle(request);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.body, R"({"asked":"overview","game":7,"days":14})");

    // One second past the session's 3600. The same request with the same cookie now fails, so the
    // expiry is checked at each request and not left to the browser.
    now += 3601;
    EXPECT_EQ(api.Handle(request).status, 401);
}

TEST_F(DashboardApiTest, ForgedOrForeignCredentialsAreRefused) {
    DashboardApi api = Api();
    LogIn(api);
    // The value is an expiry in seconds, a dot, and a second part that has to fit the expiry.
    // Adding a day (86400 s) while keeping the old second part is therefore refused, as are a
    // replaced second part, an empty value and the right value under another cookie name.
    const std::string value = cookie.substr(cookie.find('=') + 1);
    const std::string expiry = value.substr(0, value.find('.'));
    const std::string later = std::to_string(std::stoll(expiry) + 86400);
    for (const std::string& forged : std::vector<std::string>{
             "gm_dashboard=" + later + value.substr(value.find('.')),  // a longer life
             "gm_dashboard=" + expiry + ".00", "gm_dashboard=", "other=" + value}) {
        DashboardRequest request = Request("GET", "overview");
        request.cookie = forged;
        EXPECT_EQ(api.Handle(request).status, 401) << forged;
    }
    // A session of another token's dashboard does not open this one.
    DashboardApi other = Api(false, DashboardAuth::Sha256Hex("another token"));
    DashboardRequest request = Request("GET", "overview");
    // The clock has not moved, so this cookie has not expired; it is the differing token hash that
    // makes the second API refuse it.
    request.cookie = cookie;
    EXPECT_EQ(other.Handle(request).status, 401);

    DashboardRequest wrong = Request("POST", "login");
    wrong.body = R"({"token":"guess"})";
    wrong.contentType = "application/json";
    wrong.csrf = "login";
    EXPECT_EQ(api.Handle(wrong).status, 401);
    // The token is right this time, so the content type alone causes the refusal, with 403 instead
    // of the 401 for a wrong token.
    wrong.body = R"({"token":"studio-token"})";
    wrong.contentType = "text/plain";  // what a cross-site form can send without asking
    EXPECT_EQ(api.Handle(wrong).status, 403);
}

TEST_F(DashboardApiTest, AnEditNeedsTheSessionsCsrfValueAndNoForeignOrigin) {
    DashboardApi api = Api();
    LogIn(api);
    struct Case {
        const char* what;
        std::string csrf;
        std::string origin;
        int status;
    };
    // The cookie is valid in all four cases, so only the CSRF value and the origin decide.
    // Appending "0" to the real value shows that a matching beginning is not enough.
    for (const Case& c :
         {Case{"no CSRF value", "", "", 403}, Case{"another value", csrf + "0", "", 403},
          Case{"a foreign origin", csrf, "https://evil.example", 403},
          Case{"the session's value", csrf, "https://127.0.0.1:8443", 200}}) {
        DashboardRequest request = Request("DELETE", "player", "playerId=5");
        request.cookie = cookie;
        request.csrf = c.csrf;
        request.origin = c.origin;
        EXPECT_EQ(api.Handle(request).status, c.status) << c.what;
    }
    // Only the last of the four requests got through to the queries.
    EXPECT_EQ(queries.deletions, 1);
}

TEST_F(DashboardApiTest, TheBearerTokenAndAnAllowedLoopbackPeerGetIn) {
    DashboardApi api = Api();
    // Carries neither cookie nor CSRF value: the bearer token alone is enough for an edit, since a
    // browser does not add such a header on its own. A foreign origin is still refused, even with
    // the right token.
    DashboardRequest bearer = Request("POST", "settings");
    bearer.authorization = "Bearer studio-token";
    bearer.body = R"({"version":0,"qualitySetting":5})";
    EXPECT_EQ(api.Handle(bearer).status, 200);
    bearer.origin = "https://evil.example";
    EXPECT_EQ(api.Handle(bearer).status, 403);
    EXPECT_EQ(settings_.applied, 1);

    // Entry without a login needs both this setting and a request that came from loopback; the
    // same request with fromLoopback off gets 401 again.
    DashboardApi open = Api(true);
    DashboardRequest local = Request("GET", "funnel", "abTestId=3&group=2");
    local.fromLoopback = true;
    DashboardReply reply = open.Handle(local);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"asked":"funnel","group":2})");
    local.fromLoopback = false;
    EXPECT_EQ(open.Handle(local).status, 401);
}

TEST_F(DashboardApiTest, BadParametersAreNamed) {
    DashboardApi api = Api();
    struct Case {
        const char* method;
        const char* path;
        const char* query;
        int status;
        const char* error;
    };
    // The bearer token takes each request past the login check, so the status is about the request
    // itself: 404 for a game, player or endpoint that does not exist, 400 for a parameter that is
    // missing or out of range. The player id 404 is the one for which NamedQueries finds nobody.
    for (const Case& c : {
             Case{"GET", "overview", "game=9", 404, "no such game"},
             Case{"GET", "overview", "days=0", 400, "days must be from 1 to 366"},
             Case{"GET", "funnel", "abTestId=3", 400, "abTestId and group go together"},
             Case{"GET", "player", "", 400, "name the player: playerId=N or deviceId=TEXT"},
             Case{"GET", "player", "playerId=404", 404, "no such player"},
             Case{"GET", "nothing", "", 404, "no such dashboard endpoint"},
         }) {
        DashboardRequest request = Request(c.method, c.path, c.query);
        request.authorization = "Bearer studio-token";
        const DashboardReply reply = api.Handle(request);
        EXPECT_EQ(reply.status, c.status) << c.path << "?" << c.query;
        EXPECT_EQ(Member(reply, "error"), c.error) << c.path << "?" << c.query;
    }
}

TEST(DashboardQuery, ValuesAreUnescapedAndBrokenEscapesRefused) {
    // The pairs are split before unescaping, so %26 stays inside the value as an ampersand; a plus
    // sign becomes a space.
    EXPECT_EQ(GmServer::QueryValue("a=1&deviceId=x%26y+z", "deviceId"), "x&y z");
    EXPECT_EQ(GmServer::QueryValue("a=1", "b"), std::nullopt);
    // %4 lacks its second hex digit, so the value is refused whole and reads like an absent name.
    EXPECT_EQ(GmServer::QueryValue("b=%4", "b"), std::nullopt);
    // A name without an equals sign is present with an empty value, unlike the nullopt of a
    // missing name.
    EXPECT_EQ(GmServer::QueryValue("b", "b"), "");
}

}  // namespace
