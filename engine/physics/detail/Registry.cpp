/*
 * Keeps the records that tie colliders and rigidbodies to Bullet objects. Attach gives a collider
 * one of three homes: a static group when no body is found, a child of the body's compound when it
 * is solid, or a collision object of its own when it is a trigger on a body; Detach undoes this.
 * Costly updates are put off by marking bodies and groups stale until they are settled. The lists
 * remove by swapping with the last element, so a record stores its slot, and the slot of the moved
 * record must be rewritten.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/LayerMatrix.h"
#include "engine/physics/detail/WorldImpl.h"

namespace Engine::PhysicsDetail {

ColliderEntry::ColliderEntry() = default;
ColliderEntry::~ColliderEntry() = default;

btCollisionObject* ColliderEntry::bulletObject() const {
    if (object) return object.get();
    return group ? group->object.get() : body->body.get();
}

// A group member's pose is already in world space. A solid collider on a body needs a valid child
// index, which it gets only when RebuildBody has run.
btTransform ColliderEntry::worldTransform() const {
    if (object) return object->getWorldTransform();
    if (group) return ToBt(pose);
    return body->body->getWorldTransform() * body->compound->getChildTransform(child);
}

BodyEntry::BodyEntry() = default;
BodyEntry::~BodyEntry() = default;

WorldImpl::WorldImpl()
    : _dispatcher(&_config), _dynamics(&_dispatcher, &_broadphase, &_solver, &_config) {
    _dynamics.setGravity(btVector3(0, -9.81f, 0));
    // Static colliders sleep; their bounds are updated when they move.
    _dynamics.setForceUpdateAllAabbs(false);
    _broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&_filter);
    InstallNearCallback(_dispatcher);
    _layerMatrixVersion = LayerMatrixVersion();
}

// Bullet objects leave the world before their owners free them, and the cleared _entry pointers
// keep components that outlive the world from reaching freed records.
WorldImpl::~WorldImpl() {
    // The scene goes before the systems, so this only matters for a world torn down early.
    for (auto& e : _colliders) {
        if (e->object) RemoveOwnObject(*e);
        e->collider->_entry = nullptr;
    }
    for (auto& [key, g] : _groups)
        _dynamics.removeCollisionObject(g->object.get());
    for (auto& b : _bodies) {
        if (b->inWorld) _dynamics.removeRigidBody(b->body.get());
        b->rigidbody->_entry = nullptr;
    }
}

WorldImpl& WorldImpl::Of(const Component& c) {
    return *PhysicsWorld::Of(c.gameObject().scene().world())._impl;
}

// The search starts at the collider's own object and goes up, so the nearest body wins.
BodyEntry* WorldImpl::FindBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        if (auto it = _bodyOf.find(&t->gameObject()); it != _bodyOf.end()) return it->second;
    }
    return nullptr;
}

// A second call for the same collider does nothing. The record is held by unique_ptr, so its
// address stays fixed while the list grows or is reordered, and others may point to it.
void WorldImpl::Add(Collider& c) {
    if (c._entry) return;
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *owned;
    e.collider = &c;
    e.id = _nextId++;
    e.slot = _colliders.size();
    _colliders.push_back(std::move(owned));
    c._entry = &e;
    Attach(e);
}

// Removing slot 1 of 5 moves the record in slot 4 to slot 1 and corrects its number. Detach comes
// first because pop_back frees the record.
void WorldImpl::Remove(Collider& c) {
    ColliderEntry* e = c._entry;
    if (!e) return;
    Detach(*e);
    c._entry = nullptr;
    size_t slot = e->slot;
    std::swap(_colliders[slot], _colliders.back());
    _colliders[slot]->slot = slot;
    _colliders.pop_back();
}

void WorldImpl::Attach(ColliderEntry& e) {
    Collider& c = *e.collider;
    e.params = ReadShapeParams(c);
    e.layer = PhysicsLayer(c.gameObject().layer());
    e.innerRadius = InnerRadius(e.params);
    e.shape = MakeShape(e.params, c.gameObject().name());
    e.shape->setUserPointer(&e);
    e.core = CoreOf(*e.shape);
    e.body = FindBody(c);
    Pose own = LocalPose(e.params);
    e.local = own;
    if (!e.body) {
        Join(e);
        return;
    }
    GameObject& bodyObject = e.body->rigidbody->gameObject();
    if (&bodyObject != &c.gameObject()) {
        // Puts the collider in the body's frame: with no rotation, a body at x = 10, a collider
        // object at x = 13 and a centre offset of 1 give 13 + 1 - 10 = 4.
        e.local = PoseOf(bodyObject.transform()).Inverse() * (PoseOf(c.transform()) * own);
    }
    e.bodySlot = e.body->colliders.size();
    e.body->colliders.push_back(&e);
    // A solid collider enters the compound and gets its child index at the next rebuild.
    if (!e.trigger()) {
        MarkStale(*e.body);
        return;
    }
    // The no-contact flag belongs to a whole collision object, so a trigger cannot share the
    // body's compound and gets an object of its own.
    e.object = std::make_unique<btCollisionObject>();
    e.object->setCollisionShape(e.shape.get());
    e.object->setUserPointer(&e);
    e.object->setUserIndex(kColliderObject);
    e.object->setCollisionFlags(e.object->getCollisionFlags() |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    // The world keeps the bounds of these objects itself (see PlaceAttachedObjects).
    e.object->forceActivationState(ISLAND_SLEEPING);
    PlaceOwnObject(e);
    AddOwnObject(e);
}

// The shape is freed last, because the Bullet object, the group or the body's compound may point
// to it until then. On a record that has no home this does nothing more than free the shape.
void WorldImpl::Detach(ColliderEntry& e) {
    if (e.object) {
        RemoveOwnObject(e);
        e.object.reset();
    }
    if (e.group) Leave(e);
    if (BodyEntry* b = e.body) {
        std::swap(b->colliders[e.bodySlot], b->colliders.back());
        b->colliders[e.bodySlot]->bodySlot = e.bodySlot;
        b->colliders.pop_back();
        e.body = nullptr;
        if (e.child >= 0) {
            // The compound must not keep the shape that goes; the body's mass and inertia
            // are brought up to date with the next rebuild.
            int last = b->compound->getNumChildShapes() - 1;
            // Bullet fills the gap with the last child: removing child 1 of 4 turns child 3 into
            // child 1, so that record is renumbered first. If the last child is the one that goes,
            // the -1 below overwrites this.
            static_cast<ColliderEntry*>(b->compound->getChildShape(last)->getUserPointer())->child =
                e.child;
            b->compound->removeChildShapeByIndex(e.child);
            e.child = -1;
            MarkStale(*b);
        }
    }
    e.shape.reset();
}

void WorldImpl::Join(ColliderEntry& e) {
    e.pose = PoseOf(e.collider->transform()) * e.local;
    // Contact response is set per Bullet object and a group carries one layer, so only colliders
    // of one game object that agree on both share a group.
    StaticGroup::Key key{&e.collider->gameObject(), e.trigger(), e.layer};
    std::unique_ptr<StaticGroup>& slot = _groups[key];
    if (!slot) {
        slot = std::make_unique<StaticGroup>();
        StaticGroup& g = *slot;
        g.key = key;
        g.trigger = e.trigger();
        g.layer = e.layer;
        g.object = std::make_unique<btCollisionObject>();
        g.object->setCollisionShape(e.shape.get());
        g.object->setWorldTransform(ToBt(e.pose));
        g.object->setUserPointer(&g);
        g.object->setUserIndex(kGroupObject);
        int flags = g.object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
        if (g.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        g.object->setCollisionFlags(flags);
        g.object->forceActivationState(ISLAND_SLEEPING);
        e.group = &g;
        e.member = 0;
        g.members.push_back(&e);
        _dynamics.addCollisionObject(g.object.get());
        return;
    }
    StaticGroup& g = *slot;
    if (!g.compound) {
        // The second member: the object becomes a compound at the world's origin. Bullet's
        // pairs of the object were made for its old shape, so it enters the world anew.
        _dynamics.removeCollisionObject(g.object.get());
        g.compound = std::make_unique<btCompoundShape>(false);
        ColliderEntry& first = *g.members.front();
        g.compound->addChildShape(ToBt(first.pose), first.shape.get());
        g.compound->addChildShape(ToBt(e.pose), e.shape.get());
        g.object->setCollisionShape(g.compound.get());
        // With the object at the origin, the members' world poses serve as child transforms
        // unchanged.
        g.object->setWorldTransform(btTransform::getIdentity());
        _dynamics.addCollisionObject(g.object.get());
    } else {
        // Adding a child widens the compound's bounds at once.
        g.compound->addChildShape(ToBt(e.pose), e.shape.get());
        _dynamics.updateSingleAabb(g.object.get());
    }
    e.group = &g;
    // The index in members equals the child index in the compound; Leave and MoveMember rely on
    // it.
    e.member = g.members.size();
    g.members.push_back(&e);
}

void WorldImpl::Leave(ColliderEntry& e) {
    StaticGroup& g = *e.group;
    e.group = nullptr;
    if (g.members.size() == 1) {
        _dynamics.removeCollisionObject(g.object.get());
        // Otherwise _staleGroups would keep a pointer to the erased group.
        if (g.stale) Unstale(g);
        _groups.erase(g.key);
        return;
    }
    // The pairs' cached algorithms may hold the child that goes.
    _broadphase.getOverlappingPairCache()->cleanProxyFromPairs(g.object->getBroadphaseHandle(),
                                                               &_dispatcher);
    size_t i = e.member;
    g.compound->removeChildShapeByIndex(static_cast<int>(i));  // moves the last child to i
    // Repeats the compound's own swap, so that both orders stay equal.
    std::swap(g.members[i], g.members.back());
    g.members[i]->member = i;
    g.members.pop_back();
    MarkStale(g);
}

// A static member moved with its transform.
void WorldImpl::MoveMember(ColliderEntry& e, const Pose& pose) {
    StaticGroup& g = *e.group;
    e.pose = pose;
    if (!g.compound) {
        g.object->setWorldTransform(ToBt(pose));
        _dynamics.updateSingleAabb(g.object.get());
        return;
    }
    // The false leaves the compound's bounds alone; SettleAll recomputes them once, however many
    // members moved.
    g.compound->updateChildTransform(static_cast<int>(e.member), ToBt(pose), false);
    MarkStale(g);
}

// Called only for groups that have a compound, which SettleAll uses without a check.
void WorldImpl::MarkStale(StaticGroup& g) {
    if (g.stale) return;
    g.stale = true;
    g.staleSlot = _staleGroups.size();
    _staleGroups.push_back(&g);
}

void WorldImpl::Unstale(StaticGroup& g) {
    std::swap(_staleGroups[g.staleSlot], _staleGroups.back());
    _staleGroups[g.staleSlot]->staleSlot = g.staleSlot;
    _staleGroups.pop_back();
    g.stale = false;
}

void WorldImpl::MarkStale(BodyEntry& b) {
    if (b.stale) return;
    b.stale = true;
    b.staleSlot = _staleBodies.size();
    _staleBodies.push_back(&b);
}

void WorldImpl::Unstale(BodyEntry& b) {
    std::swap(_staleBodies[b.staleSlot], _staleBodies.back());
    _staleBodies[b.staleSlot]->staleSlot = b.staleSlot;
    _staleBodies.pop_back();
    b.stale = false;
}

void WorldImpl::Settle(BodyEntry& b) {
    if (b.stale) RebuildBody(b);
}

void WorldImpl::SettleAll() {
    // RebuildBody takes the body off the list, so the loop ends.
    while (!_staleBodies.empty())
        RebuildBody(*_staleBodies.back());
    for (StaticGroup* g : _staleGroups) {
        g->compound->recalculateLocalAabb();
        _dynamics.updateSingleAabb(g->object.get());
        g->stale = false;
    }
    _staleGroups.clear();
}

void WorldImpl::Reattach(GameObject& root) {
    for (Collider* c : root.GetComponentsInChildren<Collider>(true)) {
        if (c->_entry && FindBody(*c) != c->_entry->body) {
            Detach(*c->_entry);
            Attach(*c->_entry);
        }
    }
}

// With a body, the frame is Bullet's transform and not the scene's, so the trigger sits where the
// simulation has the body.
void WorldImpl::PlaceOwnObject(ColliderEntry& e) {
    Pose frame =
        e.body ? FromBt(e.body->body->getWorldTransform()) : PoseOf(e.collider->transform());
    e.pose = frame * e.local;
    e.object->setWorldTransform(ToBt(e.pose));
}

void WorldImpl::AddOwnObject(ColliderEntry& e) {
    // An object on a body goes to the broad phase only when its layer meets itself. On layer 8
    // meeting only layer 0, the masks are 1 and 256, which share no bit, so it goes to the tree of
    // its layer.
    if (!e.body || (MeetingLayers(e.layer) & LayerBit(e.layer))) {
        _dynamics.addCollisionObject(e.object.get());
        return;
    }
    btVector3 lo, hi;
    e.shape->getAabb(e.object->getWorldTransform(), lo, hi);
    e.bounds = btDbvtVolume::FromMM(lo, hi);
    e.leaf = _moverTrees[static_cast<size_t>(e.layer)].insert(e.bounds, &e);
    e.sweptBounds = false;
    e.moverSlot = _movers.size();
    _movers.push_back(&e);
}

// The leaf tells where the object was put. The matrix is not asked, as it may have changed since.
// The layer must still be the one used for the insert, because it selects the tree.
void WorldImpl::RemoveOwnObject(ColliderEntry& e) {
    if (!e.leaf) {
        _dynamics.removeCollisionObject(e.object.get());
        return;
    }
    _moverTrees[static_cast<size_t>(e.layer)].remove(e.leaf);
    e.leaf = nullptr;
    std::swap(_movers[e.moverSlot], _movers.back());
    _movers[e.moverSlot]->moverSlot = e.moverSlot;
    _movers.pop_back();
}

void WorldImpl::Add(Rigidbody& rb) {
    if (rb._entry) return;
    auto owned = std::make_unique<BodyEntry>();
    BodyEntry& b = *owned;
    b.rigidbody = &rb;
    b.slot = _bodies.size();
    b.compound = std::make_unique<btCompoundShape>(false);
    b.body = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(rb._mass, nullptr, b.compound.get()));
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    Teleport(b, PoseOf(rb.transform()));
    b.body->setLinearVelocity(ToBt(rb._velocity));
    b.body->setAngularVelocity(ToBt(rb._angularVelocity));
    _bodies.push_back(std::move(owned));
    rb._entry = &b;
    // Several bodies may sit on one object. The map holds the first, which FindBody returns; later
    // ones wait in a chain and get no colliders until they come to its front.
    if (auto [it, first] = _bodyOf.emplace(&rb.gameObject(), &b); !first) {
        BodyEntry* last = it->second;
        while (last->nextOnObject)
            last = last->nextOnObject;
        last->nextOnObject = &b;
    }
    RebuildBody(b);
    Reattach(rb.gameObject());
}

void WorldImpl::Remove(Rigidbody& rb) {
    BodyEntry* b = rb._entry;
    if (!b) return;
    rb._velocity = FromBt(b->body->getLinearVelocity());
    rb._angularVelocity = FromBt(b->body->getAngularVelocity());
    rb._entry = nullptr;
    // The next body on the same object, if any, takes its place.
    if (auto it = _bodyOf.find(&rb.gameObject()); it->second == b) {
        // The map must be right before Attach runs below, as it asks FindBody.
        if (b->nextOnObject)
            it->second = b->nextOnObject;
        else
            _bodyOf.erase(it);
    } else {
        BodyEntry* before = it->second;
        while (before->nextOnObject != b)
            before = before->nextOnObject;
        before->nextOnObject = b->nextOnObject;
    }
    if (b->stale) Unstale(*b);
    if (b->inWorld) _dynamics.removeRigidBody(b->body.get());
    // Taken out first, because the list dies with the body's record while its colliders still need
    // new homes.
    std::vector<ColliderEntry*> attached = std::move(b->colliders);
    for (ColliderEntry* e : attached) {
        if (e->object) RemoveOwnObject(*e);
        e->object.reset();
        e->body = nullptr;
        e->child = -1;
    }
    // The body and its compound go before the shapes that were its children.
    size_t slot = b->slot;
    std::swap(_bodies[slot], _bodies.back());
    _bodies[slot]->slot = slot;
    _bodies.pop_back();
    for (ColliderEntry* e : attached) {
        // A collider whose object is being destroyed gets no new home; its record stays, parked
        // and without a shape.
        if (e->collider->gameObject().IsDestroying()) {
            e->shape.reset();
            e->parked = true;
        } else {
            Attach(*e);
        }
    }
}

void WorldImpl::RebuildBody(BodyEntry& b) {
    if (b.stale) Unstale(b);
    const Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    // Bullet sorts bodies by their flags on entry, so the body leaves before they change and is
    // added again below.
    if (b.inWorld) _dynamics.removeRigidBody(&body);
    auto compound = std::make_unique<btCompoundShape>(false);
    for (ColliderEntry* e : b.colliders) {
        if (e->trigger()) continue;
        // Triggers take no number: solid, trigger, solid gives children 0 and 1.
        e->child = compound->getNumChildShapes();
        compound->addChildShape(ToBt(e->local), e->shape.get());
    }
    // The body must point at the new compound before the next line frees the old one.
    body.setCollisionShape(compound.get());
    b.compound = std::move(compound);
    bool solid = b.compound->getNumChildShapes() > 0;

    if (rb._isKinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        // Without colliders the body turns like a unit cube of its mass.
        btVector3 inertia = btVector3(1, 1, 1) * (rb._mass / 6);
        // The fallback is a cube of side 1: m(1 + 1)/12 = m/6, so a mass of 3 gives 0.5 about each
        // axis. Solid children replace it.
        if (solid) b.compound->calculateLocalInertia(rb._mass, inertia);
        body.setMassProps(rb._mass, inertia);
    }
    // setMassProps marks a massless body static; a kinematic one is not.
    int flags = body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    flags = rb._isKinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT
                            : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    // Bullet scales velocity by (1 - damping)^dt, so this makes the decay exp(-drag * dt). A drag
    // of 0.5 gives a damping of 0.393 and leaves about 61% of the speed after one second.
    body.setDamping(1 - std::exp(-rb._drag), 1 - std::exp(-rb._angularDrag));
    bool gravity = rb._useGravity && !rb._isKinematic;
    body.setFlags(gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                          : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (rb._isKinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }

    // A kinematic body without solid colliders has nothing to collide with and is not moved by
    // forces, so it stays out; a dynamic one must be in the world to move.
    b.inWorld = !rb._isKinematic || solid;
    if (b.inWorld) _dynamics.addRigidBody(&body);
    // Comes after setMassProps, because Bullet turns the acceleration into a force with the body's
    // mass.
    body.setGravity(gravity ? _dynamics.getGravity() : btVector3(0, 0, 0));
}

void WorldImpl::RefreshPairsForLayers() {
    uint64_t version = LayerMatrixVersion();
    if (version == _layerMatrixVersion) return;
    _layerMatrixVersion = version;
    // New proxies are paired again through the filter, which reads the matrix; triggers on
    // bodies go to the broad phase or to a tree of movers as their layer now asks.
    for (auto& e : _colliders) {
        if (!e->object) continue;
        RemoveOwnObject(*e);
        AddOwnObject(*e);
    }
    for (auto& [key, g] : _groups)
        _dynamics.refreshBroadphaseProxy(g->object.get());
    for (auto& b : _bodies) {
        if (b->inWorld) _dynamics.refreshBroadphaseProxy(b->body.get());
    }
}

Vector3 WorldImpl::gravity() const {
    return FromBt(_dynamics.getGravity());
}

void WorldImpl::SetGravity(Vector3 gravity) {
    _dynamics.setGravity(ToBt(gravity));
    // Bullet passes the change on only to bodies that are awake.
    for (auto& b : _bodies) {
        if (b->rigidbody->_isKinematic || !b->rigidbody->_useGravity) continue;
        b->body->setGravity(ToBt(gravity));
        // A sleeping body would otherwise stay at rest under the new gravity.
        b->body->activate(true);
    }
}

}  // namespace Engine::PhysicsDetail
