#pragma once

#include <memory>

#include "engine/effects/Material.h"

namespace Engine {

// Scene-wide render settings of the current world.
class RenderSettings {
public:
    // The sky material drawn behind everything; null for none (the default).
    static std::shared_ptr<Material> skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
};

}  // namespace Engine
