#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelSolver.h"
#include "game/flow/LevelStartup.h"
#include "tests/game/flow/LevelFigures.h"
#include "tests/game/support/GameTest.h"
#include "tests/support/TempDir.h"

namespace {

// The first scene's levels in play order (the test's cases are made before a fixture sets
// the content folder up). A scene that does not read lists nothing, which the test of the
// list reports.
std::vector<std::string> ShippedLevels() {
    Game::RegisterGameTypes();
    Engine::Resources::SetContentDir(TestSupport::SourceDir() / "content");
    std::string error;
    std::vector<std::string> names = Game::Scripts::Controllers::ShippedLevels(error);
    Engine::Resources::SetContentDir({});
    return names;
}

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

TEST(ShippedLevels, EveryLevelFileIsInTheFirstScenesList) {
    std::vector<std::string> files = LevelFiles(), listed = ShippedLevels();
    std::sort(files.begin(), files.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, files);
}

// Each level's search also measures its difficulty, which it leaves for the test of the
// curve (LevelFigures).
TEST_P(ShippedLevel, SolverFindsThreeShotsThatWin) {
    LevelFigures::Forget(GetParam());
    Game::Autoplay::Difficulty difficulty = Game::Autoplay::MeasureLevel(GetParam());
    ASSERT_TRUE(difficulty.solution.has_value()) << "no winning aim found for " << GetParam();
    EXPECT_LE(difficulty.solution->size(), 3u);
    ASSERT_TRUE(Game::Autoplay::PlayLevel(GetParam(), *difficulty.solution).won)
        << "the solution replays to a win";
    LevelFigures::Keep(GetParam(), difficulty.Figure());
}

INSTANTIATE_TEST_SUITE_P(Content, ShippedLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const auto& info) { return info.param; });

}  // namespace
