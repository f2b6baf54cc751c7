/*
 * Turns a quality level into what a frame may spend, and supplies the starting level, which
 * depends on whether the renderer runs on the CPU.
 */
#include "engine/render/detail/Quality.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/platform/Screen.h"

namespace Engine::RenderDetail {

namespace {

// At 4: no multisampling, a 512-texel shadow map read with one sample, and every particle drawn.
constexpr int kSoftwareDefaultLevel = 4;

}  // namespace

RenderChoices ChoicesFor(int level) {
    // Out-of-range levels take the nearest end.
    level = std::clamp(level, Screen::LowestQuality, Screen::HighestQuality);
    RenderChoices c;
    c.samples = level >= 8 ? 4 : level >= 5 ? 2 : 0;
    c.shadowMapSize = level >= 9 ? 2048 : level >= 6 ? 1024 : level >= 3 ? 512 : 0;
    c.shadowRadius = level >= 7 ? 1 : 0;
    c.particleStride = level >= 4 ? 1 : level >= 2 ? 2 : 4;
    return c;
}

bool IsSoftwareRasterizer(std::string_view renderer) {
    std::string lower(renderer);
    // tolower has undefined behaviour for a negative char, hence the unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software"}) {
        if (lower.find(name) != std::string::npos) return true;
    }
    return false;
}

int DefaultQualityLevel(bool softwareRasterizer) {
    return softwareRasterizer ? kSoftwareDefaultLevel : Screen::HighestQuality;
}

}  // namespace Engine::RenderDetail
