#include "app/GameApp.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataPaths.h"
#include "engine/platform/Log.h"
#include "foundation/log/DebugMode.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/LevelRunLog.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/GameTypes.h"
#include "game/screens/CommonUiController.h"
#include "gm/core/KorGm.h"
#include "gm/core/KorGmHostConfig.h"
#include "social/KorFacebookController.h"

namespace App {

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

// Counts the errors written while it lives; the lines still reach the previous sink (or
// standard error).
class ErrorCounter {
public:
    ErrorCounter() {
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

void Collect(const Engine::TemplateNode& node, std::vector<std::string>& out) {
    for (const Engine::ComponentBlueprint& c : node.components) {
        if (c.type != "InGameController") continue;
        for (const auto& [key, value] : c.settings) {
            if (key != "_levelList" || !value.IsList()) continue;
            for (const Engine::Value& name : value.AsList()) {
                if (name.IsString()) out.push_back(name.AsString());
            }
        }
    }
    for (const Engine::TemplateNode& child : node.children)
        Collect(child, out);
}

void ApplyOptions(const AppOptions& options) {
    if (options.contentDir) Engine::Resources::SetContentDir(*options.contentDir);
    if (options.dataDir) Engine::DataPaths::SetUserDataDir(*options.dataDir);
    KorvexLog::ApplyEnvironment();
    if (options.debugLog) KorvexLog::SetDebugModeOn(true);
    if (options.seed) Engine::Random::InitState(*options.seed);
}

// The GM service's host settings: the file in the data folder, then the command line's URL and
// CA file over it. Without a URL the client starts from its cached or default settings.
void ConfigureGm(const AppOptions& options) {
    KorvexGM::KorGmHostConfig config;
    std::filesystem::path file =
        Engine::DataPaths::UserDataDir() / KorvexGM::KorGmHostConfig::FileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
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

std::vector<std::string> LevelListOf(const Engine::Template& scene) {
    std::vector<std::string> names;
    Collect(scene.root(), names);
    return names;
}

int RunGame(const AppOptions& options, FrameDriver& driver, std::ostream& out) {
    ErrorCounter errors;
    ApplyOptions(options);
    Game::RegisterGameTypes();

    std::string error;
    const Engine::Template* scene = Engine::Resources::TryLoad(FirstScene, error);
    if (!scene) {
        Engine::Log::Error("the first scene does not load: " + error);
        return 1;
    }

    std::optional<Game::Autoplay::AutoplayBot> bot;
    if (options.autoplay) {
        std::vector<std::string> levels = LevelListOf(*scene);
        // The solver plays each level hundreds of times: only its errors are worth showing.
        Engine::Log::Sink shown = Engine::Log::SetSink({});
        Engine::Log::SetSink([&shown](Engine::LogChannel channel, std::string_view text) {
            if (channel == Engine::LogChannel::Error || channel == Engine::LogChannel::Exception) {
                shown(channel, text);
            }
        });
        Game::Autoplay::Solutions solutions = Game::Autoplay::SolveLevels(levels);
        Engine::Log::SetSink(std::move(shown));
        out << "autoplay: solved " << solutions.size() << " of " << levels.size() << " levels\n";
        bot.emplace(std::move(solutions));
    }

    Engine::World world;
    ConfigureGm(options);
    KorvexFacebook::KorFacebookController::Initialize();
    Game::KorvexTemplates::UI::Common::Scripts::CommonUiController::Initialize();
    Game::Autoplay::LevelRunLog runs;
    if (options.autoplay) {
        runs.OnRunFinished = [&out](const Game::Autoplay::LevelRunRecord& run) {
            out << Game::Autoplay::LevelRunLog::Format(run) << '\n' << std::flush;
        };
    }
    if (!world.scene().Instantiate(*scene)) return 1;
    if (options.level) Game::DebugOptions::SetLevel(*options.level);
    for (const std::string& action : options.debugActions) {
        if (std::optional<std::string> shown = Game::DebugOptions::Run(action)) {
            out << "debug options: " << *shown << '\n';
        }
    }

    Engine::Application::ClearQuitRequest();
    std::int64_t frames = 0;
    auto enoughRuns = [&] {
        return options.runs && static_cast<std::int64_t>(runs.Runs().size()) >= *options.runs;
    };
    while (!g_stopRequested && !Engine::Application::IsQuitRequested() && !enoughRuns()) {
        std::optional<FrameEvents> events = driver.NextFrame(world);
        if (!events || events->quit) break;
        if (events->focused) world.SendApplicationFocus(*events->focused);
        if (events->paused) world.SendApplicationPause(*events->paused);
        if (bot) bot->BeforeFrame();
        world.Step(events->deltaTime);
        driver.EndFrame(world);
        ++frames;
    }
    world.SendApplicationQuit();

    if (options.autoplay) {
        out << "autoplay: " << runs.Summary() << " in " << frames << " frames ("
            << world.time().time << " s of game time)\n";
    }
    if (errors.errors() > 0) {
        out << errors.errors() << " error(s) logged\n";
        return 1;
    }
    return 0;
}

}  // namespace App
