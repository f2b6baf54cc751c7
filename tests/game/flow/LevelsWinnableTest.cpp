#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/autoplay/LevelSolver.h"
#include "tests/game/support/GameTest.h"
#include "tests/support/TempDir.h"

namespace {

// The shipped levels, in the order they teach: a straight shot, aiming, pass-through kills,
// one bounce, two bounces, a line of enemies, a gate that multiplies, obstacles to avoid, a
// run-trigger enemy, several hit points, and two that mix it all.
const std::vector<std::string> kLevels = {"Straight",   "Aim",         "Line",  "Bounce",
                                          "TwoBumpers", "PassThrough", "Gate",  "Obstacles",
                                          "Run",        "Tough",       "Mixed", "Finale"};

// The level files in the content folder, but the benchmarks' stress level.
std::vector<std::string> LevelFiles() {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(TestSupport::SourceDir() / "content" / "levels")) {
        std::string file = entry.path().stem().string();
        if (file.rfind("Level_", 0) == 0 && file != "Level_Stress") names.push_back(file.substr(6));
    }
    return names;
}

class ShippedLevel : public GameTestSupport::GameTest,
                     public ::testing::WithParamInterface<std::string> {};

TEST(ShippedLevels, EveryLevelFileIsListedHere) {
    std::vector<std::string> files = LevelFiles(), listed = kLevels;
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, files);
}

TEST_P(ShippedLevel, SolverFindsThreeShotsThatWin) {
    std::optional<Game::Autoplay::Solution> solution = Game::Autoplay::SolveLevel(GetParam());
    ASSERT_TRUE(solution.has_value()) << "no winning aim found for " << GetParam();
    EXPECT_LE(solution->size(), 3u);
    EXPECT_TRUE(Game::Autoplay::PlayLevel(GetParam(), *solution).won)
        << "the solution replays to a win";
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedLevel, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return info.param; });

}  // namespace
