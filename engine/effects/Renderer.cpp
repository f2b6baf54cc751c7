#include "engine/effects/Renderer.h"

#include <utility>

namespace Engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    _ownsMaterial = false;
}

const std::shared_ptr<Material>& Renderer::material() {
    if (_material && !_ownsMaterial) {
        auto copy = std::make_shared<Material>(*_material);
        copy->SetName(_material->name() + " (Instance)");
        _material = std::move(copy);
        _ownsMaterial = true;
    }
    return _material;
}

}  // namespace Engine
