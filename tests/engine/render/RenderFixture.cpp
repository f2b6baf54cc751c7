/*
 * Opens a window, attaches the world's renderer to it, and turns each stepped frame into pixels
 * that tests can sample. If either step fails, the test is marked failed and the renderer stays
 * null.
 */
#include "tests/engine/render/RenderFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace TestSupport {

using namespace Engine;

OffscreenRenderer::OffscreenRenderer(World& world) : _world(world) {
    // The final 0 keeps a driver already set in the environment. This must come before the window
    // opens.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    Window::Options options;
    options.vsync = false;
    _window = Window::Open(options, error);
    if (!_window) {
        ADD_FAILURE() << "no window: " << error;
        return;
    }
    RenderSystem& r = RenderSystem::Of(world);
    if (!r.Attach(*_window, error)) {
        ADD_FAILURE() << "no renderer: " << error;
        return;
    }
    r.SetPresent(false);
    _renderer = &r;
}

OffscreenRenderer::~OffscreenRenderer() {
    // Detaching here comes before the window member is destroyed.
    if (_renderer) _renderer->Detach();
}

void OffscreenRenderer::Frame(float dt) {
    _world.Step(dt);
    if (_renderer) _renderer->ReadPixels(_pixels, _width, _height);
}

Color OffscreenRenderer::At(float x, float y) const {
    int px = std::clamp(static_cast<int>(x), 0, std::max(_width - 1, 0));
    // Rows are stored top first: at height 960, y = 10 reads row 949.
    int py = std::clamp(_height - 1 - static_cast<int>(y), 0, std::max(_height - 1, 0));
    if (_pixels.empty()) return Color::clear();
    const uint8_t* p = &_pixels[(static_cast<size_t>(py) * _width + px) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

float ColorDistance(Color a, Color b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace TestSupport
