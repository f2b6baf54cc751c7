#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/autoplay/LevelSolver.h"

namespace Game::Autoplay {

// What the level designer's check says of one level.
struct LevelReport {
    std::string name;
    // Why the level cannot be played or won; empty when it is winnable.
    std::string problem;
    Difficulty difficulty;

    // "winnable in 2 shots, difficulty 2.41 (0.39% of the grid's aim sequences win)", or
    // "not winnable: ..." with the reason.
    std::string Summary() const;
};

// Measures a level of the content folder by name ("Aim" for Levels/Level_Aim).
LevelReport CheckLevel(const std::string& name, const SolverOptions& options = {});

// Reads a level file, registers it as the level named by the file ("Level_Gate.json" is
// "Gate"; any other name is taken whole) and measures it. A file that does not read, or
// whose root is not a level, is reported with the loader's message.
LevelReport CheckLevelFile(const std::filesystem::path& file, const SolverOptions& options = {});

// The difficulty figures of the levels in order, one line each, under a header.
std::string CurveTable(const std::vector<LevelReport>& reports);

}  // namespace Game::Autoplay
