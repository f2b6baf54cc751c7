// The level designer's check: whether a level file is winnable with the magazine's three
// bullets and how hard the solver's search found it, or the difficulty curve of the first
// scene's levels.
//   level_check [--content-dir DIR] FILE...
//   level_check [--content-dir DIR] --shipped
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "game/GameTypes.h"
#include "game/autoplay/LevelCheck.h"
#include "game/flow/LevelStartup.h"

namespace {

// Status 2 marks a command line that could not be understood; a level that fails its check ends
// the program with 1 instead.
int Usage() {
    std::cerr << "usage: level_check [--content-dir DIR] FILE...\n"
                 "       level_check [--content-dir DIR] --shipped\n"
                 "Each level file: \"winnable in N shots, difficulty D\" or why it is not;\n"
                 "--shipped: the table of the first scene's levels in order.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path content = RICOCHET_CONTENT_DIR;
    std::vector<std::filesystem::path> files;
    bool shipped = false;
    for (int i = 1; i < argc; ++i) {
        // A trailing --content-dir with no value after it fails the `i + 1 < argc` test and falls
        // to the '-' branch below, which prints the usage.
        if (std::strcmp(argv[i], "--content-dir") == 0 && i + 1 < argc) {
            content = argv[++i];
        } else if (std::strcmp(argv[i], "--shipped") == 0) {
            shipped = true;
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            files.emplace_back(argv[i]);
        }
    }
    // Exactly one mode must be chosen. With --shipped and a file both sides are true, with neither
    // both are false, and either way the usage is printed.
    if (shipped == !files.empty()) return Usage();
    Engine::Resources::SetContentDir(content);
    Game::RegisterGameTypes();

    if (shipped) {
        std::string error;
        std::vector<std::string> names = Game::Scripts::Controllers::ShippedLevels(error);
        // An empty list counts as a failure, so a run that checked nothing cannot end with 0.
        if (names.empty()) {
            std::cerr << "level_check: " << error << '\n';
            return 1;
        }
        std::vector<Game::Autoplay::LevelReport> reports;
        bool all = true;
        for (const std::string& name : names) {
            reports.push_back(Game::Autoplay::CheckLevel(name));
            // The check has already run when `all` is updated, so one bad level does not keep the
            // later ones out of the table; it only turns the exit status to 1.
            all = all && reports.back().problem.empty();
        }
        std::cout << Game::Autoplay::CurveTable(reports);
        return all ? 0 : 1;
    }
    bool all = true;
    for (const std::filesystem::path& file : files) {
        Game::Autoplay::LevelReport report = Game::Autoplay::CheckLevelFile(file);
        std::cout << file.string() << ": " << report.Summary() << '\n';
        // Once false, `all` stays false, while the loop still prints a line for each remaining
        // file.
        all = all && report.problem.empty();
    }
    return all ? 0 : 1;
}
