/*
 * Switches a renderer's material between shared and own: _ownsMaterial tells which kind _material
 * holds, so SetSharedMaterial clears it and the first material() call after that makes a copy and
 * sets it.
 */
#include "engine/effects/Renderer.h"

#include <utility>

#include "engine/core/ComponentTypes.h"
#include "engine/effects/Materials.h"

namespace Engine {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    _ownsMaterial = false;
}

const std::shared_ptr<Material>& Renderer::material() {
    // Without the flag every call would copy again and add another " (Instance)" to the name.
    if (_material && !_ownsMaterial) {
        auto copy = std::make_shared<Material>(*_material);
        copy->SetName(_material->name() + " (Instance)");
        _material = std::move(copy);
        _ownsMaterial = true;
    }
    return _material;
}

namespace {

SettingError ReadSharedMaterial(Renderer& r, const Value& v, const BuildContext& ctx) {
    std::shared_ptr<Material> material;
    // A failed read returns here, so the renderer keeps its previous material.
    if (auto e = SettingReader<std::shared_ptr<Material>>::Read(v, ctx, material)) return e;
    r.SetSharedMaterial(std::move(material));
    return std::nullopt;
}

}  // namespace

void Renderer::RegisterSettings(ComponentTypeBuilder<Renderer> type) {
    type.Custom("sharedMaterial", ReadSharedMaterial);
}

}  // namespace Engine
