/*
 * Answers ray queries against a world's colliders. A query settles pending shape changes, cuts the
 * ray to a finite length, and sends one visitor through the broad phase and the per-layer trees of
 * movers. The visitor runs the exact test on the candidates and keeps the nearest hit or a list,
 * as fractions of the cut ray. Fractions become distances only when results are built, so the end
 * point and the results must use the same length.
 */
#include <algorithm>
#include <cmath>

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

}  // namespace

// Tests the ray exactly against each collider whose bounds it passes, on the layers of the
// mask; keeps the nearest hit, or every hit. Colliders that contain the origin are skipped.
struct RayVisitor : btBroadphaseRayCallback {
    RayVisitor(const btVector3& from, const btVector3& to, int layerMask, std::vector<Found>* all)
        : _from(from), _delta(to - from), _layerMask(layerMask), _all(all) {
        // The box tests work along the unit direction, so the limit is a length and not a
        // fraction. A ray from the origin to (0, 0, -10) gives the inverse (large, large, -1), the
        // signs 0, 0, 1 and a limit of 10.
        btVector3 dir = _delta.normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(_delta);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // The user index tells which record type the user pointer holds, so the two must be set
        // together.
        if (o->getUserIndex() == kColliderObject) {
            Test(*static_cast<ColliderEntry*>(o->getUserPointer()));
            return true;
        }
        if (o->getUserIndex() == kGroupObject) {
            for (ColliderEntry* e : static_cast<const StaticGroup*>(o->getUserPointer())->members)
                Test(*e);
            return true;
        }
        for (ColliderEntry* e : static_cast<const BodyEntry*>(o->getUserPointer())->colliders) {
            // A trigger on the body has no child index and is reached through its own object;
            // testing it here would report it twice.
            if (e->child >= 0) Test(*e);
        }
        return true;
    }

    std::optional<Found> nearest;

    void Test(ColliderEntry& e) {
        // One body can carry colliders on several layers, so the mask is checked per collider and
        // not per proxy.
        if (!InMask(e, _layerMask)) return;
        std::optional<CastHit> hit = Cast(e.core, e.worldTransform(), _from, _delta, 0);
        if (!hit || hit->inside) return;
        Found found{hit->fraction, &e, hit->normal};
        if (_all) {
            _all->push_back(found);
        } else if (!nearest || found.fraction < nearest->fraction) {
            nearest = found;
        }
    }

    const btVector3& from() const { return _from; }
    btVector3 to() const { return _from + _delta; }

private:
    btVector3 _from, _delta;
    int _layerMask;
    std::vector<Found>* _all;
};

namespace {

struct MoverRays : btDbvt::ICollide {
    explicit MoverRays(RayVisitor& visitor) : visitor(visitor) {}
    void Process(const btDbvtNode* leaf) override {
        visitor.Test(*static_cast<ColliderEntry*>(leaf->data));
    }
    RayVisitor& visitor;
};

// `length` must be the length the ray was cast with: a fraction of 0.25 on a ray of 40 gives a
// distance of 10.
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
// The broad phase and the trees of movers on the mask's layers.
void WorldImpl::CastRay(RayVisitor& visitor, int layerMask) {
    _broadphase.rayTest(visitor.from(), visitor.to(), visitor);
    MoverRays movers(visitor);
    btVector3 none(0, 0, 0);
    for (int layer = 0; layer < 32; ++layer) {
        const btDbvt& tree = _moverTrees[static_cast<size_t>(layer)];
        if (!tree.m_root || !LayerInMask(layer, layerMask)) continue;
        // The zero margins keep the ray thin. The walk uses the shared _nodeStack as scratch
        // space, so two casts on one world must not overlap.
        tree.rayTestInternal(tree.m_root, visitor.from(), visitor.to(),
                             visitor.m_rayDirectionInverse, visitor.m_signs, visitor.m_lambda_max,
                             none, none, _nodeStack, movers);
    }
}

float WorldImpl::RayLength(const Ray& ray, float maxDistance) {
    btVector3 lo, hi;
    _broadphase.getBroadphaseAabb(lo, hi);
    for (const btDbvt& tree : _moverTrees) {
        if (!tree.m_root) continue;
        lo.setMin(tree.m_root->volume.Mins());
        hi.setMax(tree.m_root->volume.Maxs());
    }
    Vector3 centre = FromBt((lo + hi) * 0.5f);
    float reach = Vector3::Distance(ray.origin, centre) + FromBt(hi - lo).magnitude() * 0.5f + 1;
    return std::min(maxDistance, reach);
}

std::optional<RaycastHit> WorldImpl::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    // The negated test also turns away a NaN distance.
    if (!(maxDistance > 0) || ray.direction == Vector3::zero()) return std::nullopt;
    // Bounds and child indices must be current before the length is taken and the trees are
    // walked.
    SettleAll();
    float length = RayLength(ray, maxDistance);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    RayVisitor visitor(from, to, layerMask, nullptr);
    CastRay(visitor, layerMask);
    if (!visitor.nearest) return std::nullopt;
    return MakeHit(*visitor.nearest, ray, length);
}

std::vector<RaycastHit> WorldImpl::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> hits;
    if (!(maxDistance > 0) || ray.direction == Vector3::zero()) return hits;
    SettleAll();
    float length = RayLength(ray, maxDistance);
    std::vector<Found> found;
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    RayVisitor visitor(from, to, layerMask, &found);
    CastRay(visitor, layerMask);
    // Hits arrive in the order of the tree walk, so they are sorted from near to far; equal
    // fractions come in no set order.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.fraction < b.fraction; });
    hits.reserve(found.size());
    for (const Found& f : found)
        hits.push_back(MakeHit(f, ray, length));
    return hits;
}

}  // namespace Engine::PhysicsDetail
