/*
 * Times one physics step with 100 moving bullets, 50 box triggers and 4 rays, once through the
 * engine's layer and once on Bullet directly. Both variants take positions from an identically
 * seeded flight and place the gates with the same function, so their averages of entered gates and
 * ray hits can be checked against each other. A step advances the flight, moves the bodies, runs
 * the simulation and then casts the rays. 50 steps run before timing, after which the counters are
 * cleared. The Bullet variant can also run without sweeps, which shows what they cost.
 */
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

// One physics step of a busy shot: 100 bullets (kinematic trigger spheres) fly through an
// arena with 50 box triggers, and the aim indicator casts its 4 rays. The same work is
// done through our layer and written directly against Bullet.
constexpr int kBullets = 100;
// Gates are numbered after the bullets in the Bullet variant, so index kBullets + i is gate i.
constexpr int kGates = 50;
constexpr float kStep = 0.02f;
constexpr float kSpeed = 15;  // 0.3 per step: longer than the radius, so every move is swept
constexpr float kRadius = 0.2f;
constexpr float kHalfArena = 20;
constexpr float kGateSize = 1.5f;

// The bullets' flight, the same for both worlds: straight lines that bounce off the edges.
struct Flight {
    std::vector<Vector3> position;
    std::vector<Vector3> direction;

    Flight() {
        uint32_t seed = 12345;
        auto next = [&seed] {
            // The unsigned arithmetic wraps by definition. Dropping the low 8 bits leaves 24,
            // which a float holds exactly, so the result runs from 0 up to but not including 1.
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
        };
        for (int i = 0; i < kBullets; ++i) {
            // Both coordinates lie between -20 and 20. The braces fix the order of the draws, x
            // before z, so the layout does not depend on the compiler.
            position.push_back({(next() * 2 - 1) * kHalfArena, 0, (next() * 2 - 1) * kHalfArena});
            float angle = next() * 6.2831853f;
            direction.push_back({std::cos(angle), 0, std::sin(angle)});
        }
    }
    void Advance() {
        for (int i = 0; i < kBullets; ++i) {
            Vector3& p = position[i];
            Vector3& d = direction[i];
            p += d * (kSpeed * kStep);
            // The position is not clamped: a bullet at 19.9 with d.x = 1 goes to 20.2, turns, and
            // is back at 19.9 after the next step.
            if (std::fabs(p.x) > kHalfArena) d.x = -d.x;
            if (std::fabs(p.z) > kHalfArena) d.z = -d.z;
        }
    }
};

// Ten gates to a row, 4 apart in x, with rows 8 apart in z. Gate 23 is in column 3 of row 2, at x
// = -18 + 12 = -6 and z = -16 + 16 = 0.
Vector3 GatePosition(int i) {
    return {-18 + static_cast<float>(i % 10) * 4, 0, -16 + static_cast<float>(i / 10) * 8};
}

const Vector3 kRayOrigin{0, 0, -19.5f};
const Vector3 kRayDirections[] = {{-0.3f, 0, 1}, {-0.1f, 0, 1}, {0.1f, 0, 1}, {0.3f, 0, 1}};

// Sits on the gates and not on the bullets, so contacts between two bullets add nothing to the
// count.
class EnterCounter : public Component {
public:
    int64_t* count = nullptr;
    void OnTriggerEnter(Collider&) override { ++*count; }
};

void BM_PhysicsStepOurLayer(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    int64_t enters = 0;
    for (int i = 0; i < kGates; ++i) {
        GameObject& gate = world.scene().CreateGameObject("Gate");
        gate.transform().SetPosition(GatePosition(i));
        auto& box = gate.AddComponent<BoxCollider>();
        box.size = Vector3::one() * kGateSize;
        box.isTrigger = true;
        gate.AddComponent<EnterCounter>().count = &enters;
    }
    Flight flight;
    std::vector<Rigidbody*> bullets;
    for (int i = 0; i < kBullets; ++i) {
        GameObject& bullet = world.scene().CreateGameObject("Bullet");
        bullet.transform().SetPosition(flight.position[i]);
        auto& rb = bullet.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        auto& sphere = bullet.AddComponent<SphereCollider>();
        sphere.radius = kRadius;
        sphere.isTrigger = true;
        bullets.push_back(&rb);
    }
    int64_t rayHits = 0;
    // The flight moves before the targets are read from it, and the targets are set before the
    // step that carries them out.
    auto step = [&] {
        flight.Advance();
        for (int i = 0; i < kBullets; ++i)
            bullets[i]->MovePosition(flight.position[i]);
        physics.FixedStep(kStep);
        for (Vector3 d : kRayDirections)
            rayHits +=
                physics.Raycast(Ray(kRayOrigin, d), Physics::Infinity, Physics::AllLayers) ? 1 : 0;
    };
    for (int i = 0; i < 50; ++i)
        step();
    // The averages divide by the timed iterations alone, so warm-up counts would inflate them.
    enters = rayHits = 0;
    for (auto _ : state)
        step();
    state.counters["enters"] =
        benchmark::Counter(static_cast<double>(enters), benchmark::Counter::kAvgIterations);
    state.counters["rayHits"] =
        benchmark::Counter(static_cast<double>(rayHits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsStepOurLayer)->Unit(benchmark::kMicrosecond);

// The same world on Bullet alone: kinematic bodies with their targets set by hand, swept
// moves, overlaps read from the manifolds and compared with the last step's.
constexpr int kBulletGroup = 1 << 6;
constexpr int kGateGroup = 1 << 7;

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}

// The larger index goes in the high half and the smaller in the low, so bullet 7 and gate 102 give
// one key whichever comes first. Step splits it again with a shift and a mask.
uint64_t PairKey(int a, int b) {
    return static_cast<uint64_t>(std::max(a, b)) << 32 | static_cast<uint32_t>(std::min(a, b));
}

// Every object on the way but those already overlapped.
struct AllHits : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const std::vector<uint64_t>* overlapping = nullptr;
    std::vector<std::pair<float, int>>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Leaves out the moving body, which the sweep would meet at its start, then whatever the
        // group and mask refuse. The search that follows needs its list sorted.
        if (other == self || !ConvexResultCallback::needsCollision(proxy)) return false;
        uint64_t key = PairKey(self->getUserIndex(), other->getUserIndex());
        return !std::binary_search(overlapping->begin(), overlapping->end(), key);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits->emplace_back(r.m_hitFraction, r.m_hitCollisionObject->getUserIndex());
        // This stays at its initial 1, so the sweep is not cut short at the nearest hit and
        // objects behind it are reported too.
        return m_closestHitFraction;
    }
};

class BareWorld {
public:
    BareWorld()
        : _dispatcher(&_config),
          _world(&_dispatcher, &_broadphase, &_solver, &_config),
          _sphere(kRadius),
          _box(btVector3(1, 1, 1) * (kGateSize / 2)) {
        // Together with the gates' sleeping state below, this spares them a bounding box refresh
        // each step; the bullets stay active and get theirs.
        _world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < kGates; ++i) {
            auto gate = std::make_unique<btCollisionObject>();
            gate->setCollisionShape(&_box);
            gate->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(GatePosition(i))));
            gate->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                    btCollisionObject::CF_NO_CONTACT_RESPONSE);
            gate->forceActivationState(ISLAND_SLEEPING);
            gate->setUserIndex(kBullets + i);
            // The mask names bullets only, so gates are not paired with each other. Enter relies
            // on that.
            _world.addCollisionObject(gate.get(), kGateGroup, kBulletGroup);
            _gates.push_back(std::move(gate));
        }
        for (int i = 0; i < kBullets; ++i) {
            auto body = std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &_sphere));
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), Bt(_flight.position[i])));
            // Bullet works out a kinematic body's velocity from this pose and the world pose, so
            // the two must agree before the first step.
            body->setInterpolationWorldTransform(body->getWorldTransform());
            // A body built with mass 0 starts out flagged static; that flag has to go for it to be
            // treated as kinematic. Without contact response, overlaps are still reported but
            // nothing is pushed.
            body->setCollisionFlags(
                (body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            body->forceActivationState(DISABLE_DEACTIVATION);
            body->setUserIndex(i);
            _world.addRigidBody(body.get(), kBulletGroup, kBulletGroup | kGateGroup);
            _bullets.push_back(std::move(body));
        }
    }
    // Members are destroyed in reverse order, so the bodies and gates would be freed while the
    // world still pointed to them. Removing them first prevents that.
    ~BareWorld() {
        for (auto& b : _bullets)
            _world.removeRigidBody(b.get());
        for (auto& g : _gates)
            _world.removeCollisionObject(g.get());
    }

    int64_t enters = 0;
    int64_t rayHits = 0;

    // Without sweep, contacts are found only at the end of each move, so a bullet that clips a
    // gate's corner between two steps is missed. With it, a gate met on the way and still
    // overlapped at the end is offered to Enter twice and counted once.
    void Step(bool sweep) {
        _flight.Advance();
        _entered.clear();
        for (int i = 0; i < kBullets; ++i) {
            btRigidBody& body = *_bullets[i];
            btTransform from = body.getWorldTransform();
            btTransform to(btQuaternion::getIdentity(), Bt(_flight.position[i]));
            if (sweep && from.getOrigin().distance(to.getOrigin()) > kRadius) {
                _hits.clear();
                AllHits callback;
                callback.self = &body;
                callback.overlapping = &_overlaps;
                callback.hits = &_hits;
                callback.m_collisionFilterGroup = kBulletGroup;
                callback.m_collisionFilterMask = kBulletGroup | kGateGroup;
                _world.convexSweepTest(&_sphere, from, to, callback);
                std::sort(_hits.begin(), _hits.end());
                for (const auto& hit : _hits)
                    Enter(i, hit.second);
            }
            body.setWorldTransform(to);
        }
        // Zero substeps makes Bullet run one step of kStep, at the poses just set.
        _world.stepSimulation(kStep, 0);
        _current.clear();
        for (int m = 0; m < _dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* manifold = _dispatcher.getManifoldByIndexInternal(m);
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                // A positive distance means near but not yet touching.
                if (manifold->getContactPoint(c).getDistance() > 0) continue;
                _current.push_back(PairKey(manifold->getBody0()->getUserIndex(),
                                           manifold->getBody1()->getUserIndex()));
            }
            // Cached points would otherwise carry over into the next step's reading.
            manifold->clearManifold();
        }
        std::sort(_current.begin(), _current.end());
        _current.erase(std::unique(_current.begin(), _current.end()), _current.end());
        for (uint64_t key : _current)
            Enter(static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffffu));
        // Done after the comparison with the old list. A pair missing from the new one has parted,
        // and counts again when it next meets.
        _overlaps.swap(_current);
        for (Vector3 d : kRayDirections) {
            btVector3 from = Bt(kRayOrigin);
            btVector3 to = from + Bt(d.normalized() * 100);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            // The mask keeps its default of all groups, so bullets can stop a ray as well as
            // gates.
            callback.m_collisionFilterGroup = kBulletGroup;  // a group both kinds accept
            _world.rayTest(from, to, callback);
            rayHits += callback.hasHit() ? 1 : 0;
        }
    }

private:
    void Enter(int a, int b) {
        uint64_t key = PairKey(a, b);
        // Known from the last step: the contact goes on and is not a new one. The next test drops
        // repeats within this step.
        if (std::binary_search(_overlaps.begin(), _overlaps.end(), key)) return;
        if (std::find(_entered.begin(), _entered.end(), key) != _entered.end()) return;
        _entered.push_back(key);
        if (std::max(a, b) >= kBullets) ++enters;  // a bullet and a gate
    }

    Flight _flight;
    // Each of these is built before the dispatcher or world that takes its address, so the order
    // must be kept.
    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    btSphereShape _sphere;
    btBoxShape _box;
    std::vector<std::unique_ptr<btCollisionObject>> _gates;
    std::vector<std::unique_ptr<btRigidBody>> _bullets;
    std::vector<std::pair<float, int>> _hits;
    std::vector<uint64_t> _overlaps, _current, _entered;
};

void BM_PhysicsStepBareBullet(benchmark::State& state) {
    bool sweep = state.range(0) != 0;
    BareWorld world;
    for (int i = 0; i < 50; ++i)
        world.Step(sweep);
    world.enters = world.rayHits = 0;
    for (auto _ : state)
        world.Step(sweep);
    state.counters["enters"] =
        benchmark::Counter(static_cast<double>(world.enters), benchmark::Counter::kAvgIterations);
    state.counters["rayHits"] =
        benchmark::Counter(static_cast<double>(world.rayHits), benchmark::Counter::kAvgIterations);
}
// Argument 1 runs with sweeps, the like-for-like partner of the engine's benchmark; 0 leaves them
// out.
BENCHMARK(BM_PhysicsStepBareBullet)
    ->ArgName("sweeps")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
