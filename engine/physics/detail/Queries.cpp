#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/detail/WorldImpl.h"

namespace Engine::PhysicsDetail {

namespace {

struct Found {
    float fraction;
    ColliderEntry* collider;
    btVector3 normal;
};

bool InMask(const ColliderEntry& e, int layerMask) {
    return LayerInMask(e.collider->gameObject().layer(), layerMask);
}

// Keeps the nearest hit, or every hit, on the layers of the mask.
struct RayCallback : btCollisionWorld::RayResultCallback {
    RayCallback(int layerMask, std::vector<Found>* all) : _layerMask(layerMask), _all(all) {
        // Bullet's default ray test against convex shapes is off by millimetres.
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() != kColliderObject) return true;  // children are checked one by one
        return InMask(*static_cast<const ColliderEntry*>(o->getUserPointer()), _layerMask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = ColliderOf(r.m_collisionObject, child);
        if (!e || !InMask(*e, _layerMask)) return m_closestHitFraction;
        btVector3 normal =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Found found{r.m_hitFraction, e, normal};
        if (_all) {
            _all->push_back(found);
            return m_closestHitFraction;
        }
        nearest = found;
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }

    std::optional<Found> nearest;

private:
    int _layerMask;
    std::vector<Found>* _all;
};

RaycastHit MakeHit(const Found& f, const Ray& ray, float length) {
    RaycastHit hit;
    hit.collider = f.collider->collider;
    hit.distance = f.fraction * length;
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = FromBt(f.normal).normalized();
    hit.rigidbody = f.collider->body ? f.collider->body->rigidbody : nullptr;
    hit.transform =
        hit.rigidbody ? &hit.rigidbody->transform() : &f.collider->collider->transform();
    return hit;
}

}  // namespace

// Bullet needs a finite ray. An unlimited one ends just past the farthest corner of the
// bounds of everything in the world, which keeps the hit fractions precise.
float WorldImpl::RayLength(const Ray& ray, float maxDistance) {
    btVector3 lo, hi;
    _broadphase.getBroadphaseAabb(lo, hi);
    Vector3 centre = FromBt((lo + hi) * 0.5f);
    float reach = Vector3::Distance(ray.origin, centre) + FromBt(hi - lo).magnitude() * 0.5f + 1;
    return std::min(maxDistance, reach);
}

std::optional<RaycastHit> WorldImpl::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    if (!(maxDistance > 0) || ray.direction == Vector3::zero()) return std::nullopt;
    float length = RayLength(ray, maxDistance);
    RayCallback callback(layerMask, nullptr);
    _dynamics.rayTest(ToBt(ray.origin), ToBt(ray.GetPoint(length)), callback);
    if (!callback.nearest) return std::nullopt;
    return MakeHit(*callback.nearest, ray, length);
}

std::vector<RaycastHit> WorldImpl::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    if (!(maxDistance > 0) || ray.direction == Vector3::zero()) return hits;
    float length = RayLength(ray, maxDistance);
    std::vector<Found> found;
    RayCallback callback(layerMask, &found);
    _dynamics.rayTest(ToBt(ray.origin), ToBt(ray.GetPoint(length)), callback);
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.fraction < b.fraction; });
    hits.reserve(found.size());
    for (const Found& f : found)
        hits.push_back(MakeHit(f, ray, length));
    return hits;
}

}  // namespace Engine::PhysicsDetail
