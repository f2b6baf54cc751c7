#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/WorldImpl.h"

namespace Engine::PhysicsDetail {

namespace {

// Room for contacts at the edge of a collider's bounds, as Bullet leaves around its own.
constexpr float kBoundsMargin = 0.02f;
// How many steps of travel ahead a mover's leaf reaches.
constexpr float kLookAhead = 3;

}  // namespace

void WorldImpl::Step(float dt) {
    RefreshPairsForLayers();
    SyncColliders();
    SettleAll();
    SyncBodies(true);
    PlaceAttachedObjects();
    _dynamics.stepSimulation(dt, 0);
    WriteBack();
    WidenMovingBodies();
    CollectEnters();
    Deliver();
}

void WorldImpl::SyncTransforms() {
    SyncColliders();
    SettleAll();
    SyncBodies(false);
    PlaceAttachedObjects();
    _dynamics.updateAabbs();
}

// Rebuilds colliders whose settings or scale changed and moves static ones to their
// transforms. Colliders below a body's object keep their place relative to the body.
void WorldImpl::SyncColliders() {
    for (size_t i = 0; i < _colliders.size(); ++i) {
        ColliderEntry& e = *_colliders[i];
        if (e.parked) continue;
        const Collider& c = *e.collider;
        if (!(ReadShapeParams(c) == e.params) || PhysicsLayer(c.gameObject().layer()) != e.layer) {
            Detach(e);
            Attach(e);
            continue;
        }
        if (!e.body) {
            Pose pose = PoseOf(c.transform()) * e.local;
            if (!(pose == e.pose)) MoveMember(e, pose);
            continue;
        }
        const GameObject& bodyObject = e.body->rigidbody->gameObject();
        if (&bodyObject == &c.gameObject()) continue;
        Pose local = PoseOf(bodyObject.transform()).Inverse() *
                     (PoseOf(c.transform()) * LocalPose(e.params));
        if (local == e.local) continue;
        e.local = local;
        if (e.child >= 0) e.body->compound->updateChildTransform(e.child, ToBt(local));
    }
}

// Bodies whose transforms were moved from outside jump there. With `takeMoves`, the
// requested moves are taken up: kinematic bodies travel to their targets in the step.
void WorldImpl::SyncBodies(bool takeMoves) {
    for (auto& owned : _bodies) {
        BodyEntry& b = *owned;
        Pose now = PoseOf(b.rigidbody->transform());
        b.jumpedFrom.reset();
        if (!(now == b.synced)) {
            if (b.rigidbody->_isKinematic) b.jumpedFrom = b.synced;
            Teleport(b, now);
        }
        b.moving = false;
        if (!takeMoves || (!b.movePosition && !b.moveRotation)) continue;
        Pose target{b.movePosition.value_or(now.position), b.moveRotation.value_or(now.rotation)};
        b.movePosition.reset();
        b.moveRotation.reset();
        if (!b.rigidbody->_isKinematic) {
            Teleport(b, target);
            continue;
        }
        b.moving = true;
        b.from = now;
        b.to = target;
        // Bullet takes the body's speed from the difference to its last pose.
        b.body->setWorldTransform(ToBt(target));
    }
}

void WorldImpl::Teleport(BodyEntry& b, const Pose& pose) {
    btTransform t = ToBt(pose);
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.synced = pose;
    if (!b.rigidbody->_isKinematic) b.body->activate(true);
    if (b.inWorld) _dynamics.updateSingleAabb(b.body.get());
}

// Triggers on bodies have objects of their own that follow the body. Their bounds in the
// broad phase cover the whole travel of the step, so that the pairs it finds include
// everything on the way.
void WorldImpl::PlaceAttachedObjects() {
    for (auto& owned : _bodies) {
        BodyEntry& b = *owned;
        Pose frame = b.moving ? b.to : FromBt(b.body->getWorldTransform());
        for (ColliderEntry* e : b.colliders) {
            if (!e->object) continue;
            Pose pose = frame * e->local;
            if (!b.moving && !e->sweptBounds && pose == e->pose) continue;
            e->pose = pose;
            e->object->setWorldTransform(ToBt(pose));
            const Pose from = (b.moving ? b.from : b.jumpedFrom.value_or(frame)) * e->local;
            SetBounds(*e, b.moving ? &from : nullptr, pose.position - from.position);
        }
    }
}

// The bounds of a collider's own object where it is, and with `from` where it came from;
// `travel`, its move in the step, sets how far its leaf in a tree of movers reaches ahead.
void WorldImpl::SetBounds(ColliderEntry& e, const Pose* from, Vector3 travel) {
    btVector3 lo, hi;
    e.shape->getAabb(e.object->getWorldTransform(), lo, hi);
    if (from) {
        btVector3 lo0, hi0;
        e.shape->getAabb(ToBt(*from), lo0, hi0);
        lo.setMin(lo0);
        hi.setMax(hi0);
    }
    btVector3 margin(kBoundsMargin, kBoundsMargin, kBoundsMargin);
    if (e.leaf) {
        // The leaf in its tree is larger, ahead along the travel, so that it moves in the
        // tree only every few steps; the pairs are looked for with the exact bounds.
        e.bounds = btDbvtVolume::FromMM(lo - margin, hi + margin);
        const btVector3 ahead = ToBt(travel) * kLookAhead;
        btDbvtVolume leaf = e.bounds;
        _moverTrees[static_cast<size_t>(e.layer)].update(e.leaf, leaf, ahead, kBoundsMargin);
    } else {
        _broadphase.setAabb(e.object->getBroadphaseHandle(), lo - margin, hi + margin,
                            &_dispatcher);
    }
    e.sweptBounds = from != nullptr;
}

// Bullet gave travelling bodies' solid colliders the bounds of where they ended; widen them
// over the path. The next step's bounds update narrows them again.
void WorldImpl::WidenMovingBodies() {
    for (auto& owned : _bodies) {
        BodyEntry& b = *owned;
        if (!b.moving || !b.inWorld) continue;
        btVector3 lo, hi, lo0, hi0;
        b.compound->getAabb(ToBt(b.to), lo, hi);
        b.compound->getAabb(ToBt(b.from), lo0, hi0);
        lo.setMin(lo0);
        hi.setMax(hi0);
        btVector3 margin(kBoundsMargin, kBoundsMargin, kBoundsMargin);
        _broadphase.setAabb(b.body->getBroadphaseHandle(), lo - margin, hi + margin, &_dispatcher);
    }
}

// Writes the poses of kinematic bodies that travelled and of dynamic bodies that are awake
// to their transforms, parents before children so that each lands where its body is.
void WorldImpl::WriteBack() {
    _writes.clear();
    bool nested = false;
    for (auto& owned : _bodies) {
        BodyEntry& b = *owned;
        Pose pose;
        if (b.moving) {
            pose = b.to;
        } else if (!b.rigidbody->_isKinematic && b.body->isActive()) {
            pose = FromBt(b.body->getWorldTransform());
        } else {
            continue;
        }
        int depth = 0;
        for (const Transform* t = b.rigidbody->transform().parent(); t; t = t->parent())
            ++depth;
        nested = nested || depth > 0;
        _writes.push_back({depth, &b, pose});
    }
    if (nested) {
        // Writes were made in body order; keep it among equals without stable_sort's buffer.
        std::sort(_writes.begin(), _writes.end(), [](const Write& a, const Write& b) {
            return a.depth != b.depth ? a.depth < b.depth : a.body->slot < b.body->slot;
        });
    }
    for (const Write& w : _writes) {
        Transform& t = w.body->rigidbody->transform();
        t.SetPosition(w.pose.position);
        t.SetRotation(w.pose.rotation);
    }
    for (const Write& w : _writes) {
        BodyEntry& b = *w.body;
        b.synced = PoseOf(b.rigidbody->transform());
        if (b.moving) continue;
        // A dynamic body moved after the broad phase saw it: refresh its bounds for queries.
        _dynamics.updateSingleAabb(b.body.get());
        for (ColliderEntry* e : b.colliders) {
            if (!e->object) continue;
            e->pose = w.pose * e->local;
            e->object->setWorldTransform(ToBt(e->pose));
            SetBounds(*e, nullptr);
        }
    }
}

}  // namespace Engine::PhysicsDetail
