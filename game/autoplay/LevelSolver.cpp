/*
 * Searches for winning headings by replaying the level from its start for each candidate, so no
 * attempt inherits state from another. The search is greedy: once a shot's heading is chosen it
 * stays fixed, and later shots are tried behind it without going back.
 */
#include "game/autoplay/LevelSolver.h"

#include "game/autoplay/LevelRun.h"

namespace Game::Autoplay {

Attempt PlayLevel(std::string_view level, const Solution& headings) {
    LevelRun run(level);
    Attempt attempt;
    if (!run.Loaded()) return attempt;
    for (float heading : headings) {
        // The level can end before all headings are used; the rest are then dropped.
        if (!run.WaitUntilReady()) break;
        run.Shoot(heading);
    }
    run.Finish();
    attempt.won = run.Outcome() == std::optional<bool>(true);
    attempt.remainingHealth = run.RemainingHealth();
    return attempt;
}

std::optional<Solution> SolveLevel(std::string_view level, const SolverOptions& options) {
    Solution prefix;
    for (int shot = 0; shot < options.shots; ++shot) {
        int bestHealth = -1;
        float runStart = 0, runEnd = 0;  // the widest run of best headings so far
        float currentStart = 0;          // the run being measured
        bool inBestRun = false;          // the previous heading was one of the best
        // With the default options this is 161 headings a shot, so at most 483 replays.
        for (float h = options.minHeading; h <= options.maxHeading; h += options.step) {
            Solution attempt = prefix;
            attempt.push_back(h);
            Attempt result = PlayLevel(level, attempt);
            if (result.won) return attempt;
            if (bestHealth < 0 || result.remainingHealth < bestHealth) {
                bestHealth = result.remainingHealth;
                runStart = runEnd = currentStart = h;
                inBestRun = true;
            } else if (result.remainingHealth == bestHealth) {
                if (!inBestRun) currentStart = h;
                inBestRun = true;
                // Strictly wider, so the first of two equally wide runs is kept.
                if (h - currentStart > runEnd - runStart) {
                    runStart = currentStart;
                    runEnd = h;
                }
            } else {
                inBestRun = false;
            }
        }
        // If 10, 11, 12 and 30 tie for the least health, the run 10 to 12 wins and 11 is added.
        prefix.push_back((runStart + runEnd) / 2);
    }
    return std::nullopt;
}

}  // namespace Game::Autoplay
