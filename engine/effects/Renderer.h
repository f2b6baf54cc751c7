#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/effects/Material.h"

namespace Engine {

// Draws its object with a material. The shared material may be used by many renderers;
// material() gives this renderer a copy of its own, so that changing it changes nothing
// else.
class Renderer : public Component {
public:
    const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: the first call replaces the shared material by a copy
    // named "<name> (Instance)", later calls return that copy. Null without a material.
    const std::shared_ptr<Material>& material();

    static void RegisterSettings(ComponentTypeBuilder<Renderer> type);

private:
    std::shared_ptr<Material> _material;
    bool _ownsMaterial = false;
};

}  // namespace Engine
