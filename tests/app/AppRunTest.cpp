/*
 * Runs the built app as a child process through the shell and judges it from outside: by its exit
 * status, its output and error streams, and the store it leaves in the data folder. RunApp runs a
 * command line and gathers a Result; the App fixture gives a test its scratch folder and the
 * arguments that point the app at it. Runs that share a data folder see what earlier ones stored.
 * The last two tests kill the app at random moments and compare its printed lines with the store.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/Preferences.h"
#include "tests/services/gm-server/GmServerProcess.h"
#include "tests/support/TempDir.h"

namespace {

struct Result {
    // Stays -1 when the command could not be started, and is also -1 when a signal ended the
    // shell.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the app with these arguments (shell words, quoted by the caller) and collects what it
// writes; `launcher` comes before the program (env, timeout).
Result RunApp(const std::string& args, const std::filesystem::path& scratch,
              const std::string& launcher = {}) {
    std::filesystem::path errFile = scratch / "stderr.txt";
    // The error redirection comes last, so it binds to the last command in args. When args puts
    // the app in the background and ends in wait, the app's own errors do not land in this file.
    std::string command =
        launcher + " " + std::string(RICOCHET_APP) + " " + args + " 2>" + errFile.string();
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    // fread returns 0 at the end of the pipe, which comes when the last process holding its write
    // end has exited, a background app included.
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        r.out.append(buffer.data(), n);
    // pclose waits for the shell, so the error file can be read afterwards. The status is that of
    // the last command in args, such as wait $pid.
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
    // The shipped content is read in place, but the data folder lies in the scratch folder: the
    // first run of a test starts without a store, and a second one finds what the first saved.
    std::string Dirs() const {
        return "--content-dir " + (TestSupport::SourceDir() / "content").string() + " --data-dir " +
               (scratch.path() / "data").string();
    }
    // The shipped content with two levels in the list, so that the solver has little to do;
    // empty when the list is not found.
    std::filesystem::path TwoLevelContent() const {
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
        if (list == std::string::npos) return {};
        // The list runs to the first closing bracket after its name; the + 1 takes that bracket
        // into the replaced part, as the new text brings its own.
        size_t end = text.find(']', list);
        text.replace(list, end - list + 1, R"("_levelList": ["Straight", "Aim"])");
        // The temporary stream is flushed and closed at the end of the statement, before an app
        // can read the file.
        std::ofstream(scene) << text;
        return content;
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
        // The sample line above gives 3, Line, won, 2 and 142, five fields; a space in the format
        // matches the two spaces of the output. Lines that yield fewer are skipped. The widths 63
        // and 7 leave room for the terminating zero in the buffers.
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
    // Leaving off the first letter finds both Error and error.
    EXPECT_EQ(std::string::npos, r.err.find("rror")) << r.err;
}

TEST_F(App, HelpNamesEveryOptionAndABadArgumentEndsWithStatusTwo) {
    Result help = RunApp("--help", scratch.path());
    EXPECT_EQ(0, help.status);
    for (const char* option :
         {"--content-dir", "--data-dir", "--debug-log", "--gm-url", "--gm-ca", "--gm-config",
          "--gm-template", "--headless", "--realtime", "--frames", "--seconds", "--autoplay",
          "--runs", "--seed", "--level", "--debug"}) {
        EXPECT_NE(std::string::npos, help.out.find(option)) << option;
    }
    // The GM set-up a newcomer needs: the file's keys, the service's URL and where its key is.
    for (const char* word : {"\"url\"", "\"gameId\"", "\"secretKey\"", "\"caFile\"",
                             "https://127.0.0.1:8443/gm", "PORT=N", "config.json"}) {
        EXPECT_NE(std::string::npos, help.out.find(word)) << word;
    }
    // Status 2 marks a refused command line; the tests below expect 1 when the app cannot start or
    // has logged an error.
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
    // The run has no frame or time limit, so the signal has to end it. wait hands on the app's
    // status, and 0 means a normal exit; death by SIGTERM would show as 143, which is 128 + 15.
    Result r = RunApp("--headless --level 5 --debug show " + Dirs() +
                          " & pid=$!; sleep 1; kill -TERM $pid; wait $pid",
                      scratch.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.out.find("debug options: LEVEL 5")) << r.out;
    // No --level this time: the 5 has to come from the data folder that both runs share.
    Result again = RunApp("--headless --frames 2 --debug show " + Dirs(), scratch.path());
    EXPECT_NE(std::string::npos, again.out.find("debug options: LEVEL 5")) << again.out;
}

TEST_F(App, ALevelFileIsPlayedAloneAndABrokenOneIsRefused) {
    // The copy gets another name so that the printed lines tell it from the Straight level it was
    // made from.
    std::filesystem::path file = scratch.path() / "Level_Probe.json";
    std::filesystem::copy_file(
        TestSupport::SourceDir() / "content" / "levels" / "Level_Straight.json", file);
    Result r = RunApp(
        "--headless --autoplay --runs 2 --seed 1 --level-file " + file.string() + " " + Dirs(),
        scratch.path());
    EXPECT_EQ(0, r.status) << r.out << r.err;
    EXPECT_NE(std::string::npos, r.out.find("level 1  Probe  won")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("level 2  Probe  won")) << "the file plays alone";

    // Overwrites the level with JSON that breaks off after its first key.
    std::ofstream(file) << "{\"name\": ";
    Result broken = RunApp("--headless --frames 2 --level-file " + file.string() + " " + Dirs(),
                           scratch.path());
    EXPECT_EQ(1, broken.status);
    EXPECT_NE(std::string::npos, broken.err.find("Level_Probe.json")) << broken.err;
}

TEST_F(App, ALevelFileThatChangesIsLoadedAgainWhileItPlays) {
    std::filesystem::path levels = TestSupport::SourceDir() / "content" / "levels";
    std::filesystem::path file = scratch.path() / "Level_Probe.json";
    std::filesystem::copy_file(levels / "Level_Straight.json", file);
    // --realtime stretches the run over about three seconds of wall time, so the copy made after
    // one second falls into the middle of play. The new content is another valid level, so the
    // reload should log no error.
    Result r =
        RunApp("--headless --realtime --seconds 3 --level-file " + file.string() + " " + Dirs() +
                   " 2>&1 & pid=$!; sleep 1; cp " + (levels / "Level_Aim.json").string() + " " +
                   file.string() + "; wait $pid",
               scratch.path());
    EXPECT_EQ(0, r.status) << r.out << r.err;
    // The app's log comes on its output here: the shell sends the app's errors there.
    EXPECT_NE(std::string::npos, r.out.find("reloaded " + file.string())) << r.out;
    EXPECT_EQ(std::string::npos, r.out.find("error")) << r.out;
}

TEST_F(App, ABrokenPreferenceStoreStartsOnDefaultsAndSaysSo) {
    std::filesystem::path data = scratch.path() / "data";
    std::filesystem::create_directories(data);
    std::ofstream(data / "prefs.sqlite") << "this is not a database, not even close";
    Result r =
        RunApp("--headless --frames 120 --debug show --content-dir " +
                   (TestSupport::SourceDir() / "content").string() + " --data-dir " + data.string(),
               scratch.path());
    // The game does start, as the debug line checked below shows, yet a logged error is enough to
    // turn the status into 1.
    EXPECT_EQ(1, r.status) << "an error was logged";
    EXPECT_NE(std::string::npos, r.out.find("debug options: LEVEL 1")) << r.out;
    EXPECT_NE(std::string::npos, r.err.find("prefs.sqlite")) << r.err;
    std::ifstream kept(data / "prefs.sqlite");
    std::string first;
    // The text was written without a line break, so one getline reads it whole.
    std::getline(kept, first);
    EXPECT_EQ("this is not a database, not even close", first) << "the file is left as it was";
}

TEST_F(App, AutoplayReportsToTheGmServiceConfiguredInTheDataFolder) {
    GmServerTests::GmServerProcess server(R"("gameSettings": {"trackProgress": true})");
    ASSERT_TRUE(server.IsRunning()) << server.ErrorOutput();
    std::filesystem::path content = TwoLevelContent();
    ASSERT_FALSE(content.empty());
    std::filesystem::path data = scratch.path() / "data";
    std::filesystem::create_directories(data);
    // gm.json in the data folder is enough to configure the service; no --gm-config is passed
    // below.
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
    // One start of the game must send exactly one initialize request, while progress may be
    // reported more than once.
    ASSERT_EQ(1u, initialize.size()) << server.ErrorOutput();
    std::vector<GmServerTests::StoredRequest> progress = server.Stored("updatePlayerProgress");
    ASSERT_FALSE(progress.empty()) << server.ErrorOutput();
    EXPECT_TRUE(progress.front().playerId.has_value());
    EXPECT_NE(std::string::npos, r.err.find("GM: online: " + server.BaseUrl() + " answered"))
        << r.err;
    EXPECT_EQ(std::string::npos, r.err.find(GmServerTests::GmServerProcess::SecretKey)) << r.err;
}

// Without the debug log, one line says why the game plays without the service; the key
// never shows.
TEST_F(App, TheGmClientSaysWhyItIsOfflineWithoutTheDebugLog) {
    struct Case {
        const char* url;
        // 0 when the game plays on without the service, 1 when the configured URL itself is
        // refused.
        int status;
        const char* said;
    };
    for (const Case& c : {
             Case{"https://127.0.0.1:1/gm", 0,
                  "GM: offline: https://127.0.0.1:1/gm did not initialize the game: "},
             Case{"ftp://127.0.0.1/gm", 1, "url ftp://127.0.0.1/gm: "},
             Case{"", 0, "GM: offline: no service URL configured"},
         }) {
        std::filesystem::path data = scratch.path() / "data";
        // The folder is emptied between cases, so that nothing stored in one case reaches the
        // next.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        std::ofstream(data / "gm.json")
            << "{\"url\": \"" << c.url << "\", \"gameId\": 1, \"secretKey\": \"k3y-of-the-test\"}";
        Result r = RunApp("--headless --realtime --seconds 3 " + Dirs(), scratch.path());
        EXPECT_EQ(c.status, r.status) << c.url << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.said)) << c.url << r.err;
        EXPECT_EQ(std::string::npos, (r.out + r.err).find("k3y-of-the-test")) << r.out << r.err;
    }
}

// A demo or a picture without --data-dir leaves the player's store as it was.
TEST_F(App, AutoplayAndScreenshotsWithoutADataFolderLeaveThePlayersStoreAlone) {
    const std::filesystem::path two = TwoLevelContent();
    ASSERT_FALSE(two.empty());
    const std::string content = "--content-dir " + two.string();
    // XDG_DATA_HOME moves the app's default data folder into the scratch folder, so the test can
    // look for a store there without involving the one of the user who runs it.
    const std::filesystem::path home = scratch.path() / "xdg";
    for (const std::string& args :
         {"--headless --autoplay --runs 1 --seconds 60 --seed 1 " + content,
          "--level 7 --frames 3 --screenshot " + (scratch.path() / "shot.png").string() + " " +
              content}) {
        std::filesystem::remove_all(home);
        // The screenshot run is not headless, and SDL's offscreen driver lets it open a window
        // without a display. Leak detection is off because reported leaks would make the exit
        // status non-zero.
        Result r = RunApp(args, scratch.path(),
                          "env XDG_DATA_HOME=" + home.string() +
                              " SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
        EXPECT_EQ(0, r.status) << args << r.err;
        EXPECT_NE(std::string::npos, r.out.find("throwaway")) << r.out;
        EXPECT_FALSE(std::filesystem::exists(home / "ricochet" / "prefs.sqlite")) << args;
    }
}

TEST_F(App, TheGmTemplateIsWrittenOnceAndReadBackByTheGame) {
    const std::filesystem::path file = scratch.path() / "gm.json";
    Result first = RunApp("--gm-template " + file.string(), scratch.path(),
                          "env GM_SERVER_HOME=" + (scratch.path() / "service").string());
    EXPECT_EQ(0, first.status) << first.err;
    EXPECT_NE(std::string::npos, first.out.find("config.json")) << "where the key is";
    // The comparison is for equality, so a permission bit for the group or for others fails it
    // too.
    EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
              std::filesystem::status(file).permissions());
    std::ofstream(file, std::ios::app) << " ";
    Result again = RunApp("--gm-template " + file.string(), scratch.path());
    EXPECT_EQ(1, again.status);
    EXPECT_NE(std::string::npos, again.err.find("exists")) << again.err;
    // The game takes it (the service is not running: it says so and plays on).
    Result played = RunApp("--headless --frames 30 --gm-config " + file.string() + " " + Dirs(),
                           scratch.path());
    EXPECT_EQ(0, played.status) << played.err;
    EXPECT_EQ(std::string::npos, played.err.find("not used")) << played.err;
}

}  // namespace

namespace {

// What the player's store holds after a run.
struct Stored {
    // The initial values match the fallbacks in ReadStore, so the first round can compare against
    // a store that does not exist yet.
    int level = 1;
    int progressLevel = 1;
    int coins = 0;
};

// Call it when the app has ended, as the test process opens the same store itself. The local
// Preferences is gone on return, before the app is started again.
Stored ReadStore(const std::filesystem::path& data) {
    Engine::Preferences prefs(data);
    return {prefs.GetInt("PlayerLevel", 1), prefs.GetInt("gmProgressLevel", 1),
            prefs.GetInt("CurrencyAmount", 0)};
}

// A headless autoplay run is killed with SIGKILL at random moments, a while after its first
// finished run, and started again on the same data folder. After every kill each printed run
// is on disk (its level advance and its reward, neither lost nor paid twice), at most one more
// whose line the kill cut, and the progress tracker's level equals the player's.
TEST_F(App, AKilledRunLosesNoFinishedLevelRunAndPaysNoRewardTwice) {
    const std::filesystem::path content = TwoLevelContent();
    ASSERT_FALSE(content.empty());
    const std::filesystem::path data = scratch.path() / "data";
    const std::filesystem::path out = scratch.path() / "out.txt";
    // A fixed seed repeats the same series of delays; the point in the game where a kill lands
    // still depends on the machine.
    std::mt19937 random(19);
    std::uniform_int_distribution<int> delayMs(0, 1500);
    Stored before;
    int printedRuns = 0;
    for (int kill = 0; kill < 12; ++kill) {
        const double delay = delayMs(random) / 1000.0;
        // The shell starts the app in the background with its output in a file and polls that file
        // up to 1200 times at 0.1 s, about two minutes, for a first level line. After the random
        // delay it kills the app and calls wait, so the process is gone before the store is read.
        // cat then hands the file to RunApp; the status is cat's and is not checked.
        Result r =
            RunApp("--headless --autoplay --content-dir " + content.string() + " --data-dir " +
                       data.string() + " >" + out.string() +
                       " & pid=$!; for i in $(seq 1200); do grep -q '^level ' " + out.string() +
                       " && break; sleep 0.1; done; sleep " + std::to_string(delay) +
                       "; kill -KILL $pid; wait $pid; cat " + out.string(),
                   scratch.path());
        // The expected level starts from the store as the last kill left it and moves on with the
        // won runs; after a lost run the same level is expected again.
        int won = 0, coins = 0, expectedLevel = before.level;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            int level = 0, shots = 0, reward = 0;
            char name[64], result[8];
            if (std::sscanf(l.c_str(), "level %d %63s %7s shots %d coins %d", &level, name, result,
                            &shots, &reward) != 5) {
                continue;
            }
            EXPECT_EQ(expectedLevel, level) << "kill " << kill << ": a run replayed or skipped\n"
                                            << r.out;
            if (std::string(result) == "won") ++won;
            expectedLevel = before.level + won;
            coins += reward;
            ++printedRuns;
        }
        const Stored after = ReadStore(data);
        // Both levels must change together; a kill between two separate writes would leave them
        // apart.
        ASSERT_EQ(after.level, after.progressLevel) << "kill " << kill;
        // A run is stored before its line is printed, so a kill in between leaves one more on
        // disk. With level 5 before and two won lines, a stored 7 gives 0 and a stored 8 gives 1;
        // a negative number means a printed run was lost.
        const int unprinted = after.level - (before.level + won);
        ASSERT_TRUE(unprinted == 0 || unprinted == 1)
            << "kill " << kill << ": stored level " << after.level << ", expected "
            << before.level + won << "\n"
            << r.out;
        // From 500 coins with printed rewards of 120 and 150, a stored 770 gives 0, and 925 gives
        // 155, the reward of a run whose line was cut. A reward missing or paid twice falls
        // outside what the checks below accept.
        const int extra = after.coins - (before.coins + coins);
        if (unprinted == 0) {
            EXPECT_EQ(0, extra) << "kill " << kill << ": a reward stored without its run";
        } else {
            EXPECT_TRUE(extra >= 100 && extra <= 199) << "kill " << kill << ": " << extra;
        }
        // The next round counts from what is stored, so a run whose line was cut is not counted
        // again.
        before = after;
    }
    EXPECT_GE(printedRuns, 12) << "every kill came after a finished run";
}

}  // namespace

namespace {

// A headless autoplay run that also buys in the shop before each shot (a catalogue of
// thousands of items at twice a run's reward, so that a purchase comes every other run, tens
// of them a second, and the items last all the kills) is killed with
// SIGKILL at random moments and started again on the same data folder. After every kill each
// printed purchase is on disk, at most one more whose line the kill cut, and the coins add up:
// the printed runs' balance changes (rewards less the purchases within them), less the
// purchases after the last printed run, plus at most the reward of one run whose line the kill
// cut. A purchase that took the coins without the item, or the item without the coins, is off
// by its price.
TEST_F(App, AKilledPurchaseLosesNeitherTheCoinsNorTheItem) {
    const std::filesystem::path content = TwoLevelContent();
    ASSERT_FALSE(content.empty());
    // Above the highest reward, 199, so that an error of one price cannot look like the reward of
    // a cut run in the coin check.
    constexpr int kPrice = 300;
    {
        std::ofstream items(content / "shop" / "Items.json");
        items << R"({"items": [{"id": "free", "kind": "colour", "name": "Free", "price": 0,)"
              << R"( "color": "#FFFFFF"})";
        for (int i = 0; i < 3000; ++i) {
            items << R"(, {"id": "c)" << i << R"(", "kind": "colour", "name": "C", "price": )"
                  << kPrice << R"(, "color": "#FF0000"})";
        }
        items << "]}";
    }
    const std::filesystem::path data = scratch.path() / "data";
    const std::filesystem::path out = scratch.path() / "out.txt";
    auto count = [](const std::string& owned) {
        // Owned ids are stored with commas between them: free,c0,c1 has two commas and counts as
        // 3.
        return owned.empty() ? 0
                             : 1 + static_cast<int>(std::count(owned.begin(), owned.end(), ','));
    };
    std::mt19937 random(23);
    std::uniform_int_distribution<int> delayMs(0, 1500);
    int coinsBefore = 0, itemsBefore = 0, printedPurchases = 0;
    for (int kill = 0; kill < 10; ++kill) {
        const double delay = delayMs(random) / 1000.0;
        // Works as in the test above, except that the shell waits for a first purchase line before
        // the random delay begins.
        Result r =
            RunApp("--headless --autoplay --autoplay-buys --content-dir " + content.string() +
                       " --data-dir " + data.string() + " >" + out.string() +
                       " & pid=$!; for i in $(seq 1200); do grep -q " + "'^bought ' " +
                       out.string() + " && break; sleep 0.1; done; sleep " + std::to_string(delay) +
                       "; kill -KILL $pid; wait $pid; cat " + out.string(),
                   scratch.path());
        // Opened after the kill and the wait, and gone at the end of the loop body, so the test
        // and the app do not hold the store at the same time.
        Engine::Preferences prefs(data);
        const std::string owned = prefs.GetString("OwnedItems", "");
        const int coins = prefs.GetInt("CurrencyAmount", 0);
        int runChanges = 0, boughtSinceRun = 0, bought = 0;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);) {
            char id[32], name[64], result[8];
            int price = 0, balance = 0, level = 0, shots = 0, change = 0;
            // For the line "bought c12 price 300 coins 45" the fields are c12, 300 and 45. Price
            // and balance are read just to recognise the line; the sums below use kPrice and the
            // stored coins.
            if (std::sscanf(l.c_str(), "bought %31s price %d coins %d", id, &price, &balance) ==
                3) {
                ++bought;
                ++boughtSinceRun;
                // The commas put around both strings make the match exact: c1 is not found in
                // ",c12,c3,", as it would be without them.
                EXPECT_NE(std::string::npos, ("," + owned + ",").find("," + std::string(id) + ","))
                    << "kill " << kill << ": a printed purchase is not stored: " << id;
            } else if (std::sscanf(l.c_str(), "level %d %63s %7s shots %d coins %d", &level, name,
                                   result, &shots, &change) == 5) {
                // The change printed for a run already includes the purchases made within it: a
                // reward of 150 with one purchase shows as -150. The count of open purchases
                // therefore starts again at 0.
                runChanges += change;
                boughtSinceRun = 0;
            }
        }
        printedPurchases += bought;
        // With 4 items before, 2 printed purchases and 7 items stored, the result is 1: a purchase
        // that reached the disk before its line was printed. The coin sum below builds on this
        // number, so a wrong one ends the test.
        const int unprinted = count(owned) - itemsBefore - bought;
        ASSERT_TRUE(unprinted == 0 || unprinted == 1)
            << "kill " << kill << ": " << count(owned) - itemsBefore << " items stored, " << bought
            << " printed\n"
            << r.out;
        // With 100 coins before, run changes of 350 and one purchase since the last run, 150 are
        // expected. A stored 150 gives 0, and 290 gives 140, the reward of a cut run. Coins taken
        // without the item would give -300, or -200 to -101 together with such a reward; an item
        // without the payment gives 300, or 400 to 499. None of these pass.
        const int extra =
            coins - (coinsBefore + runChanges - kPrice * (boughtSinceRun + unprinted));
        EXPECT_TRUE(extra == 0 || (extra >= 100 && extra <= 199))
            << "kill " << kill << ": coins " << coins << ", off by " << extra << "\n"
            << r.out;
        coinsBefore = coins;
        itemsBefore = count(owned);
    }
    // Ten rounds, so this asks for one printed purchase per kill on average and shows that the
    // checks above had something to compare.
    EXPECT_GE(printedPurchases, 10) << "every kill came after a purchase";
}

}  // namespace
