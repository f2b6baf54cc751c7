/*
 * Rigidbodies are run through real simulation steps above a large floor, checking forces,
 * kinematic movement, sleeping, triggers and how a body and its transform follow each other. Each
 * test builds unit boxes with DynamicBox, changes them through the body or the transform, lets the
 * world run and compares the outcome with simple mechanics. The floor's top is at y = 0, so a box
 * lying flat rests with its centre at 0.5, a figure that many tests look for.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsTest.h"

using namespace Engine;
using namespace PhysicsTests;

namespace {

class Rigidbodies : public PhysicsTest {
protected:
    // A floor whose top is at y = 0.
    void SetUp() override { StaticBox("Floor", {0, -0.5f, 0}, {100, 1, 100}, false); }

    // The body is added after the collider and so has to take over one that already exists. The
    // recorder lets a test ask which triggers the box has entered.
    Rigidbody& DynamicBox(const std::string& name, Vector3 at) {
        GameObject& o = Object(name, at);
        Box(o, {1, 1, 1}, false);
        o.AddComponent<Recorder>();
        return o.AddComponent<Rigidbody>();
    }
};

TEST_F(Rigidbodies, AThrownBodyLandsAndComesToRestOnTheFloor) {
    Rigidbody& crate = DynamicBox("Crate", {0, 3, 0});
    crate.AddForce({4, 3, 0}, ForceMode::VelocityChange);
    world.RunFor(0.1f);
    // At 3 units a second upwards, gravity takes back only about 0.05 in the first tenth of a
    // second, so the crate is near 3.25.
    EXPECT_GT(crate.transform().position().y, 3) << "thrown upwards first";
    world.RunFor(6);
    Vector3 p = crate.transform().position();
    EXPECT_NEAR(0.5f, p.y, 0.03f) << "resting on the floor";
    EXPECT_GT(p.x, 1) << "thrown sideways";
    EXPECT_LT(crate.velocity().magnitude(), 0.05f);
    EXPECT_TRUE(crate.IsSleeping());
}

TEST_F(Rigidbodies, ForceModesScaleByMassAndTimeAsNamed) {
    struct Case {
        ForceMode mode;
        float speed;  // after one step of 0.02 s, for (2, 0, 0) on a body of mass 2
    };
    // The speeds are 2 x 0.02 / 2 = 0.02 for a force, 2 x 0.02 = 0.04 for an acceleration, 2 / 2 =
    // 1 for an impulse and 2 for a velocity change, which disregards both mass and time.
    const Case cases[] = {
        {ForceMode::Force, 0.02f},
        {ForceMode::Acceleration, 0.04f},
        {ForceMode::Impulse, 1},
        {ForceMode::VelocityChange, 2},
    };
    float z = 0;
    for (const Case& c : cases) {
        Rigidbody& rb = DynamicBox("Crate", {0, 10, z += 5});
        rb.SetUseGravity(false);
        rb.SetMass(2);
        rb.AddForce({2, 0, 0}, c.mode);
        world.Step(kStep);
        EXPECT_NEAR(c.speed, rb.velocity().x, 1e-5f) << static_cast<int>(c.mode);
        world.Step(kStep);
        // The speed is unchanged after a second step, so the force was used up in the first and
        // did not build up.
        EXPECT_NEAR(c.speed, rb.velocity().x, 1e-5f) << "a force lasts one step";
    }
}

TEST_F(Rigidbodies, AForceAtAPointAlsoTurnsTheBody) {
    Rigidbody& central = DynamicBox("Central", {0, 10, 0});
    Rigidbody& offCentre = DynamicBox("OffCentre", {0, 10, 5});
    for (Rigidbody* rb : {&central, &offCentre})
        rb->SetUseGravity(false);
    central.AddForce({0, 0, 1}, ForceMode::Impulse);
    // The point lies one unit to the +X side of the body's centre, so the same impulse gives the
    // same speed along Z and a turn as well.
    offCentre.AddForceAtPosition({0, 0, 1}, {1, 10, 5}, ForceMode::Impulse);
    world.Step(kStep);
    EXPECT_NEAR(central.velocity().z, offCentre.velocity().z, 1e-5f);
    EXPECT_NEAR(0, central.angularVelocity().magnitude(), 1e-6f);
    // (1, 0, 0) x (0, 0, 1) = (0, -1, 0)
    EXPECT_LT(offCentre.angularVelocity().y, -0.1f);
    EXPECT_NEAR(0, offCentre.angularVelocity().x, 1e-5f);
}

TEST_F(Rigidbodies, KinematicCanBeSwitchedAtRunTime) {
    Rigidbody& rb = DynamicBox("Crate", {0, 5, 0});
    rb.SetIsKinematic(true);
    world.RunFor(0.5f);
    EXPECT_EQ(Vector3(0, 5, 0), rb.transform().position()) << "kinematic bodies ignore gravity";
    rb.AddForce({0, 10, 0}, ForceMode::VelocityChange);
    world.RunFor(0.2f);
    EXPECT_EQ(Vector3(0, 5, 0), rb.transform().position()) << "and forces";
    rb.SetIsKinematic(false);
    world.RunFor(0.5f);
    float fallen = 5 - rb.transform().position().y;
    // Half a second of free fall is about 1.23. Had the velocity change given while kinematic been
    // kept, the body would have risen instead.
    EXPECT_NEAR(0.5f * 9.81f * 0.25f, fallen, 0.1f);
    rb.SetIsKinematic(true);
    Vector3 held = rb.transform().position();
    world.RunFor(0.5f);
    // Going back to kinematic in mid-fall must drop the speed gathered so far, or the body would
    // drift on from where it was held.
    EXPECT_EQ(held, rb.transform().position());
}

TEST_F(Rigidbodies, MovePositionPlacesAKinematicBodyInTheNextStep) {
    Rigidbody& rb = DynamicBox("Mover", {0, 5, 0});
    rb.SetIsKinematic(true);
    // The move is a request for the next step, so the transform keeps its old value until the
    // world has stepped.
    rb.MovePosition({1, 5, 0});
    rb.MoveRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(Vector3(0, 5, 0), rb.transform().position()) << "not before the step";
    world.Step(kStep);
    EXPECT_EQ(Vector3(1, 5, 0), rb.transform().position());
    EXPECT_TRUE(Quaternion::Euler(0, 90, 0) == rb.transform().rotation());
    world.Step(kStep);
    EXPECT_EQ(Vector3(1, 5, 0), rb.transform().position()) << "it stays where it was moved";
}

TEST_F(Rigidbodies, AKinematicBodyPushesDynamicOnes) {
    Rigidbody& pusher = DynamicBox("Pusher", {-2, 0.5f, 0});
    pusher.SetIsKinematic(true);
    Rigidbody& crate = DynamicBox("Crate", {0, 0.5f, 0});
    world.RunFor(0.5f);
    // The pusher advances 0.05 per step of 0.02 s, which is 2.5 units a second, slow enough to
    // push the crate along instead of jumping into it.
    for (float x = -2; x < 1; x += 0.05f) {
        pusher.MovePosition({x, 0.5f, 0});
        world.Step(kStep);
    }
    // The pusher ends near x = 0.95. With both boxes half a unit deep on each side, the crate's
    // centre must be about one unit ahead of it, near 1.95.
    EXPECT_GT(crate.transform().position().x, 1.5f);
}

TEST_F(Rigidbodies, ARigidbodyAddedAtRunTimeTakesOverTheObjectsCollider) {
    GameObject& piece = StaticBox("Piece", {0, 3, 0}, {1, 1, 1}, false);
    world.RunFor(0.5f);
    EXPECT_EQ(Vector3(0, 3, 0), piece.transform().position()) << "static without a body";
    auto& rb = piece.AddComponent<Rigidbody>();
    // The collider belongs to the new body at once, before any step has run.
    EXPECT_EQ(&rb, piece.GetComponent<BoxCollider>()->attachedRigidbody());
    rb.AddForce({0, 0, 2}, ForceMode::Impulse);
    world.RunFor(3);
    EXPECT_NEAR(0.5f, piece.transform().position().y, 0.03f) << "it fell onto the floor";
    EXPECT_GT(piece.transform().position().z, 0.5f);
    scene().Destroy(rb);
    // The collider is checked after a step, by which time the destroyed body has to be gone from
    // it.
    world.Step(kStep);
    EXPECT_EQ(nullptr, piece.GetComponent<BoxCollider>()->attachedRigidbody());
    auto hit = Physics::Raycast(piece.transform().position() + Vector3(0, 5, 0), {0, -1, 0});
    ASSERT_TRUE(hit);
    // The collider has to stay in the world without its body, at the place where the piece came to
    // lie and not where it was first built.
    EXPECT_EQ("Piece", hit->collider->gameObject().name()) << "static again where it lies";
}

TEST_F(Rigidbodies, WithoutGravityABodyHovers) {
    Rigidbody& rb = DynamicBox("Balloon", {0, 5, 0});
    rb.SetUseGravity(false);
    world.RunFor(1);
    // The comparison is exact: with no force acting, the position must not change even by
    // rounding.
    EXPECT_EQ(Vector3(0, 5, 0), rb.transform().position());
    rb.SetUseGravity(true);
    world.RunFor(0.5f);
    // A fall of half a second is about 1.23, which puts the body near 3.77.
    EXPECT_LT(rb.transform().position().y, 4);
}

TEST_F(Rigidbodies, ADynamicBodyReportsATriggerOnceEvenWhileItSleepsInside) {
    // The zone reaches from y = 0 to 2, so the crate at rest, from 0 to 1, lies wholly inside it.
    GameObject& zone = StaticBox("Zone", {0, 1, 0}, {4, 2, 4});
    Rigidbody& crate = DynamicBox("Crate", {0, 4, 0});
    world.RunFor(6);
    EXPECT_TRUE(crate.IsSleeping());
    EXPECT_EQ(Names{"Crate"}, Entered(zone));
    EXPECT_EQ(Names{"Zone"}, Entered(crate));
    // A hop at 1 unit a second rises only about 0.05, so the crate wakes without leaving the zone.
    crate.AddForce({0, 1, 0}, ForceMode::VelocityChange);
    world.RunFor(1);
    EXPECT_EQ(1u, Entered(zone).size()) << "woken inside, it never left";
}

TEST_F(Rigidbodies, NestedBodiesLandWhereTheirBodiesAre) {
    GameObject& parent = Object("Parent", {0, 3, 0});
    Box(parent, {1, 1, 1}, false);
    GameObject& child = scene().CreateGameObject("Child", &parent.transform());
    child.transform().SetLocalPosition({3, 0, 0});
    Box(child, {1, 1, 1}, false);
    // The child's body comes first, so its pose is worked out before its parent's.
    Rigidbody& childBody = child.AddComponent<Rigidbody>();
    Rigidbody& parentBody = parent.AddComponent<Rigidbody>();
    parentBody.AddForce({0, 0, 2}, ForceMode::VelocityChange);
    // Compares the child's world position, which is worked out through its parent, with that of
    // its own body. They agree only if the child's local pose is corrected for the parent's
    // movement.
    auto expectInPlace = [&](const char* when) {
        Vector3 p = child.transform().position();
        Vector3 b = childBody.position();
        EXPECT_NEAR(b.x, p.x, 1e-4f) << when;
        EXPECT_NEAR(b.y, p.y, 1e-4f) << when;
        EXPECT_NEAR(b.z, p.z, 1e-4f) << when;
    };
    world.RunFor(0.3f);
    expectInPlace("falling");
    world.RunFor(2);
    expectInPlace("at rest");
    Vector3 p = child.transform().position();
    EXPECT_NEAR(0.5f, p.y, 0.03f);
    // Both boxes fall alike, but the parent also slides along Z. A child that merely kept its
    // local offset would be carried with it.
    EXPECT_NEAR(0, p.z, 0.05f) << "the parent's throw does not carry the child along";
    EXPECT_GT(parent.transform().position().z, 1);
}

TEST_F(Rigidbodies, SettingTheTransformMovesTheBody) {
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "dynamic");
        // The two rounds are 10 units apart along Z, because the first crate is still there when
        // the second is built.
        Rigidbody& rb = DynamicBox("Crate", {0, 0.5f, kinematic ? 10.0f : 0.0f});
        rb.SetIsKinematic(kinematic);
        world.RunFor(0.5f);
        // The transform is set directly, without MovePosition, and the next step has to carry the
        // new place over to the body.
        rb.transform().SetPosition({5, 2, rb.transform().position().z});
        world.Step(kStep);
        Vector3 above = rb.transform().position() + Vector3(0, 5, 0);
        auto hit = Physics::Raycast(above, {0, -1, 0});
        ASSERT_TRUE(hit);
        // The ray looks down at the new place, so it proves that the collider moved too and not
        // just the transform.
        EXPECT_EQ(&rb, hit->rigidbody);
        world.RunFor(2);
        EXPECT_NEAR(5, rb.transform().position().x, 1e-3f);
        // The dynamic crate drops from 2 to the floor, while the kinematic one stays at the height
        // it was given.
        EXPECT_NEAR(kinematic ? 2 : 0.5f, rb.transform().position().y, 0.03f);
    }
}

TEST_F(Rigidbodies, AMassThatIsNotPositiveIsRefused) {
    Rigidbody& rb = DynamicBox("Crate", {0, 3, 0});
    rb.SetMass(0);
    // The refused value leaves the mass at its default of 1.
    EXPECT_EQ(1, rb.mass());
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "mass must be positive"));
}

}  // namespace
