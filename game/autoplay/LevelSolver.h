#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace Game::Autoplay {

// Aim headings in degrees, one a shot, that win a level.
using Solution = std::vector<float>;

struct SolverOptions {
    float minHeading = -80;
    float maxHeading = 80;
    float step = 1;
    int shots = 3;
};

// Plays the level from its start with these headings, in a world of its own; returns
// whether it was won and the enemies' hit points left.
struct Attempt {
    bool won = false;
    int remainingHealth = 0;
};
Attempt PlayLevel(std::string_view level, const Solution& headings);

// Searches the aim headings shot by shot in the headless engine: each shot takes the heading
// that leaves the least enemy health (the middle of the widest run of equal best headings,
// so that the shot does not graze an edge). Returns the winning headings, or nothing.
std::optional<Solution> SolveLevel(std::string_view level, const SolverOptions& options = {});

// How hard the search found a level: its shots, and for each the share of the grid of aims
// that did as well as the best one (for the last shot, that won).
struct Difficulty {
    std::optional<Solution> solution;
    // Hit points left after the best shots, when the level was not won.
    int remainingHealth = 0;
    std::vector<float> shares;

    // The share of the grid's aim sequences, along the search's path, that win: the product
    // of the shares (0 when the level was not won).
    double WinningShare() const;
    // -log10 of the winning share: a level that one aim in ten wins is 1, one in a hundred 2.
    double Figure() const;
};
// The search of SolveLevel, which also sweeps the last shot's whole grid to count the
// winning aims, and takes the middle of their widest run.
Difficulty MeasureLevel(std::string_view level, const SolverOptions& options = {});

}  // namespace Game::Autoplay
