#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"

namespace Engine {

namespace PhysicsDetail {
class WorldImpl;
}

// The physics of one world, a system of its frame. At each fixed step it syncs colliders and
// bodies from their transforms, steps the simulation, writes dynamic bodies back to their
// transforms and then calls OnTriggerEnter for the overlaps that began in the step.
class PhysicsWorld final : public System {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    static PhysicsWorld& Of(World& world) { return world.GetSystem<PhysicsWorld>(); }

    void FixedStep(float dt) override;

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int layerMask) const;
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask) const;
    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);
    void SyncTransforms();

private:
    friend class PhysicsDetail::WorldImpl;

    std::unique_ptr<PhysicsDetail::WorldImpl> _impl;
};

}  // namespace Engine
