#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/WorldImpl.h"

namespace Engine::PhysicsDetail {

namespace {

// One side of a possible contact: a collider with its own object, or a body's compound.
struct Side {
    ColliderEntry* collider;
    BodyEntry* body;
    bool trigger;
};

Side SideOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) {
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        return {e, e->body, e->trigger()};
    }
    return {nullptr, static_cast<BodyEntry*>(o->getUserPointer()), false};
}

Side SideOf(ColliderEntry& e) {
    return {&e, e.body, e.trigger()};
}

bool Dynamic(const BodyEntry* b) {
    return b && !b->rigidbody->isKinematic();
}

// Contacts need a dynamic body; trigger overlaps need a rigid body on one side. Parts of
// the same body never meet.
bool MayMeet(const Side& a, const Side& b) {
    if (a.body && a.body == b.body) return false;
    if (!a.body && !b.body) return false;
    if (a.trigger || b.trigger) return true;
    return Dynamic(a.body) || Dynamic(b.body);
}

bool ReportsOverlap(const Side& a, const Side& b) {
    return (a.trigger || b.trigger) && MayMeet(a, b);
}

bool IsTrigger(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject &&
           static_cast<const ColliderEntry*>(o->getUserPointer())->trigger();
}

uint64_t Key(const ColliderEntry& a, const ColliderEntry& b) {
    uint64_t lo = std::min(a.id, b.id), hi = std::max(a.id, b.id);
    return hi << 32 | lo;
}

bool ByKey(const Overlap& a, const Overlap& b) {
    return a.key < b.key;
}

// Collects every collider a swept shape meets that makes a trigger pair with the mover,
// leaving out those it already overlapped: they cannot be entered again.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    SweepCallback(ColliderEntry& mover, const std::vector<Overlap>& overlapping,
                  std::vector<std::pair<float, ColliderEntry*>>& hits)
        : _mover(mover), _overlapping(overlapping), _hits(hits) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        Side other = SideOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!other.collider) return other.body != _mover.body;  // children are checked one by one
        return ReportsOverlap(SideOf(_mover), other) && !Overlapping(*other.collider);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* other = ColliderOf(r.m_hitCollisionObject, child);
        if (other && ReportsOverlap(SideOf(_mover), SideOf(*other)) && !Overlapping(*other)) {
            _hits.emplace_back(r.m_hitFraction, other);
        }
        return m_closestHitFraction;  // stays 1: every hit along the way counts
    }

private:
    bool Overlapping(const ColliderEntry& other) const {
        Overlap probe{Key(_mover, other), nullptr, nullptr};
        return std::binary_search(_overlapping.begin(), _overlapping.end(), probe, ByKey);
    }

    ColliderEntry& _mover;
    const std::vector<Overlap>& _overlapping;
    std::vector<std::pair<float, ColliderEntry*>>& _hits;
};

}  // namespace

ColliderEntry* ColliderOf(const btCollisionObject* object, int child) {
    if (object->getUserIndex() == kColliderObject) {
        return static_cast<ColliderEntry*>(object->getUserPointer());
    }
    const auto* b = static_cast<const BodyEntry*>(object->getUserPointer());
    if (child < 0 || child >= b->compound->getNumChildShapes()) return nullptr;
    return static_cast<ColliderEntry*>(b->compound->getChildShape(child)->getUserPointer());
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    Side a = SideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Side b = SideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    auto empty = [](const Side& s) {
        return !s.collider && s.body->compound->getNumChildShapes() == 0;
    };
    return !empty(a) && !empty(b) && MayMeet(a, b);
}

void WorldImpl::Forget(ColliderEntry& e) {
    std::erase_if(_overlaps, [&e](const Overlap& o) { return o.a == &e || o.b == &e; });
}

// The overlaps that began in this step, in order: what kinematic bodies passed through
// (along each path), then what overlaps now and did not before.
void WorldImpl::CollectEnters() {
    _enters.clear();
    _entered.clear();
    auto enter = [this](ColliderEntry* first, ColliderEntry* second) {
        uint64_t key = Key(*first, *second);
        Overlap probe{key, nullptr, nullptr};
        if (std::binary_search(_overlaps.begin(), _overlaps.end(), probe, ByKey)) return;
        if (std::find(_entered.begin(), _entered.end(), key) != _entered.end()) return;
        _entered.push_back(key);
        _enters.push_back({first->collider, second->collider});
    };
    for (auto& owned : _bodies) {
        BodyEntry& b = *owned;
        if (!b.moving) continue;
        _swept.clear();
        for (ColliderEntry* e : b.colliders)
            Sweep(*e, b.from * e->local, b.to * e->local);
        std::stable_sort(_swept.begin(), _swept.end(), [](const SweptHit& x, const SweptHit& y) {
            return x.fraction < y.fraction;
        });
        for (const SweptHit& h : _swept)
            enter(h.mover, h.other);
    }
    ReadOverlaps();
    for (const Overlap& o : _current) {
        if (!o.a->body && o.b->body) {
            enter(o.b, o.a);
        } else {
            enter(o.a, o.b);
        }
    }
    _overlaps.swap(_current);
}

void WorldImpl::Sweep(ColliderEntry& e, const Pose& from, const Pose& to) {
    // The two ends of a shorter move cover its path but for a sliver at the sides.
    if (Vector3::Distance(from.position, to.position) <= e.innerRadius) return;
    _sweepHits.clear();
    SweepCallback callback(e, _overlaps, _sweepHits);
    _dynamics.convexSweepTest(e.shape.get(), ToBt(from), ToBt(to), callback);
    for (const auto& [fraction, other] : _sweepHits)
        _swept.push_back({fraction, &e, other});
}

// The trigger pairs in contact after the step, read from Bullet's contact manifolds.
void WorldImpl::ReadOverlaps() {
    _current.clear();
    int count = _dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = _dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!IsTrigger(o0) && !IsTrigger(o1)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > 0) continue;
            ColliderEntry* a = ColliderOf(o0, pt.m_index0);
            ColliderEntry* b = ColliderOf(o1, pt.m_index1);
            if (a && b) _current.push_back({Key(*a, *b), a, b});
        }
        // Bullet keeps old points of deep overlaps; start afresh next step.
        m->clearManifold();
    }
    // Bullet does not look at pairs whose objects both sleep: they stay as they were.
    for (const Overlap& o : _overlaps) {
        if (!o.a->bulletObject()->isActive() && !o.b->bulletObject()->isActive()) {
            _current.push_back(o);
        }
    }
    std::sort(_current.begin(), _current.end(), ByKey);
    _current.erase(std::unique(_current.begin(), _current.end(),
                               [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                   _current.end());
}

// Calls OnTriggerEnter on both sides of each overlap that began. A callback may destroy
// objects, disable colliders or create new ones: each call checks that what it names is
// still there.
void WorldImpl::Deliver() {
    for (size_t i = 0; i < _enters.size(); ++i) {
        const Enter& enter = _enters[i];
        Collider* a = enter.first.get();
        Collider* b = enter.second.get();
        if (!a || !b || !a->_entry || !b->_entry) continue;
        Notify(enter.first, enter.second);
        Notify(enter.second, enter.first);
    }
    _enters.clear();
}

// Every enabled component on the collider's object and, when the collider is part of a
// body on another object, on the body's object.
void WorldImpl::Notify(const Ref<Collider>& self, const Ref<Collider>& other) {
    Collider* c = self.get();
    if (!c) return;
    _recipients.clear();
    for (const auto& component : c->gameObject().components())
        _recipients.emplace_back(component.get());
    if (Rigidbody* rb = c->attachedRigidbody(); rb && &rb->gameObject() != &c->gameObject()) {
        for (const auto& component : rb->gameObject().components())
            _recipients.emplace_back(component.get());
    }
    for (size_t i = 0; i < _recipients.size(); ++i) {
        Collider* o = other.get();
        if (!o) return;
        Component* recipient = _recipients[i].get();
        if (recipient && recipient->isActiveAndEnabled()) recipient->OnTriggerEnter(*o);
    }
}

}  // namespace Engine::PhysicsDetail
