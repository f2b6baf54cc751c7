/*
 * Checks the command-line parser by itself, with no game started: lists of arguments go in, and a
 * filled AppOptions or an error text comes back. One test passes a long valid line and reads the
 * fields back, the other runs through lines to be refused and looks for telling words in the
 * error. The parses begin from a fresh AppOptions, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {

using App::AppOptions;

// --frames is left out because it excludes --seconds, and --autoplay is in because --runs and
// --autoplay-buys need it; the table in the next test holds those rules.
TEST(AppOptions, EveryOptionIsRead) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(App::ParseOptions({"--content-dir",
                                   "/c",
                                   "--data-dir",
                                   "/d",
                                   "--debug-log",
                                   "--gm-url",
                                   "https://gm.test",
                                   "--gm-ca",
                                   "/ca.pem",
                                   "--headless",
                                   "--realtime",
                                   "--seconds",
                                   "2.5",
                                   "--autoplay",
                                   "--seed",
                                   "7",
                                   "--level",
                                   "12",
                                   "--debug",
                                   "clear-prefs",
                                   "--debug",
                                   "level=3",
                                   "--runs",
                                   "4",
                                   "--gm-config",
                                   "/g.json",
                                   "--gm-template",
                                   "/t.json",
                                   "--autoplay-buys",
                                   "--debug",
                                   "coins=0",
                                   "--debug",
                                   "shop"},
                                  o, error))
        << error;
    EXPECT_EQ("/c", o.contentDir->string());
    EXPECT_EQ("/d", o.dataDir->string());
    EXPECT_TRUE(o.debugLog && o.headless && o.realtime && o.autoplay && !o.help);
    EXPECT_EQ("https://gm.test", *o.gmUrl);
    EXPECT_EQ("/ca.pem", o.gmCa->string());
    EXPECT_EQ("/g.json", o.gmConfig->string());
    EXPECT_EQ("/t.json", o.gmTemplate->string());
    EXPECT_DOUBLE_EQ(2.5, *o.seconds);
    // An option that was not given stays empty, which tells it apart from a given value.
    EXPECT_FALSE(o.frames);
    EXPECT_EQ(4, *o.runs);
    EXPECT_EQ(7u, *o.seed);
    EXPECT_EQ(12, *o.level);
    EXPECT_TRUE(o.autoplayBuys);
    // A repeated --debug adds to the list in the order of the command line. coins=0 passes here,
    // while coins=-1 is refused below.
    EXPECT_EQ((std::vector<std::string>{"clear-prefs", "level=3", "coins=0", "shop"}),
              o.debugActions);
}

TEST(AppOptions, BadArgumentsAreRefusedNamingTheArgument) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    // Several values sit just outside what is accepted: 0 for --frames and --level, a number with
    // a letter after it, nan, which reads as a floating-point value yet is no duration, and
    // 4294967296, which is 2^32 and one more than 32 unsigned bits hold.
    for (const Case& c :
         {Case{{"--frames"}, "--frames needs a value"}, Case{{"--frames", "0"}, "--frames 0"},
          Case{{"--frames", "12x"}, "--frames 12x"}, Case{{"--seconds", "-1"}, "--seconds -1"},
          Case{{"--seconds", "nan"}, "--seconds nan"},
          Case{{"--seed", "4294967296"}, "--seed 4294967296"}, Case{{"--level", "0"}, "--level 0"},
          Case{{"--gm-url", "ftp://x"}, "--gm-url ftp://x"},
          Case{{"--gm-url", "http://gm.example.com"}, "--gm-url http://gm.example.com: "},
          Case{{"--gm-url", "https://127.0.0.1:8443/gm/"}, "must not end with a slash"},
          Case{{"--debug", "level=zero"}, "--debug level=zero"},
          Case{{"--frames", "5", "--seconds", "1"}, "exclude each other"},
          Case{{"--runs", "2"}, "--runs needs --autoplay"},
          Case{{"--autoplay-buys"}, "--autoplay-buys needs --autoplay"},
          Case{{"--debug", "coins=-1"}, "--debug coins=-1"},
          Case{{"--fly"}, "unknown argument --fly"}}) {
        AppOptions o;
        std::string error;
        EXPECT_FALSE(App::ParseOptions(c.args, o, error)) << c.named;
        EXPECT_NE(std::string::npos, error.find(c.named)) << error;
    }
}

}  // namespace
