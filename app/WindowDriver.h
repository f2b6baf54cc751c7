#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/FrameDriver.h"

namespace Engine {
class RenderSystem;
class Window;
}  // namespace Engine

namespace App {

// The windowed front end: the game's window with its renderer, the window's events as the
// app's notifications, and frames on the wall clock (or, with a frame or seconds limit, on
// the fixed 60 fps clock, so that a scripted run draws the same frames every time). Without
// vertical sync it keeps to the screen's target frame rate. The world it draws ends before
// the driver does (the renderer belongs to the world and frees its GPU resources with it).
class WindowDriver : public FrameDriver {
public:
    // Opens the window; null with the reason when there is no display or no OpenGL.
    static std::unique_ptr<WindowDriver> Open(std::optional<std::int64_t> frames,
                                              std::optional<double> seconds, std::string& error);
    ~WindowDriver() override;

    std::optional<FrameEvents> NextFrame(Engine::World& world) override;
    void EndFrame(Engine::World& world) override;

    Engine::Window& window() { return *_window; }
    // The world's renderer once the first frame has attached it; null before.
    Engine::RenderSystem* renderer() { return _renderer; }
    // Writes the run's last frame to the file as a PNG (when the frame limit is reached or
    // the window closes); an error is logged when it cannot.
    void SetScreenshot(std::filesystem::path path) { _screenshot = std::move(path); }

private:
    WindowDriver() = default;

    std::unique_ptr<Engine::Window> _window;
    Engine::RenderSystem* _renderer = nullptr;
    void SaveScreenshot();

    std::optional<std::filesystem::path> _screenshot;
    std::optional<std::int64_t> _frameLimit;
    std::int64_t _frames = 0;
    int _vSync = -1;
    std::chrono::steady_clock::time_point _last;
    std::chrono::steady_clock::time_point _frameStart;
};

}  // namespace App
