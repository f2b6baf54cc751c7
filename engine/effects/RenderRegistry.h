#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/World.h"

namespace Engine {

class Light;
class MeshRenderer;
class ParticleSystem;

// What a world has to draw: the mesh renderers, particle emitters and lights that are
// enabled on active objects. They add themselves when enabled and leave when disabled, so
// a renderer walks short lists instead of the whole scene.
class RenderRegistry : public System {
public:
    explicit RenderRegistry(World&) {}
    static RenderRegistry& Of(World& world) { return world.GetSystem<RenderRegistry>(); }

    const std::vector<MeshRenderer*>& meshRenderers() const { return _meshRenderers; }
    const std::vector<ParticleSystem*>& particleSystems() const { return _particleSystems; }
    const std::vector<Light*>& lights() const { return _lights; }

    template <class T>
    void Add(T& item) {
        auto& list = ListOf(&item);
        if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
    }
    template <class T>
    void Remove(T& item) {
        std::erase(ListOf(&item), &item);
    }

private:
    std::vector<MeshRenderer*>& ListOf(MeshRenderer*) { return _meshRenderers; }
    std::vector<ParticleSystem*>& ListOf(ParticleSystem*) { return _particleSystems; }
    std::vector<Light*>& ListOf(Light*) { return _lights; }

    std::vector<MeshRenderer*> _meshRenderers;
    std::vector<ParticleSystem*> _particleSystems;
    std::vector<Light*> _lights;
};

}  // namespace Engine
