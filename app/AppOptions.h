#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

// What the command line asks of the app.
struct AppOptions {
    bool help = false;
    std::optional<std::filesystem::path> contentDir;
    std::optional<std::filesystem::path> dataDir;
    bool debugLog = false;
    std::optional<std::string> gmUrl;
    std::optional<std::filesystem::path> gmCa;
    // The GM host settings file read instead of the data folder's gm.json.
    std::optional<std::filesystem::path> gmConfig;
    // A gm.json for the local GM service is written there, and the app ends.
    std::optional<std::filesystem::path> gmTemplate;
    bool headless = false;
    bool realtime = false;
    std::optional<std::int64_t> frames;
    std::optional<double> seconds;
    bool autoplay = false;
    std::optional<std::int64_t> runs;  // with autoplay: end after this many level runs
    bool autoplayBuys = false;         // with autoplay: the bot buys in the shop
    std::optional<std::uint32_t> seed;
    std::optional<std::int32_t> level;
    // Played alone in place of the first scene's levels, and loaded again when it changes.
    std::optional<std::filesystem::path> levelFile;
    // Windowed: the last frame is written there as a PNG when the run ends.
    std::optional<std::filesystem::path> screenshot;
    // The debug options page: its actions, in order ("clear-prefs", "level=N", "coins=N",
    // "show", "shop").
    std::vector<std::string> debugActions;
};

// Reads the arguments after the program name. False with a message naming the argument
// when one is unknown, lacks its value or has a value out of range.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);

// The --help text: every option of the table ParseOptions reads, and the GM set-up.
std::string HelpText();

}  // namespace App
