#include "app/AppOptions.h"

#include <cmath>
#include <limits>

#include "engine/compat/Charconv.h"

namespace App {

namespace {

template <class T>
bool ReadNumber(const std::string& text, T min, T max, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = Engine::FromChars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return false;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
    }
    if (value < min || value > max) return false;
    out = value;
    return true;
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value (see --help)";
                return false;
            }
            v = args[++i];
            return true;
        };
        auto bad = [&](const std::string& v, const char* what) {
            error = arg + " " + v + ": expected " + what;
            return false;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            out.help = true;
        } else if (arg == "--headless") {
            out.headless = true;
        } else if (arg == "--realtime") {
            out.realtime = true;
        } else if (arg == "--autoplay") {
            out.autoplay = true;
        } else if (arg == "--debug-log") {
            out.debugLog = true;
        } else if (arg == "--content-dir" || arg == "--data-dir" || arg == "--gm-ca" ||
                   arg == "--gm-config" || arg == "--screenshot" || arg == "--level-file") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "a folder or file path");
            (arg == "--content-dir"  ? out.contentDir
             : arg == "--data-dir"   ? out.dataDir
             : arg == "--gm-ca"      ? out.gmCa
             : arg == "--gm-config"  ? out.gmConfig
             : arg == "--level-file" ? out.levelFile
                                     : out.screenshot) = std::filesystem::path(v);
        } else if (arg == "--gm-url") {
            if (!value(v)) return false;
            if (v.rfind("https://", 0) != 0 && v.rfind("http://", 0) != 0) {
                return bad(v, "an http:// or https:// URL");
            }
            out.gmUrl = v;
        } else if (arg == "--frames") {
            std::int64_t n = 0;
            if (!value(v)) return false;
            if (!ReadNumber<std::int64_t>(v, 1, std::numeric_limits<std::int64_t>::max(), n)) {
                return bad(v, "a whole number of frames, 1 or more");
            }
            out.frames = n;
        } else if (arg == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            if (!ReadNumber<double>(v, 0.0, 1e9, s) || s <= 0) {
                return bad(v, "a number of seconds above 0");
            }
            out.seconds = s;
        } else if (arg == "--runs") {
            std::int64_t n = 0;
            if (!value(v)) return false;
            if (!ReadNumber<std::int64_t>(v, 1, std::numeric_limits<std::int64_t>::max(), n)) {
                return bad(v, "a whole number of level runs, 1 or more");
            }
            out.runs = n;
        } else if (arg == "--seed") {
            std::uint32_t s = 0;
            if (!value(v)) return false;
            if (!ReadNumber<std::uint32_t>(v, 0, std::numeric_limits<std::uint32_t>::max(), s)) {
                return bad(v, "a whole number from 0 to 4294967295");
            }
            out.seed = s;
        } else if (arg == "--level") {
            std::int32_t n = 0;
            if (!value(v)) return false;
            if (!ReadNumber<std::int32_t>(v, 1, std::numeric_limits<std::int32_t>::max(), n)) {
                return bad(v, "a level number, 1 or more");
            }
            out.level = n;
        } else if (arg == "--debug") {
            if (!value(v)) return false;
            std::int32_t n = 0;
            bool known = v == "show" || v == "clear-prefs" ||
                         (v.rfind("level=", 0) == 0 &&
                          ReadNumber<std::int32_t>(v.substr(6), 1,
                                                   std::numeric_limits<std::int32_t>::max(), n));
            if (!known) return bad(v, "show, clear-prefs or level=N");
            out.debugActions.push_back(v);
        } else {
            error = "unknown argument " + arg + " (see --help)";
            return false;
        }
    }
    if (out.runs && !out.autoplay) {
        error = "--runs needs --autoplay";
        return false;
    }
    if (out.frames && out.seconds) {
        error = "--frames and --seconds exclude each other";
        return false;
    }
    return true;
}

std::string HelpText() {
    return R"(usage: ricochet [options]

Plays ricochet. Without --headless the game opens its window (540x960, resizable; the mouse
or a finger aims, Escape is the back key); headless runs play on a fixed 60 fps clock.

  --help                 this text
  --content-dir DIR      the game's data files (default: "content" beside the program)
  --data-dir DIR         where the player's preferences are kept
                         (default: $XDG_DATA_HOME/ricochet or ~/.local/share/ricochet)
  --debug-log            switch every component's log on (also RICOCHET_DEBUG_LOG=1)
  --gm-config FILE       the GM service's settings (see gm.json) from FILE instead of
                         gm.json in the data folder
  --gm-url URL           the game-management service's base URL
  --gm-ca FILE           a CA certificate file the service's certificate must chain to
  --headless             no window: a fixed 60 fps clock, as fast as the machine goes
  --realtime             headless, but no faster than the wall clock (for runs that talk to
                         the GM service, whose replies take wall time)
  --frames N             end after N frames (in the window too, then on the fixed clock)
  --seconds S            end after S seconds of game clock
  --screenshot FILE      in the window: write the last frame to FILE as a PNG at the end
  --autoplay             a bot plays: it aims with the level solver's search and prints a
                         line per finished level run and a summary at the end
  --runs N               with --autoplay: end once N level runs have finished
  --seed N               seed the game's randomness (rewards, coin bursts)
  --level N              start at level N (stored as the player's level)
  --level-file FILE      play the level file FILE alone, loading it again whenever it
                         changes (a level designer's edit shows at once)
  --debug ACTION         the debug options page: "show" opens it, "clear-prefs" clears the
                         stored preferences, "level=N" sets the level number (repeatable;
                         in the window the D key opens and closes the page)

The app ends with status 1 when an error was logged, 2 on a bad command line.
)";
}

}  // namespace App
