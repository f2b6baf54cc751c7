#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class Window;

// What the last frame drew.
struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int glyphs = 0;
    int width = 0, height = 0;  // of the render target
    int quality = 0;            // the level drawn at (Screen::QualityLevel or the default)
    int samples = 0;            // multisampling of the render target (0: none)
    int shadowMapSize = 0;      // texels a side; 0: no shadows
};

// Draws a world into a window, in the frame's render phase: the main camera's view (the
// meshes lit by one directional light with a shadow map and a sky-and-ground ambient, the sky
// gradient of the scene's sky material around them, transparent meshes back to front,
// particles and the labels standing in the world, facing the camera), then the canvases by
// sorting order. It renders at the game's resolution (Screen) and scales the picture to the
// window. The quality level (Screen::QualityLevel) picks the multisampling (4x at the top
// levels, where the driver has it), the shadow map's size and filter (none at the lowest)
// and the share of particles drawn; without a level set, a GPU draws at the highest and a
// software rasterizer at a lower one. Without an attached window it draws nothing.
class RenderSystem : public System {
public:
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    static RenderSystem& Of(World& world) { return world.GetSystem<RenderSystem>(); }

    // Starts drawing into the window (its context must be current); false with the reason
    // when the GPU resources cannot be made.
    bool Attach(Window& window, std::string& error);
    // Frees the GPU resources (while the window's context is still current) and stops
    // drawing.
    void Detach();
    // Whether each frame is shown in the window (on by default); off, frames are only drawn
    // into the render target, for screenshots and measurements.
    void SetPresent(bool value) { _present = value; }

    void Render() override;
    // Draws a frame of nothing but the cleared target, shown as Render shows a frame (the
    // baseline of the render measurements).
    void RenderEmpty();
    // Waits until the GPU has finished what it was given.
    void Finish();

    const RenderStats& stats() const { return _stats; }
    // The last frame as RGBA rows from the top, at the render target's size.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // The last frame as a PNG file; false with the reason.
    bool SaveScreenshot(const std::string& path, std::string& error);

    struct Impl;

private:
    World& _world;
    Window* _window = nullptr;
    std::unique_ptr<Impl> _impl;
    RenderStats _stats;
    bool _present = true;
};

}  // namespace Engine
