// A window on one level, for looking at the renderer's work until the game's app opens
// levels itself: viewer [--level Straight] [--frames N --screenshot out.png] [--drag dx]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Input.h"
#include "game/flow/GameTypes.h"
#include "game/flow/LevelStartup.h"

using namespace Engine;

// Loads a level, steps it until the window closes or the frame count is reached, then prints the
// last statistics and saves a screenshot if asked. Setup and screenshot failures return 1.
int main(int argc, char** argv) {
    std::string level = "Straight", screenshot;
    int frames = -1;
    float drag = 0;
    // Options are read in pairs. An unknown name is skipped with its value, and a last option
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--level"))
            level = argv[i + 1];
        else if (!std::strcmp(argv[i], "--frames"))
            frames = std::stoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--screenshot"))
            screenshot = argv[i + 1];
        else if (!std::strcmp(argv[i], "--drag"))
            drag = std::stof(argv[i + 1]);
    }
    // The game's types are registered and the content folder is set before StartLevel needs them.
    Game::RegisterGameTypes();
    Resources::SetContentDir(RICOCHET_SOURCE_DIR "/content");
    std::string error;
    Window::Options options;
    // A counted run does not wait for the display; an open-ended one does.
    options.vsync = frames < 0;
    auto window = Window::Open(options, error);
    if (!window) {
        std::fprintf(stderr, "viewer: %s\n", error.c_str());
        return 1;
    }
    std::printf("viewer: %s\n", window->glVersion().c_str());
    // Declared after the window, so the world is destroyed first.
    World world;
    RenderSystem& renderer = RenderSystem::Of(world);
    if (!renderer.Attach(*window, error)) {
        std::fprintf(stderr, "viewer: %s\n", error.c_str());
        return 1;
    }
    if (!Game::Scripts::Controllers::StartLevel(world.scene(), level)) {
        std::fprintf(stderr, "viewer: level %s did not load\n", level.c_str());
        return 1;
    }
    // Taken after loading, so the first step does not include the load time.
    auto last = std::chrono::steady_clock::now();
    for (int frame = 0; frames < 0 || frame < frames; ++frame) {
        if (!window->PumpEvents(world)) break;
        if (frames >= 0) {
            // A scripted run: 60 fps of game time, an optional drag in its middle.
            Vector2 c(Screen::Width() * 0.5f, Screen::Height() * 0.5f);
            // With 60 frames and a drag of 100, the press comes at frame 30 in the centre, the
            // move to +50 at 31 and to +100 at 32. The whole drag needs at least 5 frames: with 4
            // it would end at frame 4, which is not run.
            if (drag != 0 && frame == frames / 2) Input::QueuePointerDown(c);
            if (drag != 0 && frame == frames / 2 + 1)
                Input::QueuePointerMove({c.x + drag / 2, c.y});
            if (drag != 0 && frame == frames / 2 + 2) Input::QueuePointerMove({c.x + drag, c.y});
            // The fixed step makes game time depend on the frame count alone, not on the machine's
            // speed.
            world.Step(1.0f / 60);
        } else {
            auto now = std::chrono::steady_clock::now();
            // Interactive runs advance by the real time since the previous step.
            world.Step(std::chrono::duration<float>(now - last).count());
            last = now;
        }
    }
    const RenderStats& s = renderer.stats();
    std::printf("viewer: %dx%d, %d draw calls, %d meshes, %d particles, %d glyphs\n", s.width,
                s.height, s.drawCalls, s.meshInstances, s.particles, s.glyphs);
    if (!screenshot.empty() && !renderer.SaveScreenshot(screenshot, error)) {
        std::fprintf(stderr, "viewer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
