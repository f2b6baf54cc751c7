/*
 * Adds a light to the RenderRegistry on enable, removes it on disable, and binds its setters to
 * setting names. The registry is reached through the object's own world, not the current one.
 */
#include "engine/effects/Light.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/effects/RenderRegistry.h"

namespace Engine {

void Light::OnEnable() {
    RenderRegistry::Of(gameObject().scene().world()).Add(*this);
}

void Light::OnDisable() {
    RenderRegistry::Of(gameObject().scene().world()).Remove(*this);
}

void Light::RegisterSettings(ComponentTypeBuilder<Light> type) {
    type.Setter("color", &Light::SetColor)
        .Setter("intensity", &Light::SetIntensity)
        .Setter("shadowStrength", &Light::SetShadowStrength);
}

}  // namespace Engine
