#pragma once

#include <string>
#include <string_view>

namespace Engine::RenderDetail {

// What the renderer spends on a frame at one quality level. Each level below the highest
// gives up one of these (the live tuner also lowers the resolution with the level).
struct RenderChoices {
    int samples = 4;         // multisampling, at most what the driver has
    int shadowMapSize = 0;   // texels a side; 0: no shadows
    int shadowRadius = 1;    // 1: a 3x3 filter of shadow samples; 0: one sample
    int particleStride = 1;  // every n-th particle is drawn
};

RenderChoices ChoicesFor(int level);

// What the current context draws with: GL_RENDERER, or in a browser the unmasked renderer
// where WebGL tells it (RendererName.cpp).
std::string RendererName();

// Whether the GL_RENDERER string names a rasterizer that runs on the CPU (Mesa's llvmpipe and
// softpipe, SwiftShader, a "software" renderer), where every pixel costs CPU time.
bool IsSoftwareRasterizer(std::string_view renderer);

// The level used until one is set: the highest on a GPU, lower on a software rasterizer.
int DefaultQualityLevel(bool softwareRasterizer);

}  // namespace Engine::RenderDetail
