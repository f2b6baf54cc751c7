#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/support/TempDir.h"

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the app with these arguments (shell words, quoted by the caller) and collects what it
// writes; `launcher` comes before the program (env, timeout).
Result RunApp(const std::string& args, const std::filesystem::path& scratch,
              const std::string& launcher = {}) {
    std::filesystem::path errFile = scratch / "stderr.txt";
    std::string command =
        launcher + " " + std::string(RICOCHET_APP) + " " + args + " 2>" + errFile.string();
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        r.out.append(buffer.data(), n);
    int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    std::stringstream text;
    text << err.rdbuf();
    r.err = text.str();
    return r;
}

class App : public ::testing::Test {
protected:
    std::string Dirs() const {
        return "--content-dir " + (TestSupport::SourceDir() / "content").string() + " --data-dir " +
               (scratch.path() / "data").string();
    }
    TestSupport::TempDir scratch;
};

TEST_F(App, AutoplayPlaysTheCycleForTwoMinutesWithoutAnError) {
    Result r = RunApp("--headless --autoplay --seconds 120 --seed 1 " + Dirs(), scratch.path());
    EXPECT_EQ(0, r.status) << r.out << r.err;
    int runs = 0;
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) {
        // "level 3  Line  won  shots 2  coins 142"
        int level = 0, shots = 0, coins = 0;
        char name[64], result[8];
        if (std::sscanf(l.c_str(), "level %d %63s %7s shots %d coins %d", &level, name, result,
                        &shots, &coins) != 5) {
            continue;
        }
        ++runs;
        EXPECT_EQ(runs, level) << "every run is won, so the level advances each time: " << l;
        EXPECT_STREQ("won", result) << l;
        EXPECT_TRUE(shots >= 1 && shots <= 3) << l;
        EXPECT_TRUE(coins >= 100 && coins <= 199) << l;
    }
    EXPECT_GE(runs, 10) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("autoplay: " + std::to_string(runs) + " level runs"))
        << r.out;
    EXPECT_EQ(std::string::npos, r.err.find("rror")) << r.err;
}

TEST_F(App, HelpNamesEveryOptionAndABadArgumentEndsWithStatusTwo) {
    Result help = RunApp("--help", scratch.path());
    EXPECT_EQ(0, help.status);
    for (const char* option : {"--content-dir", "--data-dir", "--debug-log", "--gm-url", "--gm-ca",
                               "--gm-config", "--headless", "--realtime", "--frames", "--seconds",
                               "--autoplay", "--runs", "--seed", "--level", "--debug"}) {
        EXPECT_NE(std::string::npos, help.out.find(option)) << option;
    }
    Result bad = RunApp("--headless --frames none", scratch.path());
    EXPECT_EQ(2, bad.status);
    EXPECT_NE(std::string::npos, bad.err.find("--frames none")) << bad.err;
}

TEST_F(App, WithoutADisplayTheWindowedAppEndsAtOnceNamingHeadless) {
    // No frame limit: a window that opens nowhere would run until the timeout's 124.
    Result r = RunApp(Dirs(), scratch.path(),
                      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60");
    EXPECT_EQ(1, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("no display")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("--headless")) << r.err;
}

TEST_F(App, ABrokenFirstSceneIsRefusedWithTheLoadersMessage) {
    // A content folder whose first scene names a component type that does not exist.
    std::filesystem::path content = scratch.path() / "content";
    std::filesystem::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "Main.json")
        << R"({"name": "Main", "children": [{"name": "X", "components": [{"type": "Nope"}]}]})";
    Result r = RunApp("--headless --frames 5 --content-dir " + content.string() + " --data-dir " +
                          (scratch.path() / "data").string(),
                      scratch.path());
    EXPECT_EQ(1, r.status);
    EXPECT_NE(std::string::npos, r.err.find("Main.json")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("Nope")) << r.err;
}

TEST_F(App, AStopSignalEndsAnEndlessRunCleanlyAndTheLevelSetStays) {
    Result r = RunApp("--headless --level 5 --debug show " + Dirs() +
                          " & pid=$!; sleep 1; kill -TERM $pid; wait $pid",
                      scratch.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("debug options: level 5")) << r.out;
    Result again = RunApp("--headless --frames 2 --debug show " + Dirs(), scratch.path());
    EXPECT_NE(std::string::npos, again.out.find("debug options: level 5")) << again.out;
}

TEST_F(App, ABrokenPreferenceStoreStartsOnDefaultsAndSaysSo) {
    std::filesystem::path data = scratch.path() / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "prefs.sqlite") << "this is not a database, not even close";
    Result r =
        RunApp("--headless --frames 120 --debug show --content-dir " +
                   (TestSupport::SourceDir() / "content").string() + " --data-dir " + data.string(),
               scratch.path());
    EXPECT_EQ(1, r.status) << "an error was logged";
    EXPECT_NE(std::string::npos, r.out.find("debug options: level 1")) << r.out;
    EXPECT_NE(std::string::npos, r.err.find("prefs.sqlite")) << r.err;
    std::ifstream kept(data / "prefs.sqlite");
    std::string first;
    std::getline(kept, first);
    EXPECT_EQ("this is not a database, not even close", first) << "the file is left as it was";
}

TEST_F(App, AutoplayReportsToTheGmServiceConfiguredInTheDataFolder) {
    GmServerTests::GmServerProcess server(R"("gameSettings": {"trackProgress": true})");
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    // The shipped content with two levels in the list, so that the solver has little to do.
    std::filesystem::path content = scratch.path() / "content";
    std::filesystem::copy(TestSupport::SourceDir() / "content", content,
                          std::filesystem::copy_options::recursive);
    std::filesystem::path scene = content / "scenes" / "Main.json";
    std::string text;
    {
        std::ifstream in(scene);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    size_t list = text.find("\"_levelList\": [");
    ASSERT_NE(std::string::npos, list);
    size_t end = text.find(']', list);
    text.replace(list, end - list + 1, R"("_levelList": ["Straight", "Aim"])");
    std::ofstream(scene) << text;
    std::filesystem::path data = scratch.path() / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "gm.json")
        << "{\"url\": \"" << server.BaseUrl()
        << "\", \"gameId\": " << GmServerTests::GmServerProcess::GameId << ", \"secretKey\": \""
        << GmServerTests::GmServerProcess::SecretKey << "\"}";

    // Paced: the service's replies take wall time.
    Result r =
        RunApp("--headless --realtime --autoplay --runs 1 --seconds 120 --seed 1 --content-dir " +
                   content.string() + " --data-dir " + data.string() + " --gm-ca " +
                   server.Certificates().caFile.string(),
               scratch.path());
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("level 1  Straight  won")) << r.out;
    std::vector<GmServerTests::StoredRequest> initialize = server.Stored("initialize");
    ASSERT_EQ(1u, initialize.size()) << server.ErrorOutput();
    std::vector<GmServerTests::StoredRequest> progress = server.Stored("updatePlayerProgress");
    ASSERT_FALSE(progress.empty()) << server.ErrorOutput();
    EXPECT_TRUE(progress.front().playerId.has_value());
}

}  // namespace
