#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace Engine;

namespace {

// The game's arena under load: N bullets (kinematic trigger spheres on their own layer, moved
// with MovePosition, so every move is swept) among 20 bumpers and 10 enemies (static trigger
// boxes; each enemy has a kinematic chest with a solid sphere), on a solid ground inside four
// trigger walls, with the aim indicator's 4 rays. One frame is one physics step and the rays.
// The same arena is built through our layer and written directly against Bullet.
constexpr float kStep = 0.02f;
constexpr float kSpeed = 20;  // the bullet prefab's speed: 0.4 per step, more than the radius
constexpr float kRadius = 0.15f;
constexpr float kHeight = 1;  // bullets fly at the shot's height
// The bounds are the inner faces of the walls: x from -9 to 9, z from -6 to 30.
constexpr float kHalfWidth = 9, kNear = -6, kFar = 30;
constexpr int kBumpers = 20, kEnemies = 10;
constexpr int kBulletLayer = 8, kRagdollLayer = 11;
const Vector3 kBumperSize{2.5f, 2, 0.3f}, kEnemySize{1, 2, 1};
constexpr float kChestRadius = 0.3f;
const Vector3 kRayOrigin{0, kHeight, kNear + 1};
const Vector3 kRayDirections[] = {{-0.3f, 0, 1}, {-0.1f, 0, 1}, {0.1f, 0, 1}, {0.3f, 0, 1}};
constexpr int kRayMask = ~((1 << 2) | (1 << kBulletLayer));  // the aim looks past bullets

struct Placed {
    Vector3 position;
    float yaw;
};

// Four bumpers to a row. Bumper 5 is in column 1 of row 1, at x = -6 + 4 = -2 and z = 2 + 6 = 8,
// with a yaw of 185 % 180 - 90 = -85 degrees.
Placed Bumper(int i) {
    return {{-6 + static_cast<float>(i % 4) * 4, 0, 2 + static_cast<float>(i / 4) * 6},
            static_cast<float>((i * 37) % 180 - 90)};
}
// Five enemies to a row, at z = 11 and 17, between bumper rows. Enemy 7 stands at x = -8 + 2 * 4 =
// 0, z = 17.
Vector3 Enemy(int i) {
    return {-8 + static_cast<float>(i % 5) * 4, 0, 11 + static_cast<float>(i / 5) * 6};
}
// The four walls: centre and size.
struct Wall {
    Vector3 centre, size;
};
// Each wall is 2 thick with its centre 1 beyond the bound, which puts the inner face on the bound:
// centre x = -10 gives a face at -9.
const Wall kWalls[] = {{{-kHalfWidth - 1, 3, 12}, {2, 6, 40}},
                       {{kHalfWidth + 1, 3, 12}, {2, 6, 40}},
                       {{0, 3, kNear - 1}, {22, 6, 2}},
                       {{0, 3, kFar + 1}, {22, 6, 2}}};
const Vector3 kGroundCentre{0, -0.5f, 12}, kGroundSize{40, 1, 60};

// The bullets' flight, the same for both worlds: straight lines turned back at the arena's
// edges, before the walls.
struct Flight {
    std::vector<Vector3> position;
    std::vector<Vector3> direction;

    explicit Flight(int bullets) {
        // The fixed seed repeats the same paths for a given bullet count. The unsigned arithmetic
        // wraps by definition, and the top 24 bits over 2^24 give a value from 0 up to but not
        // including 1, exact in a float.
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
        };
        for (int i = 0; i < bullets; ++i) {
            // Braces evaluate the two draws left to right, so x takes the first number and z the
            // second on every compiler.
            position.push_back({(next() * 2 - 1) * (kHalfWidth - 0.5f), kHeight,
                                kNear + 0.5f + next() * (kFar - kNear - 1)});
            float angle = next() * 6.2831853f;
            direction.push_back({std::cos(angle), 0, std::sin(angle)});
        }
    }
    // One step of bullet i; returns where it is now.
    Vector3 Next(size_t i) {
        Vector3& p = position[i];
        Vector3& d = direction[i];
        p += d * (kSpeed * kStep);
        // The sign is set from the side the bullet is on, not flipped, so one still past the limit
        // keeps heading inwards. From x = 8.4 with d.x = 1, a step of 0.4 gives 8.8, above 8.5;
        // d.x becomes -1 and the next step returns to 8.4.
        if (std::fabs(p.x) > kHalfWidth - 0.5f) d.x = -std::copysign(std::fabs(d.x), p.x);
        if (p.z < kNear + 0.5f) d.z = std::fabs(d.z);
        if (p.z > kFar - 0.5f) d.z = -std::fabs(d.z);
        return p;
    }
    // For arenas whose bodies are moved from outside. Where ArenaBullet components call Next,
    // calling this as well would move each bullet twice per frame.
    void Advance() {
        for (size_t i = 0; i < position.size(); ++i)
            Next(i);
    }
};

// Takes totals gathered over the timed loop, so it must be called after it. perBullet is an
// inverted rate, shown as seconds per bullet per frame: 1,000 iterations with 100 bullets in 0.5 s
// give 0.5 / 100,000, or 5 microseconds.
void Report(benchmark::State& state, int bullets, int64_t enters, int64_t rayHits) {
    state.SetComplexityN(bullets);
    state.counters["enters"] =
        benchmark::Counter(static_cast<double>(enters), benchmark::Counter::kAvgIterations);
    state.counters["rayHits"] =
        benchmark::Counter(static_cast<double>(rayHits), benchmark::Counter::kAvgIterations);
    state.counters["perBullet"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * bullets,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Counts the contacts of a bullet with anything but another bullet.
class BulletProbe : public Component {
public:
    // Must be set before the first contact, as the callback writes through it unchecked.
    int64_t* count = nullptr;
    void OnTriggerEnter(Collider& other) override {
        if (other.gameObject().layer() != kBulletLayer) ++*count;
    }
};

BoxCollider& AddBox(GameObject& o, Vector3 centre, Vector3 size, bool trigger) {
    auto& box = o.AddComponent<BoxCollider>();
    box.center = centre;
    box.size = size;
    box.isTrigger = trigger;
    return box;
}

// A bullet as the game has one: a component that moves its body in FixedUpdate.
class ArenaBullet : public Component {
public:
    Flight* flight = nullptr;
    size_t index = 0;
    Rigidbody* body = nullptr;
    void FixedUpdate() override { body->MovePosition(flight->Next(index)); }
};

// The aim indicator's rays, cast in Update.
class ArenaAim : public Component {
public:
    int64_t* hits = nullptr;
    void Update() override {
        for (Vector3 d : kRayDirections)
            *hits += Physics::Raycast(Ray(kRayOrigin, d), Physics::Infinity, kRayMask) ? 1 : 0;
    }
};

// Holds the world together with the flight and counters its components point into. Its address
// must not change once built, so BuildArena returns it in a unique_ptr.
struct Arena {
    explicit Arena(int bullets) : flight(bullets) {}
    World world;
    Flight flight;
    std::vector<Rigidbody*> bullets;
    int64_t enters = 0, rayHits = 0;
};

// Bullet i of the flight, where the flight has it now.
Rigidbody& AddBullet(Arena& arena, size_t i, bool asComponent) {
    GameObject& bullet = arena.world.scene().CreateGameObject("Bullet");
    bullet.SetLayer(kBulletLayer);
    bullet.transform().SetPosition(arena.flight.position[i]);
    auto& rb = bullet.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    rb.SetUseGravity(false);
    auto& sphere = bullet.AddComponent<SphereCollider>();
    sphere.radius = kRadius;
    sphere.isTrigger = true;
    bullet.AddComponent<BulletProbe>().count = &arena.enters;
    if (asComponent) {
        auto& mover = bullet.AddComponent<ArenaBullet>();
        mover.flight = &arena.flight;
        mover.index = i;
        mover.body = &rb;
    }
    return rb;
}

// The arena through our layer. With `ignoreBullets`, the layer matrix keeps bullets from
// meeting each other, as in the game; `asComponents` moves them from their own FixedUpdate.
std::unique_ptr<Arena> BuildArena(int n, bool ignoreBullets, bool asComponents) {
    Physics::IgnoreLayerCollision(kBulletLayer, kBulletLayer, ignoreBullets);
    auto arena = std::make_unique<Arena>(n);
    Scene& scene = arena->world.scene();
    AddBox(scene.CreateGameObject("Ground"), kGroundCentre, kGroundSize, false);
    for (const Wall& w : kWalls)
        AddBox(scene.CreateGameObject("Wall"), w.centre, w.size, true);
    for (int i = 0; i < kBumpers; ++i) {
        GameObject& bumper = scene.CreateGameObject("Bumper");
        bumper.transform().SetPosition(Bumper(i).position);
        bumper.transform().SetRotation(Quaternion::Euler(0, Bumper(i).yaw, 0));
        AddBox(bumper, {0, 1, 0}, kBumperSize, true);
    }
    for (int i = 0; i < kEnemies; ++i) {
        GameObject& enemy = scene.CreateGameObject("Enemy");
        enemy.transform().SetPosition(Enemy(i));
        AddBox(enemy, {0, 1, 0}, kEnemySize, true);
        GameObject& chest = scene.CreateGameObject("Chest");
        chest.SetLayer(kRagdollLayer);
        chest.transform().SetParent(&enemy.transform(), false);
        chest.transform().SetLocalPosition({0, 1.3f, 0});
        chest.AddComponent<Rigidbody>().SetIsKinematic(true);
        chest.AddComponent<SphereCollider>().radius = kChestRadius;
    }
    for (int i = 0; i < n; ++i)
        arena->bullets.push_back(&AddBullet(*arena, static_cast<size_t>(i), asComponents));
    if (asComponents) scene.CreateGameObject("Aim").AddComponent<ArenaAim>().hits = &arena->rayHits;
    return arena;
}

// Runs `warmUp` frames, then the benchmark's; returns the CPU seconds of one frame (the
// machine may be shared). The counts start after the warm-up.
template <class F>
double TimedFrames(benchmark::State& state, Arena& arena, int warmUp, F frame) {
    for (int i = 0; i < warmUp; ++i)
        frame();
    arena.enters = arena.rayHits = 0;
    double spent = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        frame();
        spent += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    return spent / static_cast<double>(state.iterations());
}

// Seconds per frame of the swept moves (MovePosition) by bullets, as this run measured them.
std::map<int, double>& SweptFrameSeconds() {
    static std::map<int, double> measured;
    return measured;
}
// How much dearer a frame of transform moves may be than one of swept moves, for the noise
// of a shared machine; the moves themselves are to cost no more.
constexpr double kMaxTransformCost = 1.1;

// With `byTransform`, the bullets are moved by setting their transforms' positions (no
// sweep); it is measured against the swept moves at the same sizes and fails when dearer.
void BM_ArenaOurLayer(benchmark::State& state, bool ignoreBullets, bool byTransform) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<Arena> arena = BuildArena(n, ignoreBullets, false);
    PhysicsWorld& physics = PhysicsWorld::Of(arena->world);
    auto frame = [&] {
        arena->flight.Advance();
        for (int i = 0; i < n; ++i) {
            if (byTransform)
                arena->bullets[i]->transform().SetPosition(arena->flight.position[i]);
            else
                arena->bullets[i]->MovePosition(arena->flight.position[i]);
        }
        physics.FixedStep(kStep);
        for (Vector3 d : kRayDirections) {
            arena->rayHits +=
                physics.Raycast(Ray(kRayOrigin, d), Physics::Infinity, kRayMask) ? 1 : 0;
        }
    };
    const double perFrame = TimedFrames(state, *arena, 50, frame);
    Report(state, n, arena->enters, arena->rayHits);
    if (!ignoreBullets) return;
    if (!byTransform) {
        SweptFrameSeconds()[n] = perFrame;
        return;
    }
    auto swept = SweptFrameSeconds().find(n);
    if (swept == SweptFrameSeconds().end()) {
        state.SetLabel("not compared: the swept moves did not run");
        return;
    }
    const double ratio = perFrame / swept->second;
    state.counters["vsSwept"] = ratio;
    if (ratio > kMaxTransformCost) {
        const std::string what = "transform moves cost " + std::to_string(ratio) +
                                 " times the swept moves (at most " +
                                 std::to_string(kMaxTransformCost) + ")";
        state.SkipWithError(what.c_str());
    }
}

// The whole engine frame of 0.02 s (one fixed step): the bullets' FixedUpdate, the physics
// step and its trigger callbacks, the rays in Update, and the rest of the frame.
void BM_ArenaWorldFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<Arena> arena = BuildArena(n, true, true);
    for (int i = 0; i < 50; ++i)
        arena->world.Step(kStep);
    arena->enters = arena->rayHits = 0;
    // Fixed steps are read off the clock. Rounding absorbs accumulated error: a fixedTime of
    // 0.9999 gives 49.995, counted as 50.
    int64_t fixedBefore = static_cast<int64_t>(std::lround(arena->world.time().fixedTime / kStep));
    for (auto _ : state)
        arena->world.Step(kStep);
    int64_t fixedSteps =
        static_cast<int64_t>(std::lround(arena->world.time().fixedTime / kStep)) - fixedBefore;
    Report(state, n, arena->enters, arena->rayHits);
    // An average other than 1 means that some timed frames ran no physics step or several, and
    // their time does not compare with the other benchmarks.
    state.counters["fixedSteps"] =
        benchmark::Counter(static_cast<double>(fixedSteps), benchmark::Counter::kAvgIterations);
}

// The stress level's churn at scale: bullets leave and gates spawn new ones, so that every
// frame destroys and creates bodies while the others fly. With `churning`, every 50th
// bullet is replaced in each frame (a bullet lives 50 frames); without, the same bullets
// fly on (the baseline). The whole engine frame is timed. It is to grow linearly with the
// bullets: the churning frame fails when the log-log slope of its frame time from 1,000 to
// 10,000 bullets (both measured in this run) is above 1.1; the steady one shows its slope.
constexpr int kChurnSmallest = 1000, kChurnLargest = 10000;
constexpr int kLifeFrames = 50;
constexpr double kMaxSlope = 1.1;

// Seconds per frame by churning and bullets.
std::map<std::pair<bool, int>, double>& FrameSeconds() {
    static std::map<std::pair<bool, int>, double> measured;
    return measured;
}

void BM_ArenaManyBulletsFrame(benchmark::State& state, bool churning) {
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<Arena> arena = BuildArena(n, true, true);
    Scene& scene = arena->world.scene();
    size_t frame = 0;
    auto step = [&] {
        const size_t first = churning ? frame++ % kLifeFrames : arena->bullets.size();
        for (size_t i = first; i < arena->bullets.size(); i += kLifeFrames) {
            scene.Destroy(arena->bullets[i]->gameObject());
            arena->bullets[i] = &AddBullet(*arena, i, true);
        }
        arena->world.Step(kStep);
    };
    FrameSeconds()[{churning, n}] = TimedFrames(state, *arena, kLifeFrames, step);
    Report(state, n, arena->enters, arena->rayHits);
    if (n != kChurnLargest) return;
    auto smallest = FrameSeconds().find({churning, kChurnSmallest});
    if (smallest == FrameSeconds().end()) {
        state.SetLabel("slope not checked: the smallest size did not run");
        return;
    }
    const double slope = std::log(FrameSeconds()[{churning, n}] / smallest->second) /
                         std::log(static_cast<double>(kChurnLargest) / kChurnSmallest);
    state.counters["slope"] = slope;
    if (churning && slope > kMaxSlope) {
        const std::string what = "the frame grew with slope " + std::to_string(slope) + " from " +
                                 std::to_string(kChurnSmallest) + " to " +
                                 std::to_string(kChurnLargest) + " bullets (at most " +
                                 std::to_string(kMaxSlope) + ")";
        state.SkipWithError(what.c_str());
    }
}

// The same arena on Bullet alone, the usual way: kinematic bodies with their targets set by
// hand, one swept test per moving body against the world, overlaps read from the manifolds
// and compared with the last step's. With `filtered`, collision groups keep bullets from
// testing each other; without, every pair of nearby bullets is tested. The chests meet only
// bullets, as in our layer, which runs no narrow phase on a trigger pair and never pairs a
// kinematic body with a static one: a chest inside its enemy's trigger box would otherwise
// be tested deep in overlap at every step, for nothing that is counted.
constexpr int kBulletGroup = 1 << 6;
// Two objects meet only if each one's group is in the other's mask. Bits 6 to 9 lie above Bullet's
// built-in filter groups, which end at bit 5.
constexpr int kStaticGroup = 1 << 7;
constexpr int kChestGroup = 1 << 8;
constexpr int kRayGroup = 1 << 9;

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}

// One key for a pair in either order: (3, 120) and (120, 3) both give 120 in the high half and 3
// in the low. The cast through uint32_t keeps a negative index, as the chests have, from spreading
// its sign bits over the high half.
uint64_t PairKey(int a, int b) {
    return static_cast<uint64_t>(std::max(a, b)) << 32 | static_cast<uint32_t>(std::min(a, b));
}

// Every object on the way (that the groups allow) but those already overlapped.
struct AllHits : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const std::vector<uint64_t>* overlapping = nullptr;
    std::vector<std::pair<float, int>>* hits = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // A sweep would otherwise meet the moving body itself at its start. The base test applies
        // group and mask; the search after it needs a sorted list.
        if (other == self || !ConvexResultCallback::needsCollision(proxy)) return false;
        uint64_t key = PairKey(self->getUserIndex(), other->getUserIndex());
        return !std::binary_search(overlapping->begin(), overlapping->end(), key);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        hits->emplace_back(r.m_hitFraction, r.m_hitCollisionObject->getUserIndex());
        // Bullet cuts the sweep down to the returned fraction. The member is left at its initial
        // 1, so objects farther along are reported too; returning m_hitFraction could lose those
        // behind a nearer hit.
        return m_closestHitFraction;
    }
};

class BareArena {
public:
    BareArena(int bullets, bool filtered)
        : _n(bullets),
          _bulletMask(kStaticGroup | kChestGroup | (filtered ? 0 : kBulletGroup)),
          _flight(bullets),
          _dispatcher(&_config),
          _world(&_dispatcher, &_broadphase, &_solver, &_config),
          _sphere(kRadius),
          _chestSphere(kChestRadius),
          _bumperBox(Bt(kBumperSize * 0.5f)),
          _enemyBox(Bt(kEnemySize * 0.5f)),
          _groundBox(Bt(kGroundSize * 0.5f)) {
        _world.setForceUpdateAllAabbs(false);
        AddStatic(_groundBox, btTransform(btQuaternion::getIdentity(), Bt(kGroundCentre)), false);
        for (const Wall& w : kWalls) {
            _wallBoxes.push_back(std::make_unique<btBoxShape>(Bt(w.size * 0.5f)));
            AddStatic(*_wallBoxes.back(), btTransform(btQuaternion::getIdentity(), Bt(w.centre)),
                      true);
        }
        for (int i = 0; i < kBumpers; ++i) {
            Quaternion q = Quaternion::Euler(0, Bumper(i).yaw, 0);
            Vector3 centre = Bumper(i).position + q * Vector3{0, 1, 0};
            AddStatic(_bumperBox, btTransform(btQuaternion(q.x, q.y, q.z, q.w), Bt(centre)), true);
        }
        for (int i = 0; i < kEnemies; ++i) {
            btTransform pose(btQuaternion::getIdentity(), Bt(Enemy(i) + Vector3{0, 1, 0}));
            AddStatic(_enemyBox, pose, true);
            btTransform chest(btQuaternion::getIdentity(), Bt(Enemy(i) + Vector3{0, 1.3f, 0}));
            auto body = Kinematic(_chestSphere, chest, 0);
            _world.addRigidBody(body.get(), kChestGroup, kBulletGroup);
            _chests.push_back(std::move(body));
        }
        for (int i = 0; i < _n; ++i) {
            btTransform pose(btQuaternion::getIdentity(), Bt(_flight.position[i]));
            auto body = Kinematic(_sphere, pose, btCollisionObject::CF_NO_CONTACT_RESPONSE);
            body->setUserIndex(i);
            _world.addRigidBody(body.get(), kBulletGroup, _bulletMask);
            _bullets.push_back(std::move(body));
        }
    }
    ~BareArena() {
        for (auto& b : _bullets)
            _world.removeRigidBody(b.get());
        for (auto& b : _chests)
            _world.removeRigidBody(b.get());
        for (auto& o : _statics)
            _world.removeCollisionObject(o.get());
    }

    int64_t enters = 0;
    int64_t rayHits = 0;

    // Contacts come from two sources: sweeps catch what a bullet passes through on its way,
    // manifolds what it overlaps at the end. If bullet 3 reaches static 105, the sweep enters the
    // pair and the manifold's repeat is dropped through _entered. While they still overlap in
    // later frames, _overlaps suppresses the pair; once it has left that list, a new contact
    // counts again.
    void Frame() {
        _flight.Advance();
        _entered.clear();
        for (int i = 0; i < _n; ++i) {
            btRigidBody& body = *_bullets[i];
            btTransform from = body.getWorldTransform();
            btTransform to(btQuaternion::getIdentity(), Bt(_flight.position[i]));
            // A step of 0.4 exceeds the radius of 0.15, so these moves are swept. A shorter one
            // would rely on the overlap at its end.
            if (from.getOrigin().distance(to.getOrigin()) > kRadius) {
                _hits.clear();
                AllHits callback;
                callback.self = &body;
                callback.overlapping = &_overlaps;
                callback.hits = &_hits;
                callback.m_collisionFilterGroup = kBulletGroup;
                callback.m_collisionFilterMask = _bulletMask;
                _world.convexSweepTest(&_sphere, from, to, callback);
                // Pairs compare by fraction first, so contacts are entered in the order the bullet
                // meets them.
                std::sort(_hits.begin(), _hits.end());
                for (const auto& hit : _hits)
                    Enter(i, hit.second);
            }
            body.setWorldTransform(to);
        }
        // With maxSubSteps at 0, Bullet takes a single step of exactly kStep.
        _world.stepSimulation(kStep, 0);
        _current.clear();
        for (int m = 0; m < _dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* manifold = _dispatcher.getManifoldByIndexInternal(m);
            for (int c = 0; c < manifold->getNumContacts(); ++c) {
                // Manifolds also keep points that are near but not touching, at a positive
                // distance. Several touching points push the same key, which unique removes below.
                if (manifold->getContactPoint(c).getDistance() > 0) continue;
                _current.push_back(PairKey(manifold->getBody0()->getUserIndex(),
                                           manifold->getBody1()->getUserIndex()));
            }
            // Drops the cached points, so the next step reports only what it finds itself.
            manifold->clearManifold();
        }
        std::sort(_current.begin(), _current.end());
        _current.erase(std::unique(_current.begin(), _current.end()), _current.end());
        for (uint64_t key : _current)
            Enter(static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffffu));
        // Must follow the Enter calls, which compare against the last step's overlaps. The new
        // list is already sorted, as the binary searches require.
        _overlaps.swap(_current);
        for (Vector3 d : kRayDirections) {
            btVector3 from = Bt(kRayOrigin);
            // 100 units reach well past the far wall, whose face is 35 ahead of the origin.
            btVector3 to = from + Bt(d.normalized() * 100);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            callback.m_collisionFilterGroup = kRayGroup;
            callback.m_collisionFilterMask = kStaticGroup | kChestGroup;
            _world.rayTest(from, to, callback);
            rayHits += callback.hasHit() ? 1 : 0;
        }
    }

private:
    void AddStatic(btCollisionShape& shape, const btTransform& pose, bool trigger) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(&shape);
        o->setWorldTransform(pose);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        o->setCollisionFlags(flags);
        o->forceActivationState(ISLAND_SLEEPING);
        // Statics count up from _n: with 100 bullets the ground is 100, the walls 101 to 104 and
        // the first bumper 105.
        o->setUserIndex(_n + static_cast<int>(_statics.size()));
        _world.addCollisionObject(o.get(), kStaticGroup, kBulletGroup | kChestGroup | kRayGroup);
        _statics.push_back(std::move(o));
    }
    std::unique_ptr<btRigidBody> Kinematic(btCollisionShape& shape, const btTransform& pose,
                                           int extraFlags) {
        auto body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape));
        body->setWorldTransform(pose);
        // Bullet derives a kinematic body's velocity from the change between this pose and the
        // world pose. Left at the origin, it would give a false velocity on the first step.
        body->setInterpolationWorldTransform(pose);
        // Mass 0 makes Bullet flag the body as static, so that flag is cleared before the
        // kinematic one is set.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT | extraFlags);
        body->forceActivationState(DISABLE_DEACTIVATION);
        // Chests get -1, -2 and so on, apart from bullets and statics. This relies on each chest
        // being stored before the next is made.
        body->setUserIndex(-1 - static_cast<int>(_chests.size()));
        return body;
    }
    // A contact of a bullet with anything but a bullet.
    void Enter(int a, int b) {
        uint64_t key = PairKey(a, b);
        if (std::binary_search(_overlaps.begin(), _overlaps.end(), key)) return;
        if (std::find(_entered.begin(), _entered.end(), key) != _entered.end()) return;
        _entered.push_back(key);
        // With 100 bullets, 3 and 105 count, as do 3 and chest -1; 3 and 4 do not, nor does a
        // chest inside its enemy's box.
        bool aBullet = a >= 0 && a < _n, bBullet = b >= 0 && b < _n;
        if (aBullet != bBullet) ++enters;
    }

    int _n;
    int _bulletMask;
    Flight _flight;
    // The dispatcher and the world take pointers to members declared above them, so this order has
    // to stay.
    btDefaultCollisionConfiguration _config;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    btSphereShape _sphere, _chestSphere;
    btBoxShape _bumperBox, _enemyBox, _groundBox;
    std::vector<std::unique_ptr<btBoxShape>> _wallBoxes;
    std::vector<std::unique_ptr<btCollisionObject>> _statics;
    std::vector<std::unique_ptr<btRigidBody>> _chests, _bullets;
    std::vector<std::pair<float, int>> _hits;
    std::vector<uint64_t> _overlaps, _current, _entered;
};

void BM_ArenaBareBullet(benchmark::State& state, bool filtered) {
    const int n = static_cast<int>(state.range(0));
    BareArena arena(n, filtered);
    for (int i = 0; i < 50; ++i)
        arena.Frame();
    arena.enters = arena.rayHits = 0;
    for (auto _ : state)
        arena.Frame();
    Report(state, n, arena.enters, arena.rayHits);
}

// Gives each benchmark the same four bullet counts, from which Complexity fits the growth in time.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("bullets");
    for (int n : {10, 100, 300, 1000})
        b->Arg(n);
}

BENCHMARK_CAPTURE(BM_ArenaOurLayer, bulletsIgnored, true, false)
    ->Apply(Sizes)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ArenaOurLayer, bulletsIgnoredMovedByTransform, true, true)
    ->Apply(Sizes)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ArenaOurLayer, bulletsMeet, false, false)
    ->Apply(Sizes)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaWorldFrame)->Apply(Sizes)->Complexity()->Unit(benchmark::kMicrosecond);
void ManyBullets(benchmark::internal::Benchmark* b) {
    b->ArgName("bullets")->Arg(kChurnSmallest)->Arg(3000)->Arg(kChurnLargest);
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_ArenaManyBulletsFrame, churning, true)->Apply(ManyBullets);
BENCHMARK_CAPTURE(BM_ArenaManyBulletsFrame, steady, false)->Apply(ManyBullets);
BENCHMARK_CAPTURE(BM_ArenaBareBullet, allPairs, false)
    ->Apply(Sizes)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ArenaBareBullet, bulletsFiltered, true)
    ->Apply(Sizes)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
