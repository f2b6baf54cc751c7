#include "engine/effects/RenderSettings.h"

#include <utility>

#include "engine/core/World.h"

namespace Engine {

namespace {

// The settings live with the world, so every world starts from the defaults.
struct SceneRenderSettings : System {
    explicit SceneRenderSettings(World&) {}
    std::shared_ptr<Material> skybox;
};

SceneRenderSettings& Current() {
    return World::Current().GetSystem<SceneRenderSettings>();
}

}  // namespace

std::shared_ptr<Material> RenderSettings::skybox() {
    return Current().skybox;
}

void RenderSettings::SetSkybox(std::shared_ptr<Material> material) {
    Current().skybox = std::move(material);
}

}  // namespace Engine
