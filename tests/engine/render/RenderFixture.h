#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace TestSupport {

// An offscreen window (SDL_VIDEODRIVER=offscreen unless a driver is set) with the renderer
// attached to a world, and the pixels of the last frame.
class OffscreenRenderer {
public:
    // Opens the window; fails the calling test when it cannot.
    explicit OffscreenRenderer(Engine::World& world);
    ~OffscreenRenderer();

    Engine::RenderSystem& renderer() { return *_renderer; }
    Engine::Window& window() { return *_window; }
    bool ok() const { return _renderer != nullptr; }

    // Runs one frame of the world (which renders it) and reads the picture back.
    void Frame(float dt = 1.0f / 60);
    // The colour at a screen pixel (from the bottom-left, as the engine counts).
    Engine::Color At(float x, float y) const;
    int width() const { return _width; }
    int height() const { return _height; }
    // How many pixels in the screen rectangle satisfy `test`.
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(At(static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
        return n;
    }

private:
    Engine::World& _world;
    std::unique_ptr<Engine::Window> _window;
    Engine::RenderSystem* _renderer = nullptr;
    std::vector<uint8_t> _pixels;
    int _width = 0, _height = 0;
};

// The largest difference of one channel (alpha left out).
float ColorDistance(Engine::Color a, Engine::Color b);

}  // namespace TestSupport
