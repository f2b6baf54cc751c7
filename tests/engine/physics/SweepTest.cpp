#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/physics/PhysicsTest.h"

using namespace Engine;
using namespace PhysicsTests;

namespace {

class Sweeps : public PhysicsTest {
protected:
    // Flies a bullet along +Z at `speed` units per second, one move per physics step, until it
    // is past z = `until`.
    void Fly(Rigidbody& bullet, Vector3 direction, float speed, float until) {
        Vector3 p = bullet.position();
        while (p.z <= until) {
            p += direction * (speed * kStep);
            MoveAndStep(bullet, p);
        }
    }
};

// Thin walls across the path, at uneven spacing, each to be entered exactly once at every
// speed, in the order the bullet reaches them.
TEST_F(Sweeps, FastBulletsEnterEveryThinTriggerOnTheirPathOnceInOrder) {
    const float speeds[] = {20, 50, 100, 200, 400};
    const float walls[] = {2.1f, 3.35f, 7.9f, 8.05f, 13.6f, 21.3f, 29.95f};
    float x = 0;
    for (float speed : speeds) {
        Names names;
        for (float z : walls) {
            std::string name = "Wall" + std::to_string(static_cast<int>(z * 100));
            StaticBox(name, {x, 0, z}, {3, 3, 0.05f});
            names.push_back(name);
        }
        Rigidbody& bullet = KinematicSphere("Bullet", {x, 0, 0}, 0.15f);
        world.Step(kStep);
        Fly(bullet, {0, 0, 1}, speed, 40);
        EXPECT_EQ(names, Entered(bullet)) << speed << " units/s";
        x += 10;
    }
}

// The broad phase puts a pair together when their bounds meet; the exact test decides.
TEST_F(Sweeps, PathsThatOnlyPassNearATriggerDoNotEnterIt) {
    struct Case {
        const char* name;
        Vector3 position;
        Vector3 size;
        float yaw;
        bool entered;
    };
    // A sphere of radius 0.25 flying along x = 0 from z = 0 to z = 10 in one step.
    const Case cases[] = {
        {"beside a wall's edge", {0.76f, 0, 5}, {1, 1, 0.05f}, 0, false},
        {"grazing a wall's edge", {0.74f, 0, 5}, {1, 1, 0.05f}, 0, true},
        // Turned 45 degrees, the box's corner points at the path; its bounds cover the path.
        {"beside a turned box's corner", {0.98f, 0, 5}, {1, 1, 1}, 45, false},
        {"touching a turned box's corner", {0.9f, 0, 5}, {1, 1, 1}, 45, true},
        {"above a box's edge, diagonally", {0.7f, 0.7f, 5}, {1, 1, 1}, 0, false},
    };
    float y = 0;
    for (const Case& c : cases) {
        GameObject& box = StaticBox(c.name, c.position + Vector3{0, y, 0}, c.size);
        box.transform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
        Rigidbody& bullet = KinematicSphere("Bullet", {0, y, 0});
        world.Step(kStep);
        MoveAndStep(bullet, {0, y, 10});
        EXPECT_EQ(c.entered ? Names{"Bullet"} : Names{}, Entered(box)) << c.name;
        y += 10;
    }
}

TEST_F(Sweeps, EachBodysPassesAreReportedAlongItsOwnPath) {
    for (const char* name : {"Near", "Middle", "Far"}) {
        float z = name[0] == 'N' ? 3 : name[0] == 'M' ? 5 : 7;
        StaticBox(name, {0, 0, z}, {4, 4, 0.1f});
    }
    Rigidbody& out = KinematicSphere("Out", {-1, 0, 0});
    Rigidbody& back = KinematicSphere("Back", {1, 0, 10});
    world.Step(kStep);
    out.MovePosition({-1, 0, 10});
    back.MovePosition({1, 0, 0});
    world.Step(kStep);
    EXPECT_EQ((Names{"Near", "Middle", "Far"}), Entered(out));
    EXPECT_EQ((Names{"Far", "Middle", "Near"}), Entered(back));
    EXPECT_EQ((Names{"Out", "Back"}), Entered(*scene().Find("Middle")));
}

// Boxes and capsules are cast by Bullet, and solid colliders on a moving body are swept too.
TEST_F(Sweeps, OtherShapesAndSolidCollidersOfMovingBodiesAreSwept) {
    struct Case {
        const char* name;
        bool trigger;
        std::function<void(GameObject&)> shape;
    };
    const Case cases[] = {
        {"box trigger", true,
         [](GameObject& o) { o.AddComponent<BoxCollider>().isTrigger = true; }},
        {"capsule trigger", true,
         [](GameObject& o) {
             auto& capsule = o.AddComponent<CapsuleCollider>();
             capsule.isTrigger = true;
             capsule.radius = 0.2f;
             capsule.height = 1;
         }},
        {"solid sphere", false,
         [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 0.2f; }},
    };
    float x = 0;
    for (const Case& c : cases) {
        GameObject& wall = StaticBox(std::string("Wall for ") + c.name, {x, 0, 5}, {3, 3, 0.05f});
        GameObject& mover = Object(c.name, {x, 0, 0});
        auto& rb = mover.AddComponent<Rigidbody>();
        rb.SetIsKinematic(true);
        c.shape(mover);
        mover.AddComponent<Recorder>();
        world.Step(kStep);
        Fly(rb, {0, 0, 1}, 400, 12);
        EXPECT_EQ(Names{c.name}, Entered(wall)) << c.name;
        EXPECT_EQ(Names{wall.name()}, Entered(mover)) << c.name;
        x += 10;
    }
}

}  // namespace
