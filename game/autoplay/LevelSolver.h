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

}  // namespace Game::Autoplay
