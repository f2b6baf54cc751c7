// The game in a browser page: the window is the page's canvas, and the browser calls one
// frame per animation frame (main returns at once and leaves the run to those calls). The
// page's script (page.js) has mounted the user's data folder from IndexedDB and put the
// address's query and the served GM settings into the arguments before main.

#include <emscripten.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/WindowDriver.h"
#include "engine/audio/Audio.h"
#include "engine/core/Connection.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/screens/DebugOptions.h"
#include "gm/core/KorGm.h"

namespace {

struct PageRun {
    std::unique_ptr<App::WindowDriver> driver;
    std::unique_ptr<App::GameSession> session;
    long long bulletsFired = 0;
    bool paused = false;
    bool toldStoreFailed = false;
    Engine::ScopedConnection shots;
};

PageRun* g_run = nullptr;
std::string g_reply;

// The log's lines on the browser's console at their level, so that errors show as errors.
void LogToConsole(Engine::LogChannel channel, std::string_view text) {
    int flags = EM_LOG_CONSOLE;
    if (channel == Engine::LogChannel::Warning) flags |= EM_LOG_WARN;
    if (channel == Engine::LogChannel::Error || channel == Engine::LogChannel::Exception) {
        flags |= EM_LOG_ERROR;
    }
    emscripten_log(flags, "%.*s", static_cast<int>(text.size()), text.data());
}

void ShowStatus(const std::string& text) {
    EM_ASM(
        {
            if (Module["setStatus"]) Module["setStatus"](UTF8ToString($0));
        },
        text.c_str());
}

// A store that cannot be opened (not a database) or written is the player's to know: the
// page says so once, as the game goes on keeping the values in memory.
void TellWhenTheStoreFails() {
    Engine::Preferences& prefs = Engine::Preferences::Shared();
    if (g_run->toldStoreFailed || prefs.IsPersistent()) return;
    g_run->toldStoreFailed = true;
    std::string text =
        "Your saved game could not be used (" + prefs.Error() + "); this visit keeps nothing.";
    EM_ASM(
        {
            if (Module["ricochetNotice"]) Module["ricochetNotice"]("store", UTF8ToString($0));
        },
        text.c_str());
}

void Frame() {
    if (g_run->session->Frame(*g_run->driver)) {
        if (g_run->session->frames() == 1) EM_ASM({ Module["ricochetReady"] = true; });
        TellWhenTheStoreFails();
        return;
    }
    emscripten_cancel_main_loop();
    int status = g_run->session->Finish();
    ShowStatus(status == 0 ? "The game has ended."
                           : "The game has ended with an error (see the console).");
}

}  // namespace

// What the page's tests and tools read and set (page.js wraps them as Module functions). The
// GM player id is the service's answer to the game's first call, 0 until one came; errors
// counts the errors the game logged; screen is the resolution the game renders at, aim the
// character's aim in degrees (positive clockwise seen from above), and canAim whether a press
// now starts an aim.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* ricochet_state() {
    using Game::Scripts::Behaviours::PlayerBehaviour;
    Engine::World* world = g_run ? g_run->session->world() : nullptr;
    const auto* player = world ? world->scene().FindObjectOfType<PlayerBehaviour>() : nullptr;
    char text[320];
    std::snprintf(text, sizeof text,
                  R"({"frames":%lld,"bulletsFired":%lld,"level":%d,"gmPlayerId":%lld,"errors":%d,)"
                  R"("screen":[%d,%d],"aim":%.3f,"canAim":%s})",
                  g_run ? static_cast<long long>(g_run->session->frames()) : 0,
                  g_run ? g_run->bulletsFired : 0, static_cast<int>(Game::DebugOptions::Level()),
                  static_cast<long long>(KorvexGM::KorGm::PlayerId()),
                  g_run ? g_run->session->errorsLogged() : 0, Engine::Screen::Width(),
                  Engine::Screen::Height(),
                  player ? static_cast<double>(Game::Autoplay::AimHeading(player)) : 0.0,
                  player && player->InputAvailable() ? "true" : "false");
    g_reply = text;
    return g_reply.c_str();
}

// The tab hidden (or the page leaving) and shown again, as the application's pause: the game
// saves the player's values when paused. The page calls it at once, from the browser's event,
// because no frame runs in a hidden tab, and none after the page has gone.
EMSCRIPTEN_KEEPALIVE void ricochet_page_visible(int visible) {
    Engine::World* world = g_run ? g_run->session->world() : nullptr;
    if (!world || g_run->paused == !visible) return;
    g_run->paused = !visible;
    Engine::Audio::SetHeld(Engine::Audio::Hold::Paused, g_run->paused);
    world->SendApplicationPause(g_run->paused);
}

EMSCRIPTEN_KEEPALIVE void ricochet_set_preference(const char* key, const char* value) {
    Engine::Preferences::Shared().SetString(key, value);
}

// The stored text, or null when the key holds none.
EMSCRIPTEN_KEEPALIVE const char* ricochet_get_preference(const char* key) {
    Engine::Preferences& prefs = Engine::Preferences::Shared();
    if (!prefs.HasKey(key)) return nullptr;
    g_reply = prefs.GetString(key);
    return g_reply.c_str();
}
}

int main(int argc, char** argv) {
    Engine::Log::SetSink(LogToConsole);
    std::vector<std::string> args(argv + 1, argv + argc);
    App::AppOptions options;
    options.contentDir = "/content";
    std::string error;
    if (!App::ParseOptions(args, options, error)) {
        std::cerr << "ricochet: " << error << '\n';
        ShowStatus("The address asks for something the game does not know: " + error);
        return 2;
    }
    auto run = std::make_unique<PageRun>();
    run->driver = App::WindowDriver::Open(options.frames, options.seconds, error);
    if (!run->driver) {
        std::cerr << "ricochet: " << error << '\n';
        ShowStatus("This browser cannot show the game (WebGL 2 is needed): " + error);
        return 1;
    }
    run->shots = Game::Scripts::Behaviours::PlayerBehaviour::ShootFired.Connect(
        [r = run.get()] { ++r->bulletsFired; });
    run->session = std::make_unique<App::GameSession>(options, std::cout);
    if (!run->session->Start()) {
        ShowStatus("The game's data did not load (see the console).");
        return run->session->Finish();
    }
    // The run lives as long as the page.
    g_run = run.release();
    ShowStatus("");
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
