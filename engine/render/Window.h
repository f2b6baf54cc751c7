#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/math/Vector2.h"

namespace Engine {

#ifdef __EMSCRIPTEN__
inline constexpr bool kPacedByDisplay = true;
#else
inline constexpr bool kPacedByDisplay = false;
#endif

// What the window reported since the last pump, besides the input it queued.
struct WindowEvents {
    std::optional<bool> paused;   // minimised (true) or restored
    std::optional<bool> focused;  // focus gained or lost, the last change
    bool quit = false;            // the window was closed
};

// The game's window on SDL2 with an OpenGL ES 3 context (desktop GL 3.3 core where ES is
// missing), and the input and notifications it turns into the engine's: the mouse and the
// first touch as the one pointer, Escape and the back key as Escape (queued as input), focus
// changes as the application's focus, minimising and restoring as its pause, closing as quit
// (reported, for the app loop to send). With SDL_VIDEODRIVER=offscreen it renders without any
// display.
class Window {
public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "ricochet";
        bool vsync = true;
    };

    // Opens the window and makes its context current; null with the reason on failure.
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes in the pending events: queues the input and reports the rest.
    WindowEvents PumpEvents();
    // Waits for 0 (no) to 4 vertical blanks per swap where the driver allows it.
    void SetVSyncCount(int count);
    // True where the platform calls each frame at the display's pace (the browser's
    // animation frame), so the app must neither wait for vertical blanks nor sleep.
    static constexpr bool PacedByDisplay() { return kPacedByDisplay; }
    // Shows the frame drawn to the default framebuffer.
    void Swap();

    // The window's size in pixels of its framebuffer (larger than its size on high-DPI).
    int drawableWidth() const;
    int drawableHeight() const;
    bool isGles() const { return _gles; }
    // "OpenGL ES 3.2 Mesa ..." as the driver reports it.
    const std::string& glVersion() const { return _glVersion; }
    bool closed() const { return _closed; }

    // A window point (from the top-left, in window units) as a screen pixel of the game.
    Vector2 ToScreen(Vector2 windowPoint) const;
    // Puts synthetic SDL events in the window's queue, as a user's mouse would (tests).
    void PushMouseButton(Vector2 windowPoint, bool down);
    void PushMouseMotion(Vector2 windowPoint);
    enum class FingerPhase { Down, Move, Up };
    void PushFinger(Vector2 windowPoint, long long finger, FingerPhase phase);
    void PushBackKey(bool down);
    enum class WindowChange { FocusLost, FocusGained, Minimised, Restored };
    void PushWindowChange(WindowChange change);
    void PushClose();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void OnResized();

    std::unique_ptr<Impl> _impl;
    bool _gles = false;
    bool _closed = false;
    bool _paused = false;
    int _lastDrawableWidth = 0;
    std::string _glVersion;
};

}  // namespace Engine
