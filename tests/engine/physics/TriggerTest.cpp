/*
 * Moves kinematic bodies and static colliders through small scenes and compares the names each
 * object recorded on trigger entry with the expected lists. A typical test builds a gate and a
 * bullet, runs one step to settle the starting positions, then moves the bullet and steps the
 * world again. Entries are reported during a step, so a change made between steps shows up in the
 * lists after the next one. The recorded lists grow for the length of a test, which is why later
 * expectations repeat earlier names or count totals. Some tests also hook a callback that
 * disables, destroys or creates objects while the contacts are being reported.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/physics/PhysicsTest.h"

using namespace Engine;
using namespace PhysicsTests;

namespace {

// Runs an action of the test's choosing when its object is told about a trigger contact.
class OnEnter : public Component {
public:
    // Runs inside the world's step, so whatever it captures by reference must outlive the last
    // step that can report a contact. It must be set before the first contact, since calling an
    // empty std::function throws.
    std::function<void(Collider&)> action;
    void OnTriggerEnter(Collider& other) override { action(other); }
};

class Triggers : public PhysicsTest {};

TEST_F(Triggers, EnterIsReportedOnceOnBothObjectsAndAgainAfterSeparation) {
    GameObject& gate = StaticBox("Gate", {0, 0, 5}, {2, 2, 2});  // z from 4 to 6
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0});
    world.Step(kStep);
    // The sphere has radius 0.25, so its front is at z = 3.75, still short of the gate's face at
    // 4.
    MoveAndStep(bullet, {0, 0, 3.5f});
    EXPECT_TRUE(Entered(gate).empty());
    MoveAndStep(bullet, {0, 0, 4});  // the sphere's front is 0.25 inside
    EXPECT_EQ(Names{"Bullet"}, Entered(gate));
    EXPECT_EQ(Names{"Gate"}, Entered(bullet));
    // Staying inside from one step to the next adds no entry. The sphere is clear of the gate from
    // z = 6.5, where its back is at 6.25.
    for (float z = 4.5f; z <= 10; z += 0.5f)  // through, out, and on
        MoveAndStep(bullet, {0, 0, z});
    EXPECT_EQ(Names{"Bullet"}, Entered(gate));
    // Entry from the far side happens at z = 6, where the sphere reaches back to 5.75. The loop
    // ends at the gate's centre.
    for (float z = 9.5f; z >= 5; z -= 0.5f)  // back in
        MoveAndStep(bullet, {0, 0, z});
    EXPECT_EQ((Names{"Bullet", "Bullet"}), Entered(gate));
    EXPECT_EQ((Names{"Gate", "Gate"}), Entered(bullet));
}

TEST_F(Triggers, ANearMissIsNoOverlap) {
    // Bullets 1 cm beside a gate, of shapes that meet it through different contact tests.
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {2, 2, 2});
    // The gate's side is at x = 1 and the sphere reaches in to 1.26 - 0.25 = 1.01, so the gap is
    // 0.01 along the whole flight.
    Rigidbody& sphere = KinematicSphere("Sphere", {1.26f, 0, 0});
    Rigidbody& capsule = KinematicSphere("Capsule", {-1.26f, 0, 0});
    // The helper always gives the body a sphere. It is switched off so that the capsule added
    // below is the one shape tested on this body.
    capsule.gameObject().GetComponent<SphereCollider>()->SetEnabled(false);
    auto& shape = capsule.gameObject().AddComponent<CapsuleCollider>();
    shape.isTrigger = true;
    shape.radius = 0.25f;
    shape.direction = 2;
    for (float z = 0.2f; z <= 6; z += 0.2f) {
        // Both bodies are given their targets before the single step, so they pass the gate side
        // by side.
        sphere.MovePosition({1.26f, 0, z});
        capsule.MovePosition({-1.26f, 0, z});
        world.Step(kStep);
    }
    EXPECT_TRUE(Entered(gate).empty());
}

TEST_F(Triggers, LeavingIsSeenWhileTheBoundsStillOverlap) {
    // A turned box has empty corners in its bounds. A sphere that goes in and out along a
    // face normal and stops in such a corner has left: coming back is a new entry.
    GameObject& gate = StaticBox("Gate", {0, 0, 0}, {2, 2, 2});
    // Turned by 45 degrees, the box reaches about 1.41 along x and z, while its faces stay at
    // distance 1 from the centre.
    gate.transform().SetRotation(Quaternion::Euler(0, 45, 0));
    Vector3 normal = gate.transform().forward();
    Rigidbody& bullet = KinematicSphere("Bullet", normal * -3);
    world.Step(kStep);
    // The sphere is outside once d exceeds 1 + 0.25. Near d = 1.8 it sits at about (1.27, 0, 1.27)
    // and spans 1.02 to 1.52 on both axes, which still overlaps the bounds that end at 1.41. A
    // test on bounds alone would never see it leave.
    for (float d = -2.8f; d <= 1.8f; d += 0.2f)
        MoveAndStep(bullet, normal * d);
    // Contact is made again at about d = 1.2, and this gives the second entry.
    for (float d = 1.6f; d >= 0; d -= 0.2f)
        MoveAndStep(bullet, normal * d);
    EXPECT_EQ((Names{"Bullet", "Bullet"}), Entered(gate));
}

// The table pairs sides with and without a body, solid and trigger. A report needs a trigger on at
// least one side and a Rigidbody on at least one side, and it does not matter which side carries
// which: a static trigger moved onto a kinematic solid counts.
TEST_F(Triggers, AnOverlapNeedsATriggerAndARigidBody) {
    enum class Body { None, Kinematic };
    struct Side {
        Body body;
        bool trigger;
    };
    struct Case {
        const char* name;
        Side mover;  // travels into the other
        Side other;
        bool reports;
    };
    const Case cases[] = {
        {"kinematic trigger into static solid", {Body::Kinematic, true}, {Body::None, false}, true},
        {"kinematic solid into static trigger", {Body::Kinematic, false}, {Body::None, true}, true},
        {"kinematic trigger into kinematic trigger",
         {Body::Kinematic, true},
         {Body::Kinematic, true},
         true},
        {"kinematic trigger into kinematic solid",
         {Body::Kinematic, true},
         {Body::Kinematic, false},
         true},
        {"static trigger onto kinematic solid", {Body::None, true}, {Body::Kinematic, false}, true},
        {"kinematic solid into static solid", {Body::Kinematic, false}, {Body::None, false}, false},
        {"kinematic solid into kinematic solid",
         {Body::Kinematic, false},
         {Body::Kinematic, false},
         false},
        {"static trigger onto static solid", {Body::None, true}, {Body::None, false}, false},
        {"static trigger onto static trigger", {Body::None, true}, {Body::None, true}, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        auto make = [&](const std::string& name, Vector3 at, Side side) -> GameObject& {
            GameObject& o = Object(name, at);
            // Body::None leaves the object with a collider alone, which makes it static.
            if (side.body == Body::Kinematic) o.AddComponent<Rigidbody>().SetIsKinematic(true);
            Box(o, {1, 1, 1}, side.trigger);
            o.AddComponent<Recorder>();
            return o;
        };
        GameObject& mover = make(std::string(c.name) + " mover", {x, 0, 0}, c.mover);
        GameObject& other = make(std::string(c.name) + " other", {x, 0, 3}, c.other);
        world.Step(kStep);
        // The boxes are one unit deep and their centres start 3 apart, so they overlap once z
        // passes 2. The steps at 2.25 to 3 must still add up to a single entry.
        for (float z = 0.25f; z <= 3; z += 0.25f) {
            // A mover without a Rigidbody has no MovePosition, so it is carried by its transform
            // instead.
            if (auto* rb = mover.GetComponent<Rigidbody>()) {
                rb->MovePosition({x, 0, z});
            } else {
                mover.transform().SetPosition({x, 0, z});
            }
            world.Step(kStep);
        }
        EXPECT_EQ(c.reports ? 1u : 0u, Entered(mover).size()) << c.name;
        EXPECT_EQ(c.reports ? 1u : 0u, Entered(other).size()) << c.name;
        // Objects of finished cases stay in the scene, so each case gets its own place along x.
        x += 10;
    }
}

// The collider sits on a child and the Rigidbody on the parent. The gate is told the name of the
// collider's object, "Tip", while the gate's entry is delivered to both the child and the parent.
TEST_F(Triggers, ABodysObjectHearsAboutTheTriggersOfItsChildColliders) {
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {2, 2, 2});
    GameObject& bullet = Object("Bullet", {0, 0, 0});
    auto& rb = bullet.AddComponent<Rigidbody>();
    rb.SetIsKinematic(true);
    bullet.AddComponent<Recorder>();
    GameObject& tip = scene().CreateGameObject("Tip", &bullet.transform());
    tip.transform().SetLocalPosition({0, 0, 0.5f});
    auto& sphere = tip.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    tip.AddComponent<Recorder>();
    EXPECT_EQ(&rb, sphere.attachedRigidbody());
    // The tip rides 0.5 ahead of the body, so it ends at z = 2.5, inside the gate that starts at
    // 2.
    for (float z = 0.5f; z <= 2; z += 0.5f)
        MoveAndStep(rb, {0, 0, z});
    EXPECT_EQ(Names{"Tip"}, Entered(gate));
    EXPECT_EQ(Names{"Gate"}, Entered(tip));
    EXPECT_EQ(Names{"Gate"}, Entered(bullet));
}

TEST_F(Triggers, AFastKinematicBodyReportsTheThinTriggerItPassedThrough) {
    GameObject& wall = StaticBox("Wall", {0, 0, 5}, {4, 4, 0.1f});
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0});
    world.Step(kStep);
    MoveAndStep(bullet, {0, 0, 10});  // 10 units in one step, far past the wall
    EXPECT_EQ(Names{"Bullet"}, Entered(wall));
    EXPECT_EQ(Names{"Wall"}, Entered(bullet));
    // This path starts beyond the wall and leads away from it, so the count stays at one.
    MoveAndStep(bullet, {0, 0, 20});
    EXPECT_EQ(1u, Entered(wall).size());
    // Setting the transform is a jump, not a journey: nothing on the way is reported.
    bullet.transform().SetPosition({0, 0, 0});
    world.Step(kStep);
    EXPECT_EQ(1u, Entered(wall).size());
}

// The walls are created as Far, Near, Middle, so the expected order can come only from the path
// and not from the order of creation. The flight back crosses them in reverse.
TEST_F(Triggers, PassesInOneStepAreReportedInOrderAlongThePath) {
    StaticBox("Far", {0, 0, 7}, {4, 4, 0.1f});
    StaticBox("Near", {0, 0, 3}, {4, 4, 0.1f});
    StaticBox("Middle", {0, 0, 5}, {4, 4, 0.1f});
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0});
    world.Step(kStep);
    MoveAndStep(bullet, {0, 0, 10});
    EXPECT_EQ((Names{"Near", "Middle", "Far"}), Entered(bullet));
    MoveAndStep(bullet, {0, 0, 0});
    EXPECT_EQ((Names{"Near", "Middle", "Far", "Far", "Middle", "Near"}), Entered(bullet));
}

TEST_F(Triggers, AStaticTriggerMovedOntoABodyReportsIt) {
    GameObject& gate = StaticBox("Gate", {0, 0, 5}, {1, 1, 1});
    KinematicSphere("Bullet", {0, 0, 0});
    world.Step(kStep);
    // The gate now covers z = 0 to 1 and the resting bullet reaches 0.25, so they overlap although
    // the body itself never moved.
    gate.transform().SetPosition({0, 0, 0.5f});
    world.Step(kStep);
    EXPECT_EQ(Names{"Bullet"}, Entered(gate));
}

TEST_F(Triggers, ColliderSettingsChangedAtRunTimeCountFromTheNextStep) {
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {2, 2, 2}, false);
    auto* box = gate.GetComponent<BoxCollider>();
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0}, 0.25f, false);
    MoveAndStep(bullet, {0, 0, 2.5f});
    EXPECT_TRUE(Entered(gate).empty()) << "two solids";
    // The bullet at z = 2.5 is already inside the gate. Becoming a trigger turns the existing
    // overlap into an entry without any movement.
    box->isTrigger = true;
    world.Step(kStep);
    EXPECT_EQ(Names{"Bullet"}, Entered(gate));
    // At z = -2 the bullet spans -2.25 to -1.75. The new size alone would stop at -1, so the
    // second entry needs the scale to be applied as well.
    MoveAndStep(bullet, {0, 0, -2});
    box->size = {2, 2, 8};                         // now reaching z = -1
    gate.transform().SetLocalScale({1, 1, 1.5f});  // and z = -3
    world.Step(kStep);
    EXPECT_EQ(2u, Entered(gate).size());
}

TEST_F(Triggers, DisabledCollidersAreNotReportedAndReEnablingIsANewEntry) {
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {2, 2, 2});
    auto* box = gate.GetComponent<BoxCollider>();
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0});
    box->SetEnabled(false);
    for (float z = 0.5f; z <= 3; z += 0.5f)
        MoveAndStep(bullet, {0, 0, z});
    EXPECT_TRUE(Entered(gate).empty());
    box->SetEnabled(true);  // the bullet is inside
    world.Step(kStep);
    EXPECT_EQ(Names{"Bullet"}, Entered(gate));
    // Disabling ends the overlap, so the bullet that has not moved enters again when the collider
    // comes back. Deactivating the whole object below does the same.
    box->SetEnabled(false);
    world.Step(kStep);
    box->SetEnabled(true);
    world.Step(kStep);
    EXPECT_EQ(2u, Entered(gate).size());
    gate.SetActive(false);
    world.Step(kStep);
    gate.SetActive(true);
    world.Step(kStep);
    EXPECT_EQ(3u, Entered(gate).size());
    // While the gate is inactive the bullet leaves and returns, and neither trip adds an entry.
    gate.SetActive(false);
    MoveAndStep(bullet, {0, 0, 10});
    MoveAndStep(bullet, {0, 0, 3});
    EXPECT_EQ(3u, Entered(gate).size());
}

// Contacts found in one step are handed out one after another, and a collider disabled by an
// earlier callback drops out of those still waiting.
TEST_F(Triggers, AColliderDisabledByACallbackMissesTheRestOfTheStep) {
    // Two bullets reach a gate in the same step; the gate closes at the first.
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {4, 2, 2});
    gate.AddComponent<OnEnter>().action = [&gate](Collider&) {
        gate.GetComponent<BoxCollider>()->SetEnabled(false);
    };
    Rigidbody& left = KinematicSphere("Left", {-1, 0, 0});
    Rigidbody& right = KinematicSphere("Right", {1, 0, 0});
    world.Step(kStep);
    left.MovePosition({-1, 0, 3});
    right.MovePosition({1, 0, 3});
    world.Step(kStep);
    EXPECT_EQ(1u, Entered(gate).size());
    // Which bullet comes first is left open, so the test adds both lists and expects one entry in
    // total.
    EXPECT_EQ(1u, Entered(left).size() + Entered(right).size());
}

// Removing an object in the middle of reporting must leave the step able to finish, whether the
// object goes at once or at the end of the frame. Two bullets arrive together, so a second contact
// is pending when the first callback destroys something.
TEST_F(Triggers, CallbacksMayDestroyEitherObject) {
    enum class How { Immediately, AtTheEndOfTheFrame };
    struct Case {
        const char* name;
        How how;
        bool destroyGate;  // the gate destroys itself rather than the bullet
    };
    const Case cases[] = {
        {"bullet at once", How::Immediately, false},
        {"bullet at frame end", How::AtTheEndOfTheFrame, false},
        {"gate at once", How::Immediately, true},
        {"gate at frame end", How::AtTheEndOfTheFrame, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& gate = StaticBox("Gate", {0, 0, 3}, {4, 2, 2});
        gate.AddComponent<OnEnter>().action = [this, &gate, c](Collider& other) {
            GameObject& victim = c.destroyGate ? gate : other.gameObject();
            if (c.how == How::Immediately) {
                scene().DestroyImmediate(victim);
            } else {
                scene().Destroy(victim);
            }
        };
        Rigidbody& a = KinematicSphere("A", {-1, 0, 0});
        Rigidbody& b = KinematicSphere("B", {1, 0, 0});
        world.Step(kStep);
        a.MovePosition({-1, 0, 3});
        b.MovePosition({1, 0, 3});
        world.Step(kStep);
        // When bullets are the victims both contacts destroy their own, leaving none. When the
        // gate is the victim both bullets survive. The deferred cases are checked right after the
        // step too, so the step has to include the end of the frame.
        size_t bulletsLeft = (scene().Find("A") ? 1 : 0) + (scene().Find("B") ? 1 : 0);
        EXPECT_EQ(c.destroyGate ? 2u : 0u, bulletsLeft);
        EXPECT_EQ(c.destroyGate, scene().Find("Gate") == nullptr);
        world.RunFrames(3, kStep);
        // The next case reuses the names Gate, A and B, and leftovers would be found by its
        // lookups. Destroy is deferred, so one more step is run to complete it.
        for (GameObject* o : scene().RootObjects())
            scene().Destroy(*o);
        world.Step(kStep);
    }
}

TEST_F(Triggers, ACallbackMayCreateCollidersThatAreReportedFromTheNextStep) {
    GameObject& gate = StaticBox("Gate", {0, 0, 3}, {2, 2, 2});
    bool spawned = false;
    gate.AddComponent<OnEnter>().action = [&](Collider& other) {
        // The spawned sphere triggers this same callback when it enters, and the flag keeps it
        // from spawning another.
        if (spawned) return;
        spawned = true;
        KinematicSphere("Spawned", other.transform().position());
    };
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, 0});
    // The bullet enters at z = 2 and the new sphere is created there, already overlapping. The
    // move to 2.5 supplies the following step in which it is reported.
    for (float z = 0.5f; z <= 2.5f; z += 0.5f)
        MoveAndStep(bullet, {0, 0, z});
    EXPECT_EQ((Names{"Bullet", "Spawned"}), Entered(gate));
}

TEST_F(Triggers, CallbacksRunInTheFixedStepAfterThePhysicsStep) {
    GameObject& gate = StaticBox("Gate", {0, 0, 1}, {2, 2, 2});
    bool inFixedStep = false;
    Vector3 bulletAt;
    Rigidbody& bullet = KinematicSphere("Bullet", {0, 0, -3});
    gate.AddComponent<OnEnter>().action = [&](Collider& other) {
        // Both values are copied during the callback, because the flag and the position may have
        // changed by the time the step returns.
        inFixedStep = world.time().inFixedStep;
        bulletAt = other.transform().position();
    };
    world.Step(kStep);
    MoveAndStep(bullet, {0, 0, 0.5f});
    EXPECT_TRUE(inFixedStep);
    EXPECT_EQ(Vector3(0, 0, 0.5f), bulletAt) << "the body has already moved";
}

}  // namespace
