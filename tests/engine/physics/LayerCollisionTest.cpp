/*
 * Which layers may meet is decided by a matrix of layer pairs, and these tests check its effect on
 * trigger contacts, solid contacts and raycasts. Most of them place recorders on their objects,
 * set pairs to be ignored, sweep a fast kinematic bullet through the scene in one step and compare
 * the names recorded. Contacts are recorded in the order met along the path, so the expected lists
 * depend on where the objects stand. The matrix outlives each world, so the fixture restores it
 * after every test.
 */
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsTest.h"

using namespace Engine;
using namespace PhysicsTests;

namespace {

constexpr int kBullets = 8, kTargets = 9;

// The matrix is shared by every world: each test starts with every pair meeting and leaves
// it so.
class LayerCollisions : public PhysicsTest {
protected:
    // Runs even when a failed ASSERT leaves a test early, so an ignored pair cannot leak into the
    // next test. Going through all 32 x 32 combinations visits each pair both ways round.
    ~LayerCollisions() override {
        for (int a = 0; a < 32; ++a) {
            for (int b = 0; b < 32; ++b)
                Physics::IgnoreLayerCollision(a, b, false);
        }
    }
    // A fast bullet on layer 8 from z = 0 to 10 in one step.
    Rigidbody& Bullet(const std::string& name, float x = 0) {
        Rigidbody& rb = KinematicSphere(name, {x, 0, 0});
        rb.gameObject().SetLayer(kBullets);
        return rb;
    }
};

TEST_F(LayerCollisions, IgnoredPairsGetNoTriggerContactsAndOthersStillDo) {
    struct Case {
        const char* name;
        int ignoreA, ignoreB;   // the pair ignored (-1: none)
        bool targetSeesBullet;  // a trigger on layer 9 the bullet passes through
        bool bulletsMeet;       // a resting bullet on the way
    };
    const Case cases[] = {
        {"nothing ignored", -1, -1, true, true},
        {"bullets ignore bullets", kBullets, kBullets, true, false},
        {"bullets ignore the target's layer", kBullets, kTargets, false, true},
        {"given the other way round", kTargets, kBullets, false, true},
        {"an unrelated pair", kTargets, kTargets, true, true},
    };
    float x = 0;
    for (const Case& c : cases) {
        if (c.ignoreA >= 0) Physics::IgnoreLayerCollision(c.ignoreA, c.ignoreB);
        GameObject& target = StaticBox("Target", {x, 0, 5}, {1, 1, 0.1f});
        target.SetLayer(kTargets);
        Rigidbody& flying = Bullet("Flying", x);
        Rigidbody& resting = Bullet("Resting", x);
        // Both bullets are created at z = 0; moving this one before the first step keeps them from
        // meeting there and spoiling the records.
        resting.transform().SetPosition({x, 0, 7});
        world.Step(kStep);
        // The bullet travels 10 units in one step, past a target 0.1 thick, so the contacts have
        // to come from its path and not from where it ends up.
        MoveAndStep(flying, {x, 0, 10});
        EXPECT_EQ(c.targetSeesBullet ? Names{"Flying"} : Names{}, Entered(target)) << c.name;
        // The target at z = 5 comes before the resting bullet at z = 7, and the expected names
        // follow that order.
        Names met = c.targetSeesBullet ? Names{"Target"} : Names{};
        if (c.bulletsMeet) met.push_back("Resting");
        EXPECT_EQ(met, Entered(flying)) << c.name;
        EXPECT_EQ(c.bulletsMeet ? Names{"Flying"} : Names{}, Entered(resting)) << c.name;
        // Pairs are put back between cases, or each case would also inherit the pairs ignored
        // before it.
        if (c.ignoreA >= 0) Physics::IgnoreLayerCollision(c.ignoreA, c.ignoreB, false);
        // Objects of earlier cases stay in the scene; 20 units of spacing keeps them out of the
        // new bullet's way.
        x += 20;
    }
}

TEST_F(LayerCollisions, TheMatrixIsSymmetricAndRefusesLayersOutside0To31) {
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
    Physics::IgnoreLayerCollision(3, 7);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 3));
    // Ignoring 3 with 7 leaves each layer's pairing with itself alone.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
    Physics::IgnoreLayerCollision(7, 3, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));

    Physics::IgnoreLayerCollision(32, 1);
    Physics::IgnoreLayerCollision(-1, 1);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(32, 1));
    // The two refused changes and the refused query log one error each.
    EXPECT_EQ(3u, log.Texts(LogChannel::Error).size());
    EXPECT_TRUE(log.Contains(LogChannel::Error, "layers are 0..31, got 32 and 1"));
}

// A ray has no layer of its own, so the matrix has no say in what it hits, even for a layer that
// ignores itself.
TEST_F(LayerCollisions, RaysGoByTheirMaskAlone) {
    Physics::IgnoreLayerCollision(kBullets, kTargets);
    Physics::IgnoreLayerCollision(kTargets, kTargets);
    GameObject& target = StaticBox("Target", {0, 0, 5}, {1, 1, 1});
    target.SetLayer(kTargets);
    world.Step(kStep);
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, 1 << kTargets);
    ASSERT_TRUE(hit);
    EXPECT_EQ(&target, &hit->collider->gameObject());
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Physics::Infinity, ~(1 << kTargets)));
}

TEST_F(LayerCollisions, ChangesApplyToPairsAlreadyInContact) {
    GameObject& target = StaticBox("Target", {0, 0, 0}, {2, 2, 2});
    target.SetLayer(kTargets);
    Rigidbody& bullet = Bullet("Bullet");
    world.Step(kStep);
    ASSERT_EQ(Names{"Bullet"}, Entered(target));

    // Ignoring ends the contact; meeting again while still inside is a new entry.
    Physics::IgnoreLayerCollision(kBullets, kTargets);
    world.Step(kStep);
    world.Step(kStep);
    // The single entry is the first one: steps spent ignoring the pair add nothing.
    EXPECT_EQ(1u, Entered(target).size());
    Physics::IgnoreLayerCollision(kBullets, kTargets, false);
    world.Step(kStep);
    EXPECT_EQ((Names{"Bullet", "Bullet"}), Entered(target));

    // Moving an object to an ignored layer counts from the next step as well.
    Physics::IgnoreLayerCollision(0, kTargets);
    // Layer 0 now ignores the target's layer, so this move ends the contact, and going back to the
    // bullets' layer makes a third entry.
    bullet.gameObject().SetLayer(0);
    world.Step(kStep);
    bullet.gameObject().SetLayer(kBullets);
    world.Step(kStep);
    EXPECT_EQ((Names{"Bullet", "Bullet", "Bullet"}), Entered(target));
}

// Colliders on bodies whose layer ignores itself are kept apart from the rest; they still meet
// every layer they do not ignore, rays still find them, and a change of the matrix brings
// them back.
TEST_F(LayerCollisions, LayersThatIgnoreThemselvesStillMeetOthersAndRays) {
    constexpr int kShields = 12;
    Physics::IgnoreLayerCollision(kBullets, kBullets);
    Physics::IgnoreLayerCollision(kShields, kShields);
    Rigidbody& flying = Bullet("Flying");
    Rigidbody& resting = Bullet("Resting");
    resting.transform().SetPosition({0, 0, 3});
    Rigidbody& shield = KinematicSphere("Shield", {0, 0, 5});
    shield.gameObject().SetLayer(kShields);
    StaticBox("Target", {0, 0, 7}, {1, 1, 0.1f}).SetLayer(kTargets);
    world.Step(kStep);
    MoveAndStep(flying, {0, 0, 10});
    // The flying bullet passes the resting one at z = 3 without a record, then meets the shield at
    // 5 and the target at 7.
    EXPECT_EQ((Names{"Shield", "Target"}), Entered(flying));
    EXPECT_TRUE(Entered(resting).empty());

    struct Mask {
        int layers;
        const char* hit;
    };
    // The flying bullet is now at z = 10, behind everything else, so the first bullet a ray from z
    // = -1 finds is the resting one at 3. That is also the nearest hit when every layer counts.
    for (const Mask& r : {Mask{1 << kBullets, "Resting"}, Mask{1 << kShields, "Shield"},
                          Mask{1 << kTargets, "Target"}, Mask{Physics::AllLayers, "Resting"}}) {
        auto hit = Physics::Raycast({0, 0, -1}, {0, 0, 1}, Physics::Infinity, r.layers);
        ASSERT_TRUE(hit) << r.hit;
        EXPECT_EQ(r.hit, hit->collider->gameObject().name());
    }
    // The four are Resting at 3, Shield at 5, Target at 7 and Flying at 10.
    EXPECT_EQ(4u, Physics::RaycastAll(Ray({0, 0, -1}, {0, 0, 1})).size());

    Physics::IgnoreLayerCollision(kBullets, kBullets, false);
    MoveAndStep(flying, {0, 0, -1});
    // The flight back adds its names in reverse order, and Resting joins them because bullets now
    // meet bullets again.
    EXPECT_EQ((Names{"Shield", "Target", "Target", "Shield", "Resting"}), Entered(flying));
}

TEST_F(LayerCollisions, AnObjectOnALayerOutside0To31CountsAsOnTheDefaultLayer) {
    Physics::IgnoreLayerCollision(0, kTargets);
    StaticBox("Target", {0, 0, 5}, {1, 1, 0.1f}).SetLayer(kTargets);
    StaticBox("Other", {0, 0, 7}, {1, 1, 0.1f});
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0});
    bullet.gameObject().SetLayer(40);
    world.Step(kStep);
    MoveAndStep(bullet, {0, 0, 10});
    // With layer 40 treated as layer 0, the ignored pair hides the target, while the other box is
    // still met.
    EXPECT_EQ(Names{"Other"}, Entered(bullet));
}

TEST_F(LayerCollisions, SolidBodiesOnIgnoredLayersPassThroughEachOther) {
    GameObject& floor = StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, false);
    floor.SetLayer(kTargets);
    GameObject& ball = Object("Ball", {0, 2, 0});
    ball.SetLayer(kBullets);
    ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    Physics::IgnoreLayerCollision(kBullets, kTargets);
    world.RunFor(1.5f);
    // Free fall for 1.5 s covers about 11 units, which takes the ball far below -2. Had the floor
    // held it, it would rest at its radius, 0.5.
    EXPECT_LT(ball.transform().position().y, -2) << "fell through the floor";
}

}  // namespace
