#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/WorldImpl.h"

namespace Engine::PhysicsDetail {

namespace {

// One side of a possible contact: a collider with its own object, a body's compound, or
// a group of static colliders.
struct Side {
    ColliderEntry* collider;
    BodyEntry* body;
    bool trigger;
    StaticGroup* group = nullptr;
};

Side SideOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderObject) {
        auto* e = static_cast<ColliderEntry*>(o->getUserPointer());
        return {e, e->body, e->trigger()};
    }
    if (o->getUserIndex() == kGroupObject) {
        auto* g = static_cast<StaticGroup*>(o->getUserPointer());
        return {nullptr, nullptr, g->trigger, g};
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
    if (o->getUserIndex() == kGroupObject)
        return static_cast<const StaticGroup*>(o->getUserPointer())->trigger;
    return o->getUserIndex() == kColliderObject &&
           static_cast<const ColliderEntry*>(o->getUserPointer())->trigger();
}

// The layers of an object's colliders: its own, a group's, or those of a body's solid
// children.
uint32_t LayersOf(const Side& s) {
    if (s.collider) return LayerBit(s.collider->layer);
    if (s.group) return LayerBit(s.group->layer);
    uint32_t layers = 0;
    for (const ColliderEntry* e : s.body->colliders) {
        if (e->child >= 0) layers |= LayerBit(e->layer);
    }
    return layers;
}

bool LayersMeet(const ColliderEntry& a, const ColliderEntry& b) {
    return (MeetingLayers(a.layer) & LayerBit(b.layer)) != 0;
}

uint64_t Key(const ColliderEntry& a, const ColliderEntry& b) {
    uint64_t lo = std::min(a.id, b.id), hi = std::max(a.id, b.id);
    return hi << 32 | lo;
}

bool ByKey(const Overlap& a, const Overlap& b) {
    return a.key < b.key;
}

bool Contains(const std::vector<Overlap>& overlaps, uint64_t key) {
    Overlap probe{key, nullptr, nullptr};
    return std::binary_search(overlaps.begin(), overlaps.end(), probe, ByKey);
}

// Whether two colliders touch or overlap: exactly when one is a sphere, else the distance
// between their cores is at most their margins together (GJK alone, no penetration depth).
bool Touch(const ColliderEntry& a, const ColliderEntry& b) {
    btTransform ta = a.worldTransform(), tb = b.worldTransform();
    if (a.core.kind == Core::Point) return Touches(b.core, tb, ta.getOrigin(), a.core.radius);
    if (b.core.kind == Core::Point) return Touches(a.core, ta, tb.getOrigin(), b.core.radius);
    btGjkEpaSolver2::sResults r;
    if (btGjkEpaSolver2::Distance(a.shape.get(), ta, b.shape.get(), tb,
                                  tb.getOrigin() - ta.getOrigin(), r)) {
        return r.distance <= a.shape->getMargin() + b.shape->getMargin();
    }
    return r.status == btGjkEpaSolver2::sResults::Penetrating;
}

// The first time of contact of a shape cast against one collider.
struct FirstContact : btCollisionWorld::ConvexResultCallback {
    bool hit = false;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hit = true;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// The colliders of one side: its own, a group's, or a body's solid children.
template <class F>
void ForEachCollider(const Side& s, F&& f) {
    if (s.collider) {
        f(*s.collider);
        return;
    }
    if (s.group) {
        for (ColliderEntry* e : s.group->members)
            f(*e);
        return;
    }
    for (ColliderEntry* e : s.body->colliders) {
        if (e->child >= 0) f(*e);
    }
}

// Hands the leaves a tree query meets to a function.
template <class F>
struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(F f) : f(f) {}
    void Process(const btDbvtNode* leaf) override { f(leaf->data); }
    F f;
};

// Trigger pairs are tested by CollectEnters; Bullet's narrow phase sees only solid pairs.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (IsTrigger(o0) || IsTrigger(o1)) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    Side a = SideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    Side b = SideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    auto empty = [](const Side& s) {
        return !s.collider && !s.group && s.body->compound->getNumChildShapes() == 0;
    };
    return !empty(a) && !empty(b) && MayMeet(a, b) && LayersMeet(LayersOf(a), LayersOf(b));
}

void InstallNearCallback(btCollisionDispatcher& dispatcher) {
    dispatcher.setNearCallback(NearCallback);
}

// The overlaps that began in this step, in order: what kinematic bodies passed through
// (body by body, each along its path), then what overlaps now and did not before. Only the
// pairs the broad phase found are tested; a travelling collider's bounds cover its path.
void WorldImpl::CollectEnters() {
    _enters.clear();
    _entered.clear();
    _swept.clear();
    _current.clear();
    btBroadphasePairArray& pairs = _broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        if (!IsTrigger(o0) && !IsTrigger(o1)) continue;
        ForEachCollider(SideOf(o0), [&](ColliderEntry& a) {
            ForEachCollider(SideOf(o1), [&](ColliderEntry& b) { TestPair(a, b); });
        });
    }
    for (ColliderEntry* mover : _movers)
        TestMover(*mover);
    auto enter = [this](ColliderEntry* first, ColliderEntry* second) {
        uint64_t key = Key(*first, *second);
        if (Contains(_overlaps, key)) return;
        if (std::find(_entered.begin(), _entered.end(), key) != _entered.end()) return;
        _entered.push_back(key);
        _enters.push_back({first->collider, second->collider});
    };
    // A total order, so that a plain sort keeps ties as found (std::stable_sort allocates).
    std::sort(_swept.begin(), _swept.end(), [](const SweptHit& x, const SweptHit& y) {
        if (x.body != y.body) return x.body < y.body;
        return x.fraction != y.fraction ? x.fraction < y.fraction : x.order < y.order;
    });
    for (const SweptHit& h : _swept)
        enter(h.mover, h.other);
    std::sort(_current.begin(), _current.end(), ByKey);
    _current.erase(std::unique(_current.begin(), _current.end(),
                               [](const Overlap& x, const Overlap& y) { return x.key == y.key; }),
                   _current.end());
    for (const Overlap& o : _current) {
        if (!o.a->body && o.b->body) {
            enter(o.b, o.a);
        } else {
            enter(o.a, o.b);
        }
    }
    _overlaps.swap(_current);
}

// A collider kept out of the broad phase finds its pairs itself: in the broad phase, and in
// the trees of the movers on the layers it meets (each pair of trees searched once).
void WorldImpl::TestMover(ColliderEntry& mover) {
    const btDbvtVolume& bounds = mover.bounds;
    // The broad phase's two trees (moving and resting objects) hold proxies.
    LeafVisitor inWorld([&](void* data) {
        auto* o =
            static_cast<const btCollisionObject*>(static_cast<btDbvtProxy*>(data)->m_clientObject);
        ForEachCollider(SideOf(o), [&](ColliderEntry& other) { TestPair(mover, other); });
    });
    for (const btDbvt& set : _broadphase.m_sets)
        set.collideTVNoStackAlloc(set.m_root, bounds, _nodeStack, inWorld);
    uint32_t layers = MeetingLayers(mover.layer) & ~((LayerBit(mover.layer) << 1) - 1);
    LeafVisitor inTree([&](void* data) { TestPair(mover, *static_cast<ColliderEntry*>(data)); });
    for (int layer = mover.layer + 1; layer < 32 && (layers >> layer) != 0; ++layer) {
        const btDbvt& tree = _moverTrees[static_cast<size_t>(layer)];
        if ((layers >> layer) & 1u)
            tree.collideTVNoStackAlloc(tree.m_root, bounds, _nodeStack, inTree);
    }
}

// One pair of colliders the broad phase put together: the paths of travelling ones through
// the other, and whether they overlap where they are now.
void WorldImpl::TestPair(ColliderEntry& a, ColliderEntry& b) {
    if (!ReportsOverlap(SideOf(a), SideOf(b)) || !LayersMeet(a, b)) return;
    // What already overlapped cannot be entered on the way.
    if (!Contains(_overlaps, Key(a, b))) {
        SweepInto(a, b);
        SweepInto(b, a);
    }
    if (Touch(a, b)) {
        _current.push_back({Key(a, b), &a, &b});
    }
}

void WorldImpl::SweepInto(ColliderEntry& mover, ColliderEntry& other) {
    BodyEntry* b = mover.body;
    if (!b || !b->moving) return;
    Pose from = b->from * mover.local, to = b->to * mover.local;
    // The two ends of a shorter move cover its path but for a sliver at the sides.
    if (Vector3::Distance(from.position, to.position) <= mover.innerRadius) return;
    if (mover.core.kind == Core::Point) {
        // A sphere's sweep is exact: a point's path against the other grown by its radius.
        std::optional<CastHit> hit = Cast(other.core, other.worldTransform(), ToBt(from.position),
                                          ToBt(to.position - from.position), mover.core.radius);
        if (hit && !hit->inside) {
            _swept.push_back({b->slot, hit->fraction, _swept.size(), &mover, &other});
        }
        return;
    }
    FirstContact contact;
    btCollisionWorld::objectQuerySingle(mover.shape.get(), ToBt(from), ToBt(to),
                                        other.bulletObject(), other.shape.get(),
                                        other.worldTransform(), contact, 0);
    if (contact.hit) {
        _swept.push_back({b->slot, contact.m_closestHitFraction, _swept.size(), &mover, &other});
    }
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
        if (recipient && recipient->isActiveAndEnabled())
            CallGuarded(*recipient, "OnTriggerEnter", [&] { recipient->OnTriggerEnter(*o); });
    }
}

}  // namespace Engine::PhysicsDetail
