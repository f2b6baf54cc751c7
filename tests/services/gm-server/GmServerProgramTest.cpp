/*
 * Checks the server as a whole program, through its command line, HTTPS port, exit status,
 * standard error and database file. Each test starts a process of its own with a fresh database,
 * sends forms to it and compares both the HTTP status and the return code inside the JSON reply.
 * Messages written at the end are looked for after Stop, when the program can write no more.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/StrictJson.h"
#include "tests/services/gm-server/GmServerProcess.h"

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

TEST(GmServerProgram, ServesHttpsOnTheTakenPortAndStopsCleanlyOnSigterm) {
    GmServerProcess server;
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    EXPECT_GT(server.Port(), 0);
    const Engine::HttpResponse r =
        server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "d1"}}));
    EXPECT_EQ(r.statusCode, 200) << r.error;
    EXPECT_EQ(ReturnCode(r), 0) << r.body;
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_NE(server.ErrorOutput().find("gm-server: stopped"), std::string::npos);
    // Read after the program has ended: the database lies in a folder held by `server`, so it is
    // still there.
    ASSERT_EQ(server.Stored("initialize").size(), 1u);
}

TEST(GmServerProgram, LargeFormsAreTakenAndOversizedOnesRefused) {
    GmServerProcess server("", {"--max-body", "2000000"});
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    // Registers the first device of an empty database; the reports below name it as player 1.
    ASSERT_EQ(ReturnCode(
                  server.Post("/gm/initialize", With(server.CommonFields(), {{"deviceId", "d1"}}))),
              0);
    // A progress report of 1.2 MB, far beyond the 8 KB some form parsers stop at.
    std::string progress = "[";
    // Each entry is 63 characters long, so after the bracket it takes 19,048 of them to pass the
    // limit: 1 + 19,048 * 63 = 1,200,025.
    while (progress.size() < 1'200'000)
        progress += R"({"stepName":"L001","stepCount":1,"stepDuration":12,"status":1},)";
    // The last character is the comma after the final entry; replacing it with the bracket makes
    // the text a valid list.
    progress.back() = ']';
    const auto big =
        server.Post("/gm/updatePlayerProgress",
                    With(server.CommonFields(), {{"playerId", "1"}, {"progress", progress}}));
    EXPECT_EQ(big.statusCode, 200) << big.error;
    EXPECT_EQ(ReturnCode(big), 0) << big.body.substr(0, 200);
    ASSERT_EQ(server.Stored("updatePlayerProgress").size(), 1u);
    // Progress was sent as the last field, so the last stored one must match it in full, which
    // would reveal a cut-off text.
    EXPECT_EQ(server.Stored("updatePlayerProgress")[0].fields.back().second, progress);

    // Doubled, the text has 2,400,050 characters, above the limit of 2,000,000 even before any
    // encoding. The request must be refused for its size and leave no second row.
    const auto oversized = server.Post(
        "/gm/updatePlayerProgress",
        With(server.CommonFields(), {{"playerId", "1"}, {"progress", progress + progress}}));
    EXPECT_EQ(oversized.statusCode, 413);
    EXPECT_NE(oversized.body.find("larger than 2000000 bytes"), std::string::npos)
        << oversized.body;
    EXPECT_EQ(server.Stored("updatePlayerProgress").size(), 1u);
}

TEST(GmServerProgram, TheFaultSwitchesOfTheAdminEndpointAndTheConfig) {
    // A fault from the config is used up like an injected one: with a count of 1 the first
    // updateSession gets 502 and the next one 200.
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
    // The reply is held for 1,500 ms while the client waits 1 s, so the client has to give up
    // first.
    ASSERT_TRUE(server.InjectFault("initialize", "delay", 1, 0, 1500));
    const auto late = server.Post("/gm/initialize", init, 1);
    EXPECT_EQ(late.transportCode, 28);  // the client's 1 s time-out ended it
    EXPECT_FALSE(server.InjectFault("initialize", "explode", 1));
    // Faults such as the dropped connection and the abandoned request must not keep the program
    // from ending normally.
    EXPECT_EQ(server.Stop(), 0);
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
    };
    for (const auto& c : cases) {
        GmServerProcess server(c.config);
        EXPECT_FALSE(server.IsRunning()) << c.config;
        // The program has already exited by itself, but its process id is still held, so Stop
        // collects that status; 2 is the program's answer to a config it refuses.
        EXPECT_EQ(server.Stop(), 2);
        EXPECT_NE(server.ErrorOutput().find(c.error), std::string::npos) << server.ErrorOutput();
    }
}

}  // namespace
