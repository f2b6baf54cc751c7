/*
 * Runs one session of the game: Start applies the options, prepares the scene and the optional bot
 * and builds the world; Frame steps that world with the front end's events; Finish sends the quit
 * and works out the status. RunGame calls them in this order. They share GameSession::State, whose
 * `failed` and `ended` flags tell Frame to refuse and Finish what to skip. Lines about runs and
 * purchases are gathered in `finishedRuns` during a step and printed after it.
 */
#include "app/GameApp.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/GmStatusLog.h"
#include "app/LevelFileWatcher.h"
#include "engine/audio/Audio.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "foundation/log/DebugMode.h"
#include "game/GameTypes.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/LevelRunLog.h"
#include "game/flow/LevelStartup.h"
#include "game/model/PlayerData.h"
#include "game/model/ShopCatalogue.h"
#include "game/screens/CommonUiController.h"
#include "game/screens/DebugOptions.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmHostConfig.h"
#include "social/KorFacebookController.h"

namespace App {

namespace {

// A volatile sig_atomic_t may be written from a signal handler. Nothing sets it back to 0, so a
// stop request also holds for a later session in the same process.
volatile std::sig_atomic_t g_stopRequested = 0;

// Counts the errors written while it lives; the lines still reach the previous sink (or
// standard error).
class ErrorCounter {
public:
    ErrorCounter() {
        // The sink keeps `this`, so the counter must not move while it lives. The destructor puts
        // the previous sink back, so sinks set in between have to be taken off before that.
        _previous = Engine::Log::SetSink([this](Engine::LogChannel channel, std::string_view text) {
            if (channel == Engine::LogChannel::Error || channel == Engine::LogChannel::Exception) {
                ++_errors;
            }
            if (_previous) {
                _previous(channel, text);
            } else {
                std::cerr << text << '\n';
            }
        });
    }
    ~ErrorCounter() { Engine::Log::SetSink(std::move(_previous)); }
    int errors() const { return _errors; }

private:
    Engine::Log::Sink _previous;
    int _errors = 0;
};

void ApplyOptions(const AppOptions& options) {
    if (options.contentDir) Engine::Resources::SetContentDir(*options.contentDir);
    if (options.dataDir) Engine::DataPaths::SetUserDataDir(*options.dataDir);
    // Read before --debug-log is looked at, so that the option has the last word over the
    // environment.
    KorvexLog::ApplyEnvironment();
    if (options.debugLog) KorvexLog::SetDebugModeOn(true);
    if (options.seed) Engine::Random::InitState(*options.seed);
}

// The GM service's host settings: the file given or the one in the data folder, then the command
// line's URL and CA file over it. Without a URL the client starts from its cached or default
// settings.
void ConfigureGm(const AppOptions& options) {
    KorvexGM::KorGmHostConfig config;
    std::filesystem::path file =
        options.gmConfig ? *options.gmConfig
                         : Engine::DataPaths::UserDataDir() / KorvexGM::KorGmHostConfig::FileName;
    std::error_code ec;
    // A file named by --gm-config is read without asking whether it exists, so that a failure is
    // logged as an error and makes the exit status 1. A missing gm.json in the data folder is
    // passed over. With `ec`, a failed look-up counts as no file and does not throw.
    if (options.gmConfig || std::filesystem::exists(file, ec)) {
        std::string error;
        if (std::optional<KorvexGM::KorGmHostConfig> read =
                KorvexGM::KorGmHostConfig::ReadFile(file, error)) {
            config = std::move(*read);
        } else {
            Engine::Log::Error("the GM configuration is not used: " + error);
        }
    }
    if (options.gmUrl) config.url = *options.gmUrl;
    if (options.gmCa) config.caFile = options.gmCa->string();
    KorvexGM::KorGm::Configure(std::move(config));
}

}  // namespace

void RequestStop() {
    g_stopRequested = 1;
}

// Members are destroyed from the last to the first, so their order matters: `errors` comes before
// the world and is still counting while the world is taken down.
struct GameSession::State {
    State(const AppOptions& o, std::ostream& stream) : options(o), out(stream) {}
    AppOptions options;
    std::ostream& out;
    ErrorCounter errors;
    std::optional<Game::Autoplay::AutoplayBot> bot;
    std::optional<Engine::World> world;
    // Follows the world's GM client, so it goes before the world.
    std::optional<GmStatusLog> gmStatus;
    std::optional<Game::Autoplay::LevelRunLog> runs;
    std::string finishedRuns;  // the lines of the runs that finished in this frame
    std::optional<Engine::Template> levelScene;  // the first scene, playing --level-file
    std::optional<LevelFileWatcher> levelFile;
    std::int64_t frames = 0;
    bool started = false;
    bool failed = false;
    bool ended = false;
};

GameSession::GameSession(const AppOptions& options, std::ostream& out)
    : _state(std::make_unique<State>(options, out)) {}

GameSession::~GameSession() {
    // A session dropped without Finish still sends the quit; one that was never started has
    // nothing to end.
    if (_state->started && !_state->ended) Finish();
}

Engine::World* GameSession::world() {
    return _state->world ? &*_state->world : nullptr;
}

std::int64_t GameSession::frames() const {
    return _state->frames;
}

int GameSession::errorsLogged() const {
    return _state->errors.errors();
}

bool GameSession::Start() {
    State& s = *_state;
    const AppOptions& options = s.options;
    s.started = true;
    // Taken as failed until the last step, so that every early return leaves the flag set.
    s.failed = true;
    ApplyOptions(options);
    Game::RegisterGameTypes();

    std::string error;
    const Engine::Template* scene = Engine::Resources::TryLoad(FirstScene, error);
    if (!scene) {
        Engine::Log::Error("the first scene does not load: " + error);
        return false;
    }
    if (options.levelFile) {
        // The level file goes into the session's own Template and not the one Resources returned.
        // From here `scene` points to it, so the solver and Instantiate both get the prepared
        // scene.
        s.levelScene = *scene;
        s.levelFile.emplace(*options.levelFile);
        if (!s.levelFile->Prepare(*s.levelScene, error)) {
            Engine::Log::Error("the level file is not played: " + error);
            return false;
        }
        scene = &*s.levelScene;
    }

    if (options.autoplay) {
        std::vector<std::string> levels = Game::Scripts::Controllers::LevelListOf(*scene);
        // The solver plays each level hundreds of times: only its errors are worth showing.
        Engine::Log::Sink shown = Engine::Log::SetSink({});
        // Errors go on to the sink just taken off, so ErrorCounter still counts them. The filter
        // refers to the local `shown` and has to be replaced before that goes out of scope, which
        // the SetSink after SolveLevels does.
        Engine::Log::SetSink([&shown](Engine::LogChannel channel, std::string_view text) {
            if (channel == Engine::LogChannel::Error || channel == Engine::LogChannel::Exception) {
                shown(channel, text);
            }
        });
        Game::Autoplay::Solutions solutions = Game::Autoplay::SolveLevels(levels);
        Engine::Log::SetSink(std::move(shown));
        s.out << "autoplay: solved " << solutions.size() << " of " << levels.size() << " levels\n";
        s.bot.emplace(std::move(solutions));
        if (options.autoplayBuys) {
            // Printed after the frame, as the runs are; the purchase is stored by then.
            s.bot->Bought = [&s](const Game::Scripts::Models::ShopItem& item) {
                s.finishedRuns +=
                    "bought " + item.id + " price " + std::to_string(item.price) + " coins " +
                    std::to_string(Game::Scripts::Models::PlayerData::Instance().CurrencyAmount()) +
                    '\n';
            };
        }
    }

    Engine::World& world = s.world.emplace();
    s.runs.emplace();
    ConfigureGm(options);
    // Comes after ConfigureGm, whose result its constructor reads, and before the scene is built,
    // so that it hears of changes made while that happens.
    s.gmStatus.emplace();
    KorvexFacebook::KorFacebookController::Initialize();
    Game::KorvexTemplates::UI::Common::Scripts::CommonUiController::Initialize();
    if (options.autoplay) {
        // Printed after the frame, when the game has stored the run: a printed run is a saved
        // one, even when the process is killed right after the line.
        s.runs->OnRunFinished = [&lines =
                                     s.finishedRuns](const Game::Autoplay::LevelRunRecord& run) {
            lines += Game::Autoplay::LevelRunLog::Format(run) + '\n';
        };
    }
    if (!world.scene().Instantiate(*scene)) return false;
    if (options.level) Game::DebugOptions::SetLevel(*options.level);
    for (const std::string& action : options.debugActions) {
        if (std::optional<std::string> shown = Game::DebugOptions::Run(action)) {
            s.out << "debug options: " << *shown << '\n';
        }
    }
    // A request left from before the run would end it at the first Frame.
    Engine::Application::ClearQuitRequest();
    s.failed = false;
    return true;
}

bool GameSession::Frame(FrameDriver& driver) {
    State& s = *_state;
    if (!s.world || s.failed || s.ended) return false;
    // Looked at before a frame, not after: with --runs 3 the frame in which the third run finishes
    // is completed and its line printed, and the next call returns false without stepping.
    bool enoughRuns =
        s.options.runs && static_cast<std::int64_t>(s.runs->Runs().size()) >= *s.options.runs;
    if (g_stopRequested || Engine::Application::IsQuitRequested() || enoughRuns) return false;
    std::optional<FrameEvents> events = driver.NextFrame(*s.world);
    if (!events || events->quit) return false;
    if (events->focused) {
        // A hold is the opposite of focus: losing it (false) sets the hold, gaining it lifts the
        // hold. `paused` below goes in as it is.
        Engine::Audio::SetHeld(Engine::Audio::Hold::Unfocused, !*events->focused);
        s.world->SendApplicationFocus(*events->focused);
    }
    if (events->paused) {
        Engine::Audio::SetHeld(Engine::Audio::Hold::Paused, *events->paused);
        s.world->SendApplicationPause(*events->paused);
    }
    if (s.bot) s.bot->BeforeFrame();
    if (s.levelFile) s.levelFile->Poll();
    s.world->Step(events->deltaTime);
    if (!s.finishedRuns.empty()) {
        // Flushed so that no finished run's line is left in the stream's buffer when the process
        // is killed.
        s.out << s.finishedRuns << std::flush;
        s.finishedRuns.clear();
    }
    driver.EndFrame(*s.world);
    ++s.frames;
    return true;
}

int GameSession::Finish() {
    State& s = *_state;
    // A second call sends no second quit, but reads the errors afresh, so one logged since the
    // first call turns 0 into 1.
    if (s.ended) return s.failed || s.errors.errors() > 0 ? 1 : 0;
    s.ended = true;
    if (s.failed || !s.world) return 1;
    s.world->SendApplicationQuit();
    if (s.options.autoplay) {
        s.out << "autoplay: " << s.runs->Summary() << " in " << s.frames << " frames ("
              << s.world->time().time << " s of game time)\n";
    }
    // Counted after the quit, so an error logged while the game handles it also gives status 1.
    if (s.errors.errors() > 0) {
        s.out << s.errors.errors() << " error(s) logged\n";
        return 1;
    }
    return 0;
}

int RunGame(const AppOptions& options, FrameDriver& driver, std::ostream& out) {
    GameSession session(options, out);
    if (!session.Start()) return session.Finish();
    // Frame does the work and says whether to go on, so the body is empty.
    while (session.Frame(driver)) {
    }
    return session.Finish();
}

}  // namespace App
