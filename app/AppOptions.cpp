/*
 * Turns the program's arguments into an AppOptions and writes the help from the same table,
 * kOptions. ParseOptions finds each argument's row, takes the next argument as its value when the
 * row names one, and calls the row's `apply`, which checks the value and stores it or says what
 * was expected. Rules between options are checked once the loop is over. The first failure ends
 * the parse, and what was stored before it stays in `out`.
 */
#include "app/AppOptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/compat/Charconv.h"
#include "gm/core/KorGmHostConfig.h"

namespace App {

namespace {

// The whole of `text` has to be a number: "12x" fails because parsing stops before `end`, and an
// empty text fails too. Both bounds are allowed values. `out` is written only on success, so a
// caller's earlier value survives a failure.
template <class T>
bool ReadNumber(const std::string& text, T min, T max, T& out) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = Engine::FromChars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return false;
    // "nan" has to be caught here: each comparison with NaN is false, so it would pass the range
    // check below.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return false;
    }
    if (value < min || value > max) return false;
    out = value;
    return true;
}

// Stores a value in its member; false with `expected` saying what the value should have been.
using Apply = bool (*)(AppOptions& out, const std::string& value, std::string& expected);

// One option: its name, the name of its value (none for a switch), its help and how it is stored.
// The help's lines after the first are indented under it.
struct Option {
    const char* name;
    const char* value;
    const char* help;
    Apply apply;
};

// The upper bound is the largest T; a greater number does not fit and fails in ReadNumber. `out`
// stays unset, or keeps its earlier value, when the text is refused.
template <class T>
bool WholeNumber(const std::string& v, T min, const char* what, std::optional<T>& out,
                 std::string& expected) {
    T n{};
    if (!ReadNumber<T>(v, min, std::numeric_limits<T>::max(), n)) {
        expected = what;
        return false;
    }
    out = n;
    return true;
}

// The member is a template argument, not a parameter, so that each instantiation is a plain
// function that fits the Apply pointer. Giving a switch twice changes nothing.
template <bool AppOptions::*Member>
bool Switch(AppOptions& out, const std::string&, std::string&) {
    out.*Member = true;
    return true;
}

template <std::optional<std::filesystem::path> AppOptions::*Member>
bool PathOption(AppOptions& out, const std::string& v, std::string& expected) {
    // An empty argument, as in --data-dir "", would otherwise set the optional to an empty path,
    // which later code would take as given. Whether the path exists is not looked at here.
    if (v.empty()) {
        expected = "expected a folder or file path";
        return false;
    }
    out.*Member = std::filesystem::path(v);
    return true;
}

constexpr std::int32_t kMaxLevel = std::numeric_limits<std::int32_t>::max();

// --help has to stay the first row, since Find returns row 0 for -h. The rows' order is the order
// of the help. The lambdas capture nothing, which is what lets them turn into Apply pointers.
constexpr Option kOptions[] = {
    {"--help", nullptr, "this text", Switch<&AppOptions::help>},
    {"--content-dir", "DIR", "the game's data files (default: \"content\" beside the program)",
     PathOption<&AppOptions::contentDir>},
    {"--data-dir", "DIR",
     "where the player's preferences are kept (default:\n"
     "$XDG_DATA_HOME/ricochet or ~/.local/share/ricochet; with\n"
     "--autoplay or --screenshot a throwaway folder, so that a demo\n"
     "leaves the player's level and coins alone)",
     PathOption<&AppOptions::dataDir>},
    {"--debug-log", nullptr, "switch every component's log on (also RICOCHET_DEBUG_LOG=1)",
     Switch<&AppOptions::debugLog>},
    {"--gm-config", "FILE",
     "the GM service's settings from FILE instead of gm.json in the\n"
     "data folder",
     PathOption<&AppOptions::gmConfig>},
    {"--gm-url", "URL", "the GM service's URL, over the settings file's url",
     [](AppOptions& o, const std::string& v, std::string& e) {
         if (!KorvexGM::KorGmHostConfig::IsAllowedUrl(v, e)) return false;
         o.gmUrl = v;
         return true;
     }},
    {"--gm-ca", "FILE", "a CA file the service's certificate must chain to, over caFile",
     PathOption<&AppOptions::gmCa>},
    {"--gm-template", "FILE",
     "write a gm.json for the local GM service to FILE (never over\n"
     "an existing file) and end",
     PathOption<&AppOptions::gmTemplate>},
    {"--headless", nullptr, "no window: a fixed 60 fps clock, as fast as the machine goes",
     Switch<&AppOptions::headless>},
    {"--realtime", nullptr,
     "headless, but no faster than the wall clock (for runs that talk to\n"
     "the GM service, whose replies take wall time)",
     Switch<&AppOptions::realtime>},
    {"--frames", "N", "end after N frames (in the window too, then on the fixed clock)",
     [](AppOptions& o, const std::string& v, std::string& e) {
         return WholeNumber<std::int64_t>(v, 1, "expected a whole number of frames, 1 or more",
                                          o.frames, e);
     }},
    {"--seconds", "S", "end after S seconds of game clock",
     [](AppOptions& o, const std::string& v, std::string& e) {
         double s = 0;
         // ReadNumber lets its lower bound through, so 0 needs the second test: "0" is refused,
         // "0.5" is stored, and 1e9 is the largest value taken.
         if (!ReadNumber<double>(v, 0.0, 1e9, s) || s <= 0) {
             e = "expected a number of seconds above 0";
             return false;
         }
         o.seconds = s;
         return true;
     }},
    {"--screenshot", "FILE", "in the window: write the last frame to FILE as a PNG at the end",
     PathOption<&AppOptions::screenshot>},
    {"--autoplay", nullptr,
     "a bot plays: it aims with the level solver's search and prints a\n"
     "line per finished level run and a summary at the end",
     Switch<&AppOptions::autoplay>},
    {"--runs", "N", "with --autoplay: end once N level runs have finished",
     [](AppOptions& o, const std::string& v, std::string& e) {
         return WholeNumber<std::int64_t>(v, 1, "expected a whole number of level runs, 1 or more",
                                          o.runs, e);
     }},
    {"--autoplay-buys", nullptr,
     "with --autoplay: before each shot the bot buys the cheapest shop\n"
     "item the coins pay for, and prints a line per purchase",
     Switch<&AppOptions::autoplayBuys>},
    {"--seed", "N", "seed the game's randomness (rewards, coin bursts)",
     [](AppOptions& o, const std::string& v, std::string& e) {
         // 4294967295 is the largest std::uint32_t: "4294967296" does not fit the type and is
         // refused, not wrapped round to 0.
         return WholeNumber<std::uint32_t>(v, 0, "expected a whole number from 0 to 4294967295",
                                           o.seed, e);
     }},
    {"--level", "N", "start at level N (stored as the player's level)",
     [](AppOptions& o, const std::string& v, std::string& e) {
         return WholeNumber<std::int32_t>(v, 1, "expected a level number, 1 or more", o.level, e);
     }},
    {"--level-file", "FILE",
     "play the level file FILE alone, loading it again whenever it\n"
     "changes (a level designer's edit shows at once)",
     PathOption<&AppOptions::levelFile>},
    {"--debug", "ACTION",
     "the debug options page: \"show\" opens it, \"clear-prefs\" clears the\n"
     "stored preferences, \"level=N\" sets the level number, \"coins=N\"\n"
     "the coins, \"shop\" opens the shop, \"pause\" opens the pause menu\n"
     "once the level is in play (repeatable; in the window the D key\n"
     "opens and closes the page)",
     [](AppOptions& o, const std::string& v, std::string& e) {
         std::int32_t n = 0;
         // True when `v` starts with the prefix and the rest is a number of at least `least`.
         // "level=12" leaves "12" and passes; "level=" leaves an empty text and "level=0" is below
         // 1, so both fail. "coins=0" passes, its least being 0.
         auto numbered = [&](const char* prefix, std::int32_t least) {
             const std::string p(prefix);
             return v.rfind(p, 0) == 0 &&
                    ReadNumber<std::int32_t>(v.substr(p.size()), least, kMaxLevel, n);
         };
         bool known = v == "show" || v == "clear-prefs" || v == "shop" || v == "pause" ||
                      numbered("level=", 1) || numbered("coins=", 0);
         if (!known) {
             e = "expected show, shop, pause, clear-prefs, level=N or coins=N";
             return false;
         }
         // The action is kept as text and `n` is dropped: the number was read only to refuse a bad
         // one here. Each --debug adds to the list, which GameSession::Start hands on in the same
         // order.
         o.debugActions.push_back(v);
         return true;
     }},
};

// Names have to match in full, and a value is a separate argument: "--frames=10" finds nothing.
// The pointer is into the constant table, so it stays valid; null means unknown.
const Option* Find(const std::string& arg) {
    if (arg == "-h") return &kOptions[0];
    for (const Option& option : kOptions) {
        if (arg == option.name) return &option;
    }
    return nullptr;
}

constexpr std::size_t kHelpColumn = 25;

void AppendOption(std::string& out, const Option& option) {
    std::string head = std::string("  ") + option.name;
    if (option.value) head += std::string(" ") + option.value;
    // At least one blank follows the head, however long it is. "  --seed N" has 10 characters, so
    // max(11, 25) pads it to 25; a head of 30 would get 31 and its help would start further right.
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    out += head;
    for (const char* c = option.help; *c; ++c) {
        out += *c;
        if (*c == '\n') out.append(kHelpColumn, ' ');
    }
    out += '\n';
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Option* option = Find(arg);
        if (!option) {
            error = "unknown argument " + arg + " (see --help)";
            return false;
        }
        std::string value;
        // The next argument is taken whatever it looks like, even if it is itself an option's
        // name. The ++i below moves past it, so that the loop does not look it up as an option.
        if (option->value) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value (see --help)";
                return false;
            }
            value = args[++i];
        }
        std::string expected;
        if (!option->apply(out, value, expected)) {
            error = arg + " " + value + ": " + expected;
            return false;
        }
    }
    // Checked after the loop so that --runs 5 --autoplay and --autoplay --runs 5 are both
    // accepted.
    if (out.runs && !out.autoplay) {
        error = "--runs needs --autoplay";
        return false;
    }
    if (out.autoplayBuys && !out.autoplay) {
        error = "--autoplay-buys needs --autoplay";
        return false;
    }
    if (out.frames && out.seconds) {
        error = "--frames and --seconds exclude each other";
        return false;
    }
    return true;
}

std::string HelpText() {
    std::string text = R"(usage: ricochet [options]

Plays ricochet. Without --headless the game opens its window (540x960, resizable; the mouse
or a finger aims, Escape is the back key); headless runs play on a fixed 60 fps clock.

)";
    for (const Option& option : kOptions)
        AppendOption(text, option);
    // The raw string opens with a line break; the last option's line has already ended, so this
    // leaves an empty line before the paragraph.
    text += R"(
The GM service: the game reads gm.json in the data folder (or the --gm-config file), a JSON
object with "url" (the service's URL: the local service's is https://127.0.0.1:8443/gm, its
address with /gm; https anywhere, plain http only on this machine), "gameId" (1 for the
local service), "secretKey" (that game's key, sent only to the service) and "caFile" (a CA
file to trust). services/gm-server/run starts the local service (PORT=N for another port)
and keeps its state in ~/.local/share/ricochet-gm-server ($GM_SERVER_HOME): the game id and
secret key in config.json, the CA in tls/ca.pem. --gm-template writes such a file with that
URL and CA; scripts/play writes and passes one itself.

The app ends with status 1 when an error was logged, 2 on a bad command line.
)";
    return text;
}

}  // namespace App
