#include "game/autoplay/LevelSolver.h"

#include <cmath>

#include "game/autoplay/LevelRun.h"

namespace Game::Autoplay {

namespace {

// One shot's sweep over the grid of headings after the shots in `prefix`. A heading's score
// is the enemies' health it leaves, -1 for a win: the lower the better.
struct Sweep {
    int bestScore = 0;
    int best = 0;                    // headings with the best score
    int total = 0;                   // headings tried
    float runStart = 0, runEnd = 0;  // the widest run of best headings

    bool Won() const { return best > 0 && bestScore < 0; }
    float Middle() const { return (runStart + runEnd) / 2; }
};

// Sweeps one shot. With `whole` false it stops at the first heading that wins.
Sweep SweepShot(std::string_view level, const Solution& prefix, const SolverOptions& options,
                bool whole) {
    Sweep sweep;
    float currentStart = 0;  // the run being measured
    bool inBestRun = false;  // the previous heading was one of the best
    for (float h = options.minHeading; h <= options.maxHeading; h += options.step) {
        Solution attempt = prefix;
        attempt.push_back(h);
        Attempt result = PlayLevel(level, attempt);
        int score = result.won ? -1 : result.remainingHealth;
        ++sweep.total;
        if (sweep.best == 0 || score < sweep.bestScore) {
            sweep.bestScore = score;
            sweep.best = 1;
            sweep.runStart = sweep.runEnd = currentStart = h;
            inBestRun = true;
            if (result.won && !whole) return sweep;
        } else if (score == sweep.bestScore) {
            ++sweep.best;
            if (!inBestRun) currentStart = h;
            inBestRun = true;
            if (h - currentStart > sweep.runEnd - sweep.runStart) {
                sweep.runStart = currentStart;
                sweep.runEnd = h;
            }
        } else {
            inBestRun = false;
        }
    }
    return sweep;
}

}  // namespace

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
        Sweep sweep = SweepShot(level, prefix, options, false);
        if (sweep.Won()) {
            prefix.push_back(sweep.runStart);
            return prefix;
        }
        prefix.push_back(sweep.Middle());
    }
    return std::nullopt;
}

Difficulty MeasureLevel(std::string_view level, const SolverOptions& options) {
    Difficulty d;
    Solution prefix;
    for (int shot = 0; shot < options.shots; ++shot) {
        Sweep sweep = SweepShot(level, prefix, options, true);
        prefix.push_back(sweep.Middle());
        d.shares.push_back(sweep.total ? static_cast<float>(sweep.best) / sweep.total : 0);
        d.remainingHealth = sweep.Won() ? 0 : sweep.bestScore;
        if (sweep.Won()) {
            d.solution = prefix;
            return d;
        }
    }
    return d;
}

double Difficulty::WinningShare() const {
    if (!solution) return 0;
    double share = 1;
    for (float s : shares)
        share *= s;
    return share;
}

double Difficulty::Figure() const {
    double share = WinningShare();
    return share > 0 ? -std::log10(share) : INFINITY;
}

}  // namespace Game::Autoplay
