#pragma once

// The Bullet side of a physics world. Private to engine/physics sources.

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/Bridge.h"
#include "engine/physics/detail/Geometry.h"
#include "engine/physics/detail/Shapes.h"

namespace Engine::PhysicsDetail {

struct BodyEntry;
struct StaticGroup;
struct RayVisitor;

// Bullet objects carry their entry in the user pointer and its kind in the user index.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2, kGroupObject = 3 };

// An enabled collider in the physics world.
struct ColliderEntry {
    ColliderEntry();
    ~ColliderEntry();

    Collider* collider = nullptr;
    uint32_t id = 0;
    size_t slot = 0;               // index in the world's list
    BodyEntry* body = nullptr;     // the rigid body it moves with; null when static
    size_t bodySlot = 0;           // index in the body's list of colliders
    StaticGroup* group = nullptr;  // the Bullet object a static collider is part of
    size_t member = 0;             // index in the group
    ShapeParams params;
    int layer = 0;          // the object's layer when the collider was attached
    float innerRadius = 0;  // moves longer than this are swept
    std::unique_ptr<btConvexInternalShape> shape;
    Core core;  // the shape's exact form
    // Triggers on a body have an object of their own; solid colliders on a body are
    // children of the body's compound shape, static ones members of their object's group.
    std::unique_ptr<btCollisionObject> object;
    int child = -1;
    Pose local;  // relative to the body's object, or to its own object when static
    Pose pose;   // the world pose as last given to Bullet (own object or static group)
    // The own object's bounds cover its travel in the last step, not only where it ended.
    bool sweptBounds = false;
    // A trigger on a body whose layer ignores itself is kept out of Bullet's broad phase, in
    // its layer's tree of movers, so that such colliders never visit each other.
    btDbvtNode* leaf = nullptr;
    btDbvtVolume bounds;  // the exact bounds the leaf holds
    size_t moverSlot = 0;
    // Out of the simulation until its own removal: a collider of an object being destroyed
    // whose body went first (it is not made static only to be removed at once).
    bool parked = false;

    bool trigger() const { return params.trigger; }
    btCollisionObject* bulletObject() const;
    // The collider's world pose as Bullet has it.
    btTransform worldTransform() const;
};

// The static colliders of one object that share its layer and being triggers or not, as
// one Bullet object, so that an object with thousands of overlapping colliders is one entry
// of the broad phase: as separate entries, each insert would visit all the others and
// Bullet's tree would grow into a chain. With one member the object has the member's shape
// at its pose; from the second on, a compound of the members at their world poses.
struct StaticGroup {
    using Key = std::tuple<const GameObject*, bool, int>;  // object, trigger, layer

    Key key;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> members;  // member i is child i of the compound
    bool trigger = false;
    int layer = 0;
    bool stale = false;  // the compound's bounds wait to be recomputed
    size_t staleSlot = 0;
};

// An enabled rigid body in the physics world.
struct BodyEntry {
    BodyEntry();
    ~BodyEntry();

    Rigidbody* rigidbody = nullptr;
    size_t slot = 0;
    std::unique_ptr<btCompoundShape> compound;  // the attached solid colliders
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderEntry*> colliders;  // solid and trigger
    bool inWorld = false;                   // dynamic, or has solid colliders
    BodyEntry* nextOnObject = nullptr;      // a further body on the same object
    // Solid colliders came or went since the body was last rebuilt (see Settle).
    bool stale = false;
    size_t staleSlot = 0;
    Pose synced;  // the transform's pose as last read or written
    std::optional<Vector3> movePosition;
    std::optional<Quaternion> moveRotation;
    // The kinematic travel of the current step.
    bool moving = false;
    Pose from, to;
    // Where a kinematic body was before its transform moved it since the last step: its
    // triggers' leaves reach ahead along that jump as along a travel.
    std::optional<Pose> jumpedFrom;
};

// Two colliders in contact; the key orders the pair independently of its sides.
struct Overlap {
    uint64_t key;
    ColliderEntry* a;
    ColliderEntry* b;
};

// Decides which Bullet object pairs the broad phase keeps: contacts need a dynamic body;
// trigger overlaps need a rigid body on one side; the layers must meet.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Leaves trigger pairs out of Bullet's narrow phase: the world tests them itself.
void InstallNearCallback(btCollisionDispatcher& dispatcher);

class WorldImpl {
public:
    WorldImpl();
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // The physics of the component's world, created on first use.
    static WorldImpl& Of(const Component& c);

    // Registry.cpp
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    // Applies the rigid body's settings and colliders to its Bullet body.
    void RebuildBody(BodyEntry& b);
    // Rebuilds the body now when colliders came or went since it was last built. Colliders
    // only mark their body, so that adding thousands of them rebuilds it once.
    void Settle(BodyEntry& b);
    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);

    // Step.cpp
    void Step(float dt);
    void SyncTransforms();
    // The world's collision pairs when the layer matrix has changed since the last look.
    void RefreshPairsForLayers();

    // Queries.cpp
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance, int layerMask);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask);

private:
    struct SweptHit {
        size_t body;  // the mover's body slot: paths are reported body by body
        float fraction;
        size_t order;  // as found, for ties
        ColliderEntry* mover;
        ColliderEntry* other;
    };
    struct Enter {
        Ref<Collider> first;
        Ref<Collider> second;
    };
    struct Write {
        int depth;
        BodyEntry* body;
        Pose pose;
    };

    // Registry.cpp
    BodyEntry* FindBody(const Collider& c) const;
    void Attach(ColliderEntry& e);
    void Detach(ColliderEntry& e);
    void Reattach(GameObject& root);
    void PlaceOwnObject(ColliderEntry& e);
    void AddOwnObject(ColliderEntry& e);
    void RemoveOwnObject(ColliderEntry& e);
    void Join(ColliderEntry& e);
    void Leave(ColliderEntry& e);
    void MoveMember(ColliderEntry& e, const Pose& pose);
    void MarkStale(StaticGroup& g);
    void Unstale(StaticGroup& g);
    void MarkStale(BodyEntry& b);
    void Unstale(BodyEntry& b);
    // Brings stale bodies and groups up to date before Bullet or a query reads them.
    void SettleAll();

    // Step.cpp
    void SyncColliders();
    void SyncBodies(bool takeMoves);
    void PlaceAttachedObjects();
    void SetBounds(ColliderEntry& e, const Pose* from, Vector3 travel = {});
    void WidenMovingBodies();
    void WriteBack();
    void Teleport(BodyEntry& b, const Pose& pose);

    // Contacts.cpp
    void CollectEnters();
    void TestPair(ColliderEntry& a, ColliderEntry& b);
    void TestMover(ColliderEntry& mover);
    void SweepInto(ColliderEntry& mover, ColliderEntry& other);
    void Deliver();
    void Notify(const Ref<Collider>& self, const Ref<Collider>& other);

    // Queries.cpp
    float RayLength(const Ray& ray, float maxDistance);
    void CastRay(RayVisitor& visitor, int layerMask);

    PairFilter _filter;
    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _dynamics;

    std::vector<std::unique_ptr<ColliderEntry>> _colliders;
    std::array<btDbvt, 32> _moverTrees;  // by layer
    std::vector<ColliderEntry*> _movers;
    btNodeStack _nodeStack;  // for tree queries, kept between them
    std::vector<std::unique_ptr<BodyEntry>> _bodies;
    // The body on each object that has one, so that finding a collider's body does not
    // look through every component of its object (which may carry thousands of colliders);
    // further bodies on the object follow it through nextOnObject.
    std::unordered_map<const GameObject*, BodyEntry*> _bodyOf;
    std::map<StaticGroup::Key, std::unique_ptr<StaticGroup>> _groups;
    std::vector<BodyEntry*> _staleBodies;
    std::vector<StaticGroup*> _staleGroups;
    uint32_t _nextId = 1;
    uint64_t _layerMatrixVersion = 0;

    // At the end of the last step, by key; only searched by key. A collider's id is never
    // reused, so the overlaps of one removed since drop out at the next step.
    std::vector<Overlap> _overlaps;
    std::vector<Overlap> _current;
    std::vector<SweptHit> _swept;
    std::vector<Enter> _enters;
    std::vector<uint64_t> _entered;
    std::vector<Ref<Component>> _recipients;
    std::vector<Write> _writes;
};

}  // namespace Engine::PhysicsDetail
