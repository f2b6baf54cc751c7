/*
 * Runs the game's frames through a real window. Open creates the window and the sound and haptics
 * devices; NextFrame then gathers the window's events and the frame's time step, and EndFrame
 * saves the picture or sleeps out the rest of the frame. The two share the frame count and the
 * frame's start time, so they must be called in pairs.
 */
#include "app/WindowDriver.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "app/HeadlessDriver.h"
#include "engine/audio/sdl/AudioDevice.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SystemHaptics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace App {

std::unique_ptr<WindowDriver> WindowDriver::Open(std::optional<std::int64_t> frames,
                                                 std::optional<double> seconds,
                                                 std::string& error) {
    std::unique_ptr<WindowDriver> d(new WindowDriver());
    Engine::Window::Options options;
    d->_window = Engine::Window::Open(options, error);
    if (!d->_window) return nullptr;
    // A window is a player's: sound too, or one line saying why there is none.
    Engine::AudioDevice::Open();
    Engine::SystemHaptics::Install();
    d->_frameLimit = frames;
    if (seconds) {
        // A limit in seconds replaces one in frames. The small subtraction absorbs rounding: a
        // quotient of 30.0000001 gives 30 frames, not 31.
        d->_frameLimit =
            static_cast<std::int64_t>(std::ceil(*seconds / HeadlessDriver::FrameTime - 1e-6));
    }
    d->_last = std::chrono::steady_clock::now();
    return d;
}

// The window is a member, so it is destroyed after this body, once haptics and audio are closed.
WindowDriver::~WindowDriver() {
    Engine::SystemHaptics::Uninstall();
    Engine::AudioDevice::Close();
}

std::optional<FrameEvents> WindowDriver::NextFrame(Engine::World& world) {
    if (_frameLimit && _frames >= *_frameLimit) return std::nullopt;
    // The renderer belongs to the world, which Open does not have, so it is attached on the first
    // frame. A failure here ends the run.
    if (!_renderer) {
        std::string error;
        Engine::RenderSystem& r = Engine::RenderSystem::Of(world);
        if (!r.Attach(*_window, error)) {
            Engine::Log::Error("Window: " + error);
            return std::nullopt;
        }
        _renderer = &r;
    }
    // _vSync starts at -1, so the first frame passes the setting on; after that only a change
    // reaches the window.
    if (_vSync != Engine::Screen::VSyncCount()) {
        _vSync = Engine::Screen::VSyncCount();
        _window->SetVSyncCount(_vSync);
    }
    Engine::WindowEvents e = _window->PumpEvents();
    FrameEvents events;
    events.paused = e.paused;
    events.focused = e.focused;
    events.quit = e.quit;
    // No further frame is drawn once the window closes, so this is the moment to keep the last
    // one.
    if (e.quit) SaveScreenshot();
    auto now = std::chrono::steady_clock::now();
    _frameStart = now;
    if (_frameLimit) {
        events.deltaTime = HeadlessDriver::FrameTime;
    } else {
        // A long stall (a dragged window, a debugger) counts as one long frame; the engine
        // caps it at its maximum delta.
        events.deltaTime = std::chrono::duration<float>(now - _last).count();
    }
    _last = now;
    ++_frames;
    return events;
}

void WindowDriver::EndFrame(Engine::World&) {
    // NextFrame has already counted this frame: with a limit of 3, the picture is saved at the end
    // of the third.
    if (_frameLimit && _frames == *_frameLimit) SaveScreenshot();
    int fps = Engine::Screen::TargetFrameRate();
    // Sleeping is needed only when nothing else sets the pace; a run with a frame limit goes as
    // fast as it can.
    if (Engine::Window::PacedByDisplay() || _vSync > 0 || fps <= 0 || _frameLimit) return;
    auto budget = std::chrono::duration<double>(1.0 / fps);
    // The budget counts from the frame's start, so work already done is part of it. At 30 fps, a
    // frame that took 10 ms sleeps about 23 ms, and one over budget does not sleep.
    auto end =
        _frameStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget);
    std::this_thread::sleep_until(end);
}

void WindowDriver::SaveScreenshot() {
    if (!_screenshot) return;
    std::string error;
    if (!_renderer || !_renderer->SaveScreenshot(_screenshot->string(), error)) {
        Engine::Log::Error("Window: no screenshot: " +
                           (error.empty() ? "no frame was drawn" : error));
    }
}

}  // namespace App
