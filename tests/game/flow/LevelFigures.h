#pragma once

#include <optional>
#include <string>

// The difficulty figures the solver tests measure, kept in the tests' working folder for the
// test of the curve, which ctest runs after them (a fixture).
namespace LevelFigures {

void Forget(const std::string& level);
void Keep(const std::string& level, double figure);
// The figure kept for the level, if its test passed.
std::optional<double> Kept(const std::string& level);

}  // namespace LevelFigures
