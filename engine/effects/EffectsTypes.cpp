#include "engine/effects/EffectsTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/Renderer.h"

namespace Engine {

void RegisterEffectsTypes() {
    RegisterComponent<Renderer>("Renderer");
    RegisterComponent<ParticleSystem>("ParticleSystem");
}

}  // namespace Engine
