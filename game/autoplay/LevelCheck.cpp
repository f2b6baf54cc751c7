/*
 * Turns the solver's measurement of a level into a report for the level designer. CheckLevelFile
 * registers a file and passes its level name to CheckLevel, which measures it while listening to
 * the log for errors. The outcome is either a problem text or a solved difficulty, and Summary and
 * CurveTable rely on this: an empty problem means that the solution is present.
 */
#include "game/autoplay/LevelCheck.h"

#include <cstdio>
#include <sstream>

#include "engine/platform/Log.h"
#include "game/flow/LevelStartup.h"

namespace Game::Autoplay {

namespace {

std::string Fixed(double value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// A share as a percentage with three significant digits ("0.0123%").
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g%%", share * 100);
    return text;
}

// Runs `work` with the log's errors kept for the report and the rest dropped (the search
// plays the level hundreds of times).
template <class F>
std::string FirstError(F&& work) {
    // Later errors are ignored, as they may merely follow from the first.
    std::string first;
    Engine::Log::Sink previous =
        Engine::Log::SetSink([&first](Engine::LogChannel channel, std::string_view text) {
            bool error =
                channel == Engine::LogChannel::Error || channel == Engine::LogChannel::Exception;
            if (error && first.empty()) first = std::string(text);
        });
    work();
    // The previous sink must come back before returning, because the temporary one refers to the
    // local string.
    Engine::Log::SetSink(std::move(previous));
    return first;
}

}  // namespace

std::string LevelReport::Summary() const {
    if (!problem.empty()) return "not winnable: " + problem;
    const std::size_t shots = difficulty.solution->size();
    return "winnable in " + std::to_string(shots) + (shots == 1 ? " shot" : " shots") +
           ", difficulty " + Fixed(difficulty.Figure(), 2) + " (" +
           Percent(difficulty.WinningShare()) + " of the grid's aim sequences win)";
}

LevelReport CheckLevel(const std::string& name, const SolverOptions& options) {
    LevelReport report{name, {}, {}};
    std::string error = FirstError([&] { report.difficulty = MeasureLevel(name, options); });
    if (!error.empty()) {
        // A logged error outranks the measurement: the level counts as not winnable even if a
        // solution was found.
        report.problem = error;
    } else if (!report.difficulty.solution) {
        report.problem = "the best " + std::to_string(options.shots) + " shots leave " +
                         std::to_string(report.difficulty.remainingHealth) +
                         " hit points of the enemies standing";
    }
    return report;
}

LevelReport CheckLevelFile(const std::filesystem::path& file, const SolverOptions& options) {
    std::string error;
    std::optional<std::string> name = Scripts::Controllers::RegisterLevelFile(file, error);
    // Without a registered name the report falls back on the file name less its extension, so
    // "Level_Gate.json" appears as "Level_Gate".
    if (!name) return {file.stem().string(), error, {}};
    return CheckLevel(*name, options);
}

std::string CurveTable(const std::vector<LevelReport>& reports) {
    std::ostringstream out;
    out << "| # | level | shots | winning aims | difficulty |\n|---|---|---|---|---|\n";
    int number = 0;
    for (const LevelReport& r : reports) {
        out << "| " << ++number << " | " << r.name << " | ";
        // A level with a problem keeps its number in the table and shows its reason in the
        // difficulty column, as it has no figures to print.
        if (!r.problem.empty()) {
            out << "- | - | " << r.Summary() << " |\n";
            continue;
        }
        out << r.difficulty.solution->size() << " | " << Percent(r.difficulty.WinningShare())
            << " | " << Fixed(r.difficulty.Figure(), 2) << " |\n";
    }
    return out.str();
}

}  // namespace Game::Autoplay
