/*
 * Checks how level files outside the shipped content are judged, registered and put into the first
 * scene. Most inputs are made from one shipped level by a single text replacement, written to a
 * temporary folder and handed over by path. The resource cache is cleared after each test, so a
 * level loaded in one does not carry over to the next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Resources.h"
#include "game/autoplay/LevelCheck.h"
#include "game/flow/LevelStartup.h"
#include "tests/game/support/GameTest.h"
#include "tests/support/TempDir.h"

namespace {

using Game::Autoplay::CheckLevelFile;
using Game::Autoplay::SolverOptions;
namespace Controllers = Game::Scripts::Controllers;

// A coarse grid of aims: the search's verdicts without its hundreds of plays.
const SolverOptions kCoarse{-80, 80, 4, 3};

std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class LevelFile : public GameTestSupport::GameTest {
protected:
    void TearDown() override {
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }
    // A shipped level's file, copied as `file` with `from` replaced by `to`.
    std::filesystem::path Write(const std::string& file, const std::string& from = "",
                                const std::string& to = "") {
        std::string text =
            Read(TestSupport::SourceDir() / "content" / "levels" / "Level_Straight.json");
        // The text to replace must occur in the shipped file: otherwise find gives npos and
        // replace throws, so a case cannot quietly run on an unaltered copy.
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(folder.path() / file) << text;
        return folder.path() / file;
    }
    TestSupport::TempDir folder;
};

TEST_F(LevelFile, AWinnableFileIsReportedWithItsShotsAndDifficulty) {
    Game::Autoplay::LevelReport report = CheckLevelFile(Write("Level_Probe.json"), kCoarse);
    EXPECT_EQ("Probe", report.name);
    EXPECT_EQ(0u, report.Summary().find("winnable in 1 shot, difficulty ")) << report.Summary();
    // Strictly between 0 and 1: some aims on the coarse grid win and some do not.
    EXPECT_GT(report.difficulty.WinningShare(), 0);
    EXPECT_LT(report.difficulty.WinningShare(), 1);
}

TEST_F(LevelFile, AFileThatIsNoWinnableLevelSaysWhy) {
    expectNoErrors = false;
    struct Case {
        std::filesystem::path file;
        const char* says;
    };
    // The whole list is built before the first check, so each case needs its own file name or a
    // later one would overwrite it. The first path is never written.
    for (const Case& c : {
             Case{folder.path() / "Level_Missing.json", "cannot be read"},
             Case{Write("Level_Cut.json", "\"components\"", "\"components\" ]"), "Level_Cut.json"},
             Case{Write("Level_Kind.json", "\"EndGameBehaviour\"", "\"Nope\""), "Nope"},
             Case{Write("Level_Root.json", "\"LevelBehaviour\"", "\"EndGameBehaviour\""),
                  "not a level"},
             Case{Write("Level_Hard.json", "\"Prefabs/Enemy\",",
                        "\"Prefabs/Enemy\", \"settings\": {\"EnemyBehaviour\": {\"_health\": 9}},"),
                  "the best 3 shots leave"},
         }) {
        std::string summary = CheckLevelFile(c.file, kCoarse).Summary();
        // Position 0 means that the summary begins with this text, not merely contains it.
        EXPECT_EQ(0u, summary.find("not winnable: ")) << summary;
        EXPECT_NE(std::string::npos, summary.find(c.says)) << summary;
    }
}

TEST_F(LevelFile, ABrokenFileLeavesTheLevelItWouldReplace) {
    std::string error;
    ASSERT_EQ(std::optional<std::string>("Probe"),
              Controllers::RegisterLevelFile(Write("Level_Probe.json"), error))
        << error;
    ASSERT_NE(nullptr, Engine::Resources::Load("Levels/Level_Probe"));
    // Overwrites the registered file itself with JSON that breaks off, so the later load can
    // succeed only if the earlier level was kept.
    std::ofstream(folder.path() / "Level_Probe.json") << "{\"name\": ";
    EXPECT_FALSE(Controllers::RegisterLevelFile(folder.path() / "Level_Probe.json", error));
    EXPECT_NE(std::string::npos, error.find("Level_Probe.json")) << error;
    EXPECT_NE(nullptr, Engine::Resources::Load("Levels/Level_Probe")) << "the first one stays";
}

TEST_F(LevelFile, TheFirstSceneCanBeMadeToPlayOneLevel) {
    std::string error;
    const Engine::Template* scene = Engine::Resources::TryLoad(Controllers::kFirstScene, error);
    ASSERT_NE(nullptr, scene) << error;
    // The list is changed in a copy because the loaded template belongs to the resources; the last
    // check shows that the two do not share their list.
    Engine::Template copy = *scene;
    ASSERT_TRUE(Controllers::SetLevelList(copy, {"Probe"}));
    EXPECT_EQ(std::vector<std::string>{"Probe"}, Controllers::LevelListOf(copy));
    EXPECT_LT(1u, Controllers::LevelListOf(*scene).size()) << "the loaded scene is unchanged";
}

}  // namespace
