/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into engine input and a
 * per-pump report. Open hands back a window only when the steps it depends on worked; PumpEvents
 * then drains the queue, mapping pointer positions through ToScreen and following size changes
 * through OnResized. The Push methods feed the same queue, so what they send takes effect at a
 * later PumpEvents. Mouse and touch share one pointer, and the flags in Impl let only one of them
 * hold it at a time.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/detail/Gl.h"
#include "engine/ui/Input.h"

namespace Engine {

// Owns the SDL handles and the pointer's state. Create it only after SDL_InitSubSystem has
// succeeded, because the destructor gives that start back; Open's early returns then clean up
// whatever was made so far.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Set from a left press that was queued until its release. It and fingerDown are never both
    // true.
    bool mouseDown = false;
    SDL_FingerID finger = 0;
    bool fingerDown = false;
    // The context goes before the window it was created for, and the video subsystem last, since
    // both need it.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// The attributes are read by SDL_GL_CreateContext, so they are set first. Asks for ES 3.0 or core
// 3.3; on failure `out` is null, which lets Open call it again with the other profile.
bool TryContext(SDL_Window* window, bool gles, SDL_GLContext& out) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    out = SDL_GL_CreateContext(window);
    return out != nullptr;
}

// SDL falls back to a driver without a screen when no display answers; a window there runs
// unseen. Those drivers are taken only when SDL_VIDEODRIVER asks for them (offscreen
// rendering for pictures and tests).
bool HasDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string_view name(driver);
    if (name != "offscreen" && name != "dummy") return true;
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // A search, not an equality test, because SDL_VIDEODRIVER may be a comma-separated list:
    // "x11,offscreen" also asks for offscreen.
    return asked && std::string_view(asked).find(name) != std::string_view::npos;
}

// SDL gives printable keys their ASCII code, 'a' being 97, and the cast relies on KeyCode using
// the same numbers. Keys without a character, such as the arrows, have codes far above 127 and
// become None, which PumpEvents drops.
KeyCode ToKeyCode(SDL_Keycode key) {
    if (key == SDLK_AC_BACK || key == SDLK_ESCAPE) return KeyCode::Escape;
    if (key > 0 && key < 128) return static_cast<KeyCode>(key);
    return KeyCode::None;
}

}  // namespace

Window::Window(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    // Keeps SDL from making mouse events out of touches and touches out of the mouse; PumpEvents
    // handles both kinds, so one tap would otherwise arrive as both.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("the video system did not start: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (!HasDisplay()) {
        error = std::string("there is no display to open a window on (SDL found only its \"") +
                SDL_GetCurrentVideoDriver() +
                "\" video driver; DISPLAY and WAYLAND_DISPLAY name none, or name one that does "
                "not answer)";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    impl->window = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
        options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        error = std::string("the window did not open: ") + SDL_GetError();
        return nullptr;
    }
    bool gles = TryContext(impl->window, true, impl->context);
    if (!gles && !TryContext(impl->window, false, impl->context)) {
        error = std::string("neither OpenGL ES 3.0 nor OpenGL 3.3 is available: ") + SDL_GetError();
        return nullptr;
    }
    const char* missing = nullptr;
    if (!GlApi::Load(SDL_GL_GetProcAddress, missing)) {
        error = std::string("the OpenGL driver lacks ") + missing;
        return nullptr;
    }
    if (!PacedByDisplay()) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    std::unique_ptr<Window> w(new Window(std::move(impl)));
    w->_gles = gles;
    const auto* version = reinterpret_cast<const char*>(GlApi::glGetString(GL_VERSION));
    // glGetString can return null, which a std::string must not be assigned from.
    w->_glVersion = version ? version : "";
    w->OnResized();
    float dpi = 0;
    if (SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0 && dpi > 0) Screen::SetDpi(dpi);
    return w;
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_impl->window, &w, &h);
    return h;
}

void Window::OnResized() {
    // The game's resolution follows the window, keeping the scale the game chose for it
    // (a lower quality setting renders fewer pixels into the same window).
    int w = drawableWidth(), h = drawableHeight();
    // A window without area is skipped before _lastDrawableWidth changes, so the scale can still
    // be worked out when it gets a size again.
    if (w < 1 || h < 1) return;
    // Example: with the game at 540 pixels in a framebuffer 1080 wide the scale is 0.5, and a
    // resize to 1600x900 gives 800x450. The scale comes from the width alone and is applied to
    // both sides.
    float scale =
        _lastDrawableWidth > 0 ? static_cast<float>(Screen::Width()) / _lastDrawableWidth : 1.0f;
    _lastDrawableWidth = w;
    Screen::SetResolution(std::max(1, static_cast<int>(std::lround(w * scale))),
                          std::max(1, static_cast<int>(std::lround(h * scale))), false);
}

// Works in window units throughout, not framebuffer pixels, so high-DPI needs no factor. The
// result has y up from the picture's bottom; a point on the bars beside the picture falls outside
// the screen and is not clamped.
Vector2 Window::ToScreen(Vector2 p) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_impl->window, &w, &h);
    if (w < 1 || h < 1) return p;
    // The picture is shown scaled to fit, centred (letterboxed when its shape is not the
    // window's), so a point maps through that rectangle, not the whole window.
    float sw = static_cast<float>(Screen::Width()), sh = static_cast<float>(Screen::Height());
    float scale = std::min(static_cast<float>(w) / sw, static_cast<float>(h) / sh);
    float left = (static_cast<float>(w) - sw * scale) / 2;
    // The picture's lower edge, measured from the window's top. Example: a 540x960 screen in a
    // 600x960 window has scale 1, left 30 and bottom 960, so the point (30, 960) maps to (0, 0)
    // and (0, 0) to (-30, 960).
    float bottom = (static_cast<float>(h) + sh * scale) / 2;
    return {(p.x - left) / scale, (bottom - p.y) / scale};
}

void Window::SetVSyncCount(int count) {
    if (PacedByDisplay()) return;
    SDL_GL_SetSwapInterval(count > 0 ? 1 : 0);
}

WindowEvents Window::PumpEvents() {
    WindowEvents out;
    SDL_Event e;
    // Closing ends the loop at once: events behind it stay in SDL's queue, and later calls poll
    // nothing and report quit again.
    while (!_closed && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                _closed = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        _closed = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        out.focused = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        out.focused = false;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        // _paused outlives the call, so a repeated minimise reports nothing. A
                        // minimise and a restore in one pump leave only the last, paused = false.
                        if (!_paused) out.paused = _paused = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        if (_paused) {
                            _paused = false;
                            out.paused = false;
                        }
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        OnResized();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !_impl->fingerDown) {
                    _impl->mouseDown = true;
                    Input::QueuePointerDown(ToScreen({float(e.button.x), float(e.button.y)}));
                }
                break;
            case SDL_MOUSEMOTION:
                if (_impl->mouseDown) {
                    Input::QueuePointerMove(ToScreen({float(e.motion.x), float(e.motion.y)}));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && _impl->mouseDown) {
                    _impl->mouseDown = false;
                    Input::QueuePointerUp(ToScreen({float(e.button.x), float(e.button.y)}));
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // The first finger down is the pointer until it lifts; others are ignored.
                int w = 0, h = 0;
                SDL_GetWindowSize(_impl->window, &w, &h);
                // SDL gives touch positions as fractions of the window, so 0.5 in a 540-wide
                // window is 270 before ToScreen.
                Vector2 at = ToScreen(
                    {e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h)});
                if (e.type == SDL_FINGERDOWN && !_impl->fingerDown && !_impl->mouseDown) {
                    _impl->fingerDown = true;
                    _impl->finger = e.tfinger.fingerId;
                    Input::QueuePointerDown(at);
                } else if (_impl->fingerDown && e.tfinger.fingerId == _impl->finger) {
                    if (e.type == SDL_FINGERMOTION) {
                        Input::QueuePointerMove(at);
                    } else if (e.type == SDL_FINGERUP) {
                        _impl->fingerDown = false;
                        Input::QueuePointerUp(at);
                    }
                }
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Holding a key sends repeated downs; just the first is passed on.
                if (e.key.repeat) break;
                if (KeyCode k = ToKeyCode(e.key.keysym.sym); k != KeyCode::None) {
                    if (e.type == SDL_KEYDOWN)
                        Input::QueueKeyDown(k);
                    else
                        Input::QueueKeyUp(k);
                }
                break;
            default:
                break;
        }
    }
    out.quit = _closed;
    return out;
}

void Window::Swap() {
    SDL_GL_SwapWindow(_impl->window);
}

// Goes through SDL's queue, so the press reaches Input only when PumpEvents runs. `p` is in window
// units, y down, and loses its fraction.
void Window::PushMouseButton(Vector2 p, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(_impl->window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
    SDL_PushEvent(&e);
}

void Window::PushMouseMotion(Vector2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(_impl->window);
    // Reflects the presses already pumped, not those still queued. PumpEvents goes by its own
    // flag, so a press and a motion pushed together still make a drag.
    e.motion.state = _impl->mouseDown ? SDL_BUTTON_LMASK : 0;
    e.motion.x = static_cast<int>(p.x);
    e.motion.y = static_cast<int>(p.y);
    SDL_PushEvent(&e);
}

void Window::PushFinger(Vector2 p, long long finger, FingerPhase phase) {
    int w = 0, h = 0;
    SDL_GetWindowSize(_impl->window, &w, &h);
    SDL_Event e{};
    e.type = phase == FingerPhase::Down ? SDL_FINGERDOWN
             : phase == FingerPhase::Up ? SDL_FINGERUP
                                        : SDL_FINGERMOTION;
    e.tfinger.fingerId = finger;
    // The inverse of the scaling in PumpEvents; a window of no size gives 0 instead of dividing by
    // zero.
    e.tfinger.x = w > 0 ? p.x / static_cast<float>(w) : 0;
    e.tfinger.y = h > 0 ? p.y / static_cast<float>(h) : 0;
    e.tfinger.pressure = phase == FingerPhase::Up ? 0 : 1;
    SDL_PushEvent(&e);
}

void Window::PushBackKey(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(_impl->window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    SDL_PushEvent(&e);
}

void Window::PushWindowChange(WindowChange change) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(_impl->window);
    switch (change) {
        case WindowChange::FocusLost:
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
        case WindowChange::FocusGained:
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case WindowChange::Minimised:
            e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            break;
        case WindowChange::Restored:
            e.window.event = SDL_WINDOWEVENT_RESTORED;
            break;
    }
    SDL_PushEvent(&e);
}

// Final for this window: once pumped, _closed stays set.
void Window::PushClose() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace Engine
