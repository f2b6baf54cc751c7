/*
 * Ties the effects component classes to the type names data files use. The strings belong to the
 * data format, so a class can be renamed without touching existing files if its string stays.
 */
#include "engine/effects/EffectsTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/effects/Light.h"
#include "engine/effects/MeshFilter.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/Renderer.h"

namespace Engine {

void RegisterEffectsTypes() {
    RegisterComponent<Renderer>("Renderer");
    RegisterComponent<ParticleSystem>("ParticleSystem");
    RegisterComponent<MeshRenderer>("MeshRenderer");
    RegisterComponent<MeshFilter>("MeshFilter");
    RegisterComponent<Light>("Light");
}

}  // namespace Engine
