/*
 * Stores one number per level in a small text file under a relative folder, so a later process
 * started in the same working folder can read it back.
 */
#include "tests/game/flow/LevelFigures.h"

#include <filesystem>
#include <fstream>

namespace LevelFigures {

namespace {

std::filesystem::path FileOf(const std::string& level) {
    return std::filesystem::path("level-figures") / (level + ".txt");
}

}  // namespace

void Forget(const std::string& level) {
    std::error_code ec;
    std::filesystem::remove(FileOf(level), ec);
}

void Keep(const std::string& level, double figure) {
    std::filesystem::create_directories(FileOf(level).parent_path());
    std::ofstream(FileOf(level)) << figure << '\n';
}

std::optional<double> Kept(const std::string& level) {
    std::ifstream in(FileOf(level));
    double figure = 0;
    // A missing file fails this read just as unreadable text does.
    if (!(in >> figure)) return std::nullopt;
    return figure;
}

}  // namespace LevelFigures
