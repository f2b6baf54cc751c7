/*
 * Tests a gate on its own: bullets fly into it at a chosen speed, and the tests follow the boost,
 * the extra bullets, the breaking of the gate and its respawn. A used gate adds twice its value to
 * the speed of the bullet that enters, and twice its value to every registered bullet at each
 * spawn. The tests depend on game time, so they step in small fixed amounts and measure from the
 * moment of entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/effects/Renderer.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/combat/PowerUpBehaviour.h"
#include "game/combat/PowerUpController.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using namespace Game::Scripts::Behaviours;
using namespace Game::Scripts::Controllers;

namespace {

// A bullet registry, a gate controller and one gate of the given value at z = 5, without a
// level around them.
class Gates : public GameTestSupport::GameTest {
protected:
    // The references start at Gate because the PowerUps object is itself the root of this
    // template. Returns null when nothing was built, and the tests assert on that. It also sets
    // arena, which Fire needs as the parent of its bullets.
    PowerUpBehaviour* BuildGate(int value) {
        GameObject& root = scene().CreateGameObject("Arena");
        root.AddComponent<BulletController>();
        std::string text = R"({"name": "PowerUps", "components": [
            {"type": "PowerUpController", "_powerUpPrefab": "Prefabs/Gate"}],
            "children": [{"template": "Prefabs/Gate", "name": "Gate", "position": [0, 0, 5],
                          "settings": {"PowerUpBehaviour": {"_powerUpValue": )" +
                           std::to_string(value) +
                           R"(, "_powerUpText": "Gate/Label", "_wall": "Gate/Wall",
                          "_sides": ["Gate/LeftSide", "Gate/RightSide"]}}}]})";
        Template t;
        std::string error;
        EXPECT_TRUE(Resources::Parse(text, "test:Gates", t, error)) << error;
        arena = scene().Instantiate(t, &root.transform());
        return arena ? arena->GetComponentInChildren<PowerUpBehaviour>() : nullptr;
    }
    // Replaces the prefab's speed, so that a bullet from the test can be told from one spawned by
    // the gate, which keeps the prefab's speed as its base.
    BulletBehaviour* Fire(float speed, Vector3 from = {0, 1, 0}) {
        GameObject* b = scene().Instantiate(*Resources::Load("Prefabs/Bullet"), from,
                                            Quaternion::identity(), &arena->transform());
        auto* bullet = b->GetComponent<BulletBehaviour>();
        bullet->SetSpeed(speed);
        return bullet;
    }
    // Keeps the order of the registry, in which the first bullet fired comes first and the extra
    // ones follow as they spawn.
    std::vector<float> Speeds() const {
        std::vector<float> out;
        for (BulletBehaviour* b : BulletController::Instance()->ActiveBullets)
            out.push_back(b->Speed());
        return out;
    }
    int GateCount() const { return static_cast<int>(FindObjectsOfType<PowerUpBehaviour>().size()); }

    GameObject* arena = nullptr;
};

TEST_F(Gates, GateOfThreeBoostsTheBulletAndSpawnsThreeMoreThatSpeedUpEveryBullet) {
    ASSERT_TRUE(BuildGate(3));
    BulletBehaviour* first = Fire(10);
    double entered = -1;
    for (int frame = 0; frame < 120 && entered < 0; ++frame) {
        world.Step(1.0f / 100);
        // The boost is the sign of entry. At 10 units per second the gate at z = 5 is reached in
        // about half a second, well inside the limit of 1.2 s.
        if (first->Speed() != 10) entered = Time::time();
    }
    ASSERT_GE(entered, 0) << "the bullet never reached the gate";
    // 10 + 2 * 3 = 16, before any extra bullet exists.
    EXPECT_FLOAT_EQ(16, first->Speed());
    EXPECT_EQ(1u, BulletController::Instance()->ActiveBullets.size());

    // The extra bullets come 0.1, 0.2 and 0.3 s of game time after the entry.
    std::vector<double> spawned;
    // Ends between the third spawn at 0.3 s and the time a fourth would come at 0.4 s.
    while (Time::time() < entered + 0.35) {
        size_t before = BulletController::Instance()->ActiveBullets.size();
        world.Step(1.0f / 100);
        if (BulletController::Instance()->ActiveBullets.size() > before)
            spawned.push_back(Time::time() - entered);
    }
    ASSERT_EQ(3u, spawned.size());
    // The tolerance is one step of 0.01 s plus a little rounding, since a spawn can only be seen
    // at the end of a step.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(0.1 * (i + 1), spawned[i], 0.011);
    std::vector<float> speeds = Speeds();
    float base = 20;  // the bullet template's speed
    // Each of the three spawns adds 6 to the bullets registered by then, the new one included. The
    // first bullet gets 16 + 18 = 34, and the extra ones get three, two and one additions.
    EXPECT_EQ((std::vector<float>{34, base + 18, base + 12, base + 6}), speeds);
}

TEST_F(Gates, UsedGateBreaksItsSidesOutwardsAndDissolvesItsWallInSeventeenSteps) {
    PowerUpBehaviour* gate = BuildGate(1);
    ASSERT_TRUE(gate);
    Transform& left = *arena->transform().Find("Gate/LeftSide");
    Transform& right = *arena->transform().Find("Gate/RightSide");
    Renderer* wall = arena->transform().Find("Gate/Wall")->gameObject().GetComponent<Renderer>();
    ASSERT_TRUE(wall);
    // The sides have no body while the gate is whole; using the gate adds it.
    EXPECT_EQ(nullptr, left.gameObject().GetComponent<Rigidbody>());
    Fire(10);
    while (!gate->IsUsed() && Time::time() < 2)
        world.Step(1.0f / 100);
    ASSERT_TRUE(gate->IsUsed());
    const double used = Time::time();
    EXPECT_FALSE(arena->transform().Find("Gate/Label")->gameObject().activeSelf());
    // The first dissolve step happens at the moment of use, so the level is already 0.06 and not
    // 0.
    EXPECT_FLOAT_EQ(0.06f, wall->material()->GetFloat(PowerUpBehaviour::s_level));

    std::vector<float> levels{wall->material()->GetFloat(PowerUpBehaviour::s_level)};
    double dissolved = -1;
    while (Time::time() < used + 1) {
        // Steps of a millisecond are much shorter than the 0.03 s between levels, so no level is
        // skipped and the end is timed closely.
        world.Step(1.0f / 1000);
        float level = wall->material()->GetFloat(PowerUpBehaviour::s_level);
        if (level != levels.back()) levels.push_back(level);
        if (dissolved < 0 && level >= 1) dissolved = Time::time() - used;
    }
    // 16 * 0.06 = 0.96 is still below 1 and 17 * 0.06 = 1.02 is the first level to reach it. As
    // the first step comes at time 0, the last one comes at 16 * 0.03 = 0.48 s.
    ASSERT_EQ(17u, levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(0.06 * double(i + 1), levels[i], 1e-4) << i;
    EXPECT_NEAR(0.48, dissolved, 0.005) << "one step every 0.03 s of game time";

    Rigidbody* leftBody = left.gameObject().GetComponent<Rigidbody>();
    Rigidbody* rightBody = right.gameObject().GetComponent<Rigidbody>();
    ASSERT_TRUE(leftBody && rightBody);
    EXPECT_LT(leftBody->velocity().x, 0) << "pushed away from the gate's centre";
    EXPECT_GT(rightBody->velocity().x, 0);
    EXPECT_GT(leftBody->angularVelocity().magnitude(), 0) << "and spinning";
}

TEST_F(Gates, UsedGateLetsTheNextBulletThroughUntouched) {
    PowerUpBehaviour* gate = BuildGate(1);
    ASSERT_TRUE(gate);
    BulletBehaviour* first = Fire(10);
    world.RunFor(0.6f);
    EXPECT_TRUE(gate->IsUsed());
    EXPECT_FLOAT_EQ(10 + 2 + 2, first->Speed()) << "boosted at the entry and by the one spawn";
    BulletBehaviour* third = Fire(10);
    // Eight units at speed 10 carry the bullet past the gate at z = 5. A second use would have
    // raised its speed to 12 or more.
    world.RunFor(0.8f);
    EXPECT_FLOAT_EQ(10, third->Speed()) << "the used gate's collider is off";
}

// With a value of 0 the boost is 2 * 0, so the speed cannot reveal the entry and the test relies
// on IsUsed.
TEST_F(Gates, GateOfZeroSpawnsNothingButBreaksAndRespawns) {
    PowerUpBehaviour* gate = BuildGate(0);
    ASSERT_TRUE(gate);
    BulletBehaviour* bullet = Fire(10);
    world.RunFor(1);
    EXPECT_TRUE(gate->IsUsed());
    EXPECT_FLOAT_EQ(10, bullet->Speed());
    EXPECT_EQ(1u, BulletController::Instance()->ActiveBullets.size());
    PowerUpController::Instance()->RespawnPowerUps();
    // The step lets the old gate's destruction take effect, so that only the new gate is found.
    world.Step(1.0f / 60);
    std::vector<PowerUpBehaviour*> gates = FindObjectsOfType<PowerUpBehaviour>();
    ASSERT_EQ(1u, gates.size());
    EXPECT_FALSE(gates[0]->IsUsed());
    EXPECT_EQ(0, gates[0]->PowerUpValue());
}

TEST_F(Gates, RespawnedGateKeepsTheValueAndDestroyedGateSpawnsNoMore) {
    PowerUpBehaviour* gate = BuildGate(4);
    ASSERT_TRUE(gate);
    Fire(10);
    while (!gate->IsUsed() && Time::time() < 2)
        world.Step(1.0f / 100);
    ASSERT_TRUE(gate->IsUsed());
    // Falls between the first spawn at 0.1 s and the second at 0.2 s, so three of the four extra
    // bullets are still to come.
    world.RunFor(0.15f);
    size_t flying = BulletController::Instance()->ActiveBullets.size();
    EXPECT_EQ(2u, flying) << "one extra bullet so far";
    PowerUpController::Instance()->RespawnPowerUps();
    // A second call in the same frame must not add another gate, which the count of one below
    // confirms.
    PowerUpController::Instance()->RespawnPowerUps();  // the old gate is already going
    // Long enough for the three outstanding spawns, due by 0.4 s after the entry, to have appeared
    // if the old gate's routine had survived it.
    world.RunFor(0.5f);
    EXPECT_EQ(flying, BulletController::Instance()->ActiveBullets.size());
    std::vector<PowerUpBehaviour*> gates = FindObjectsOfType<PowerUpBehaviour>();
    ASSERT_EQ(1u, gates.size());
    EXPECT_EQ(4, gates[0]->PowerUpValue());
    EXPECT_FALSE(gates[0]->IsUsed());
    EXPECT_EQ(1, GateCount());
}

}  // namespace
