/*
 * Forwards physics calls to the WorldImpl that each PhysicsWorld owns, which keeps the
 * simulation's details out of the public header. The static Physics functions here add one step in
 * front: they take the current world, get its PhysicsWorld and call the member of the same name.
 * No result is cached at this level.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/WorldImpl.h"

namespace Engine {

PhysicsWorld::PhysicsWorld(World&) : _impl(std::make_unique<PhysicsDetail::WorldImpl>()) {}

// Defined here because destroying the unique_ptr needs the complete WorldImpl, which the header
// only declares.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::FixedStep(float dt) {
    _impl->Step(dt);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                int layerMask) const {
    return _impl->Raycast(ray, maxDistance, layerMask);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance,
                                                 int layerMask) const {
    return _impl->RaycastAll(ray, maxDistance, layerMask);
}

Vector3 PhysicsWorld::gravity() const {
    return _impl->gravity();
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    _impl->SetGravity(gravity);
}

void PhysicsWorld::SyncTransforms() {
    _impl->SyncTransforms();
}

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    // The world is looked up on each call, so a query follows a change of the current world.
    return PhysicsWorld::Of(World::Current()).Raycast(ray, maxDistance, layerMask);
}

std::optional<RaycastHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                           int layerMask) {
    // Builds a Ray and uses the overload above, so both forms of the query share one path.
    return Raycast(Ray(origin, direction), maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    return PhysicsWorld::Of(World::Current()).RaycastAll(ray, maxDistance, layerMask);
}

Vector3 Physics::gravity() {
    return PhysicsWorld::Of(World::Current()).gravity();
}

void Physics::SetGravity(Vector3 gravity) {
    PhysicsWorld::Of(World::Current()).SetGravity(gravity);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Of(World::Current()).SyncTransforms();
}

}  // namespace Engine
