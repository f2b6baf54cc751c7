/*
 * Lists a mesh renderer in its world's RenderRegistry while it is enabled. Its settings are those
 * of Renderer, registered through AsBase, plus castShadows, so a setting added to Renderer appears
 * here too.
 */
#include "engine/effects/MeshRenderer.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/effects/RenderRegistry.h"

namespace Engine {

void MeshRenderer::OnEnable() {
    RenderRegistry::Of(gameObject().scene().world()).Add(*this);
}

void MeshRenderer::OnDisable() {
    RenderRegistry::Of(gameObject().scene().world()).Remove(*this);
}

void MeshRenderer::RegisterSettings(ComponentTypeBuilder<MeshRenderer> type) {
    Renderer::RegisterSettings(type.AsBase<Renderer>());
    type.Setter("castShadows", &MeshRenderer::SetCastShadows);
}

}  // namespace Engine
