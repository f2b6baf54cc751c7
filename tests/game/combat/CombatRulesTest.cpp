/*
 * Checks the combat rules by assembling a small arena from JSON, firing bullets into it from code
 * and stepping the world in fixed amounts until the outcome can be read. Build has to run before
 * Fire, FindEnemy or Label, which reach objects through the level pointer it sets. Its arena has a
 * gate of value 1 at x = 0, z = 2, so a shot along x = 0 from behind the gate becomes two bullets,
 * while shots at x = 3 or 4 pass beside it. Results are read from the controllers' singletons and
 * from scene objects such as labels, gates and explosions.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/EnemyController.h"
#include "game/combat/MagazineController.h"
#include "game/combat/PowerUpBehaviour.h"
#include "game/flow/LevelBehaviour.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using namespace Game::Scripts::Behaviours;
using namespace Game::Scripts::Controllers;

namespace {

// Returns the JSON of one enemy standing at (x, 0, z). Its object references are paths from the
// arena's root, so the name appears in them again: Tough gives Enemies/Tough/Chest. The text has
// no trailing comma, so a caller that joins two enemies puts the comma between them.
std::string Enemy(const std::string& name, float x, float z, int health) {
    std::string p = "Enemies/" + name;
    // A raw string ends at the first closing bracket followed by a quote, so every value is
    // spliced in between two pieces. The quotes around names belong to the pieces; numbers go in
    // without any.
    return R"({"name": ")" + name + R"(", "tag": "Enemy", "position": [)" + std::to_string(x) +
           ", 0, " + std::to_string(z) + R"(], "components": [
        {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0]},
        {"type": "EnemyBehaviour", "_health": )" +
           std::to_string(health) + R"(, "_chestRigidbody": ")" + p +
           R"(/Chest", "_healthObject": ")" + p + R"(/Health"}],
      "children": [
        {"name": "Chest", "layer": 11, "position": [0, 1.3, 0], "components": [
          {"type": "Rigidbody", "isKinematic": true, "mass": 7},
          {"type": "SphereCollider", "radius": 0.3}]},
        {"name": "Health", "children": [{"name": "Text", "components": [{"type": "Text"}]}]}]})";
}

// Bullets, gates and enemies without a level's player: bullets are fired from code.
class CombatRules : public GameTestSupport::GameTest {
protected:
    // Builds the arena and stores it in level for the other helpers. The enemies text goes inside
    // the children array of the Enemies object, while extra is appended after that object and
    // therefore has to begin with its own comma.
    GameObject* Build(const std::string& enemies, const std::string& extra = "") {
        SpawnFirstScene();
        // Activating the magazine fills it with three bullets, so losing the last flying bullet
        // does not finish the level unless a test empties the magazine first.
        MagazineController::Instance()->SetActive(true);
        std::string text = R"({"name": "Arena", "components": [
            {"type": "LevelBehaviour"}, {"type": "EndGameBehaviour", "_levelEndDelay": 0.5}],
          "children": [
            {"name": "Bullets", "components": [{"type": "BulletController"}]},
            {"name": "Cameras", "components": [{"type": "CameraController"}]},
            {"name": "PowerUps", "components": [
              {"type": "PowerUpController", "_powerUpPrefab": "Prefabs/Gate"}],
             "children": [{"template": "Prefabs/Gate", "name": "Gate", "position": [0, 0, 2],
               "settings": {"PowerUpBehaviour": {"_powerUpValue": 1,
                 "_powerUpText": "PowerUps/Gate/Label", "_wall": "PowerUps/Gate/Wall",
                 "_sides": ["PowerUps/Gate/LeftSide", "PowerUps/Gate/RightSide"]}}}]},
            {"name": "Enemies", "components": [{"type": "EnemyController"}], "children": [)" +
                           enemies + "]}" + extra + "]}";
        Template t;
        std::string error;
        // An ASSERT macro can only be used in a function returning void, so a parse failure is
        // recorded here and the callers stop on a null arena with their own ASSERT_TRUE.
        EXPECT_TRUE(Resources::Parse(text, "test:Arena", t, error)) << error;
        level = scene().Instantiate(t);
        return level;
    }
    // Puts a bullet into the arena without touching the magazine. With a yaw of 0 it flies along
    // +z at the prefab's own speed. The bullet becomes a child of level, so Build must have run.
    BulletBehaviour* Fire(Vector3 from, float yaw = 0) {
        GameObject* b = scene().Instantiate(*Resources::Load("Prefabs/Bullet"), from,
                                            Quaternion::Euler(0, yaw, 0), &level->transform());
        return b->GetComponent<BulletBehaviour>();
    }
    // Also works for a dead enemy, whose object stays in the hierarchy after it leaves EnemyList.
    // The name must exist, because the result of Find is used unchecked.
    EnemyBehaviour* FindEnemy(const char* name) {
        return level->transform()
            .Find(std::string("Enemies/") + name)
            ->gameObject()
            .GetComponent<EnemyBehaviour>();
    }
    // Reads the hit points as the player sees them, which checks the label along with the count
    // behind it.
    std::string Label(const char* name) {
        return level->transform()
            .Find(std::string("Enemies/") + name + "/Health/Text")
            ->gameObject()
            .GetComponent<Text>()
            ->text();
    }
    // Looks the gate up anew on each call, because a respawn replaces the gate object and a
    // pointer kept from before would refer to the old one.
    PowerUpBehaviour* Gate() { return FindObjectOfType<PowerUpBehaviour>(); }
    size_t InFlight() { return BulletController::Instance()->ActiveBullets.size(); }
};

TEST_F(CombatRules, EnemyWithThreeHitPointsTakesThreeContactsThenGoesLimp) {
    // The second enemy keeps the count at two, so a bullet is not stopped by its hit and EnemyList
    // still has one entry after Tough dies.
    ASSERT_TRUE(Build(Enemy("Tough", 4, 10, 3) + "," + Enemy("Other", -4, 10, 1)));
    EnemyBehaviour* tough = FindEnemy("Tough");
    // One step lets the label receive its first text before it is read.
    world.Step(1.0f / 60);
    EXPECT_EQ("3", Label("Tough"));
    // The label falls from 3 to 2 to 1, one per bullet. The near face is 4.5 units from the muzzle
    // and the bullet covers about 12 units in 0.6 s, so it has passed right through the enemy: a
    // contact counted on several frames would show up as a lower number.
    for (const char* expected : {"2", "1"}) {
        Fire({4, 1, 5});
        world.RunFor(0.6f);
        EXPECT_EQ(expected, Label("Tough"));
        EXPECT_FALSE(tough->IsDead);
    }
    Fire({4, 1, 5});
    world.RunFor(0.4f);
    EXPECT_TRUE(tough->IsDead);
    EXPECT_FALSE(level->transform().Find("Enemies/Tough/Health")->gameObject().activeSelf());
    // The trigger is switched off at death, so later bullets no longer touch the body.
    EXPECT_FALSE(tough->gameObject().GetComponent<Collider>()->enabled());
    Rigidbody* chest =
        level->transform().Find("Enemies/Tough/Chest")->gameObject().GetComponent<Rigidbody>();
    // The chest was built kinematic. It has to become dynamic at death, or neither gravity nor the
    // bullet's push could move it.
    EXPECT_FALSE(chest->isKinematic());
    EXPECT_EQ(1u, EnemyController::Instance()->EnemyList.size());
}

TEST_F(CombatRules, DeathPushIsAVelocityChangeWhateverTheChestWeighs) {
    ASSERT_TRUE(Build(Enemy("A", 0, 8, 1) + "," + Enemy("B", -4, 10, 1)));
    Rigidbody* chest =
        level->transform().Find("Enemies/A/Chest")->gameObject().GetComponent<Rigidbody>();
    // The mass must differ from 1, or this test could not tell a velocity change from an impulse:
    // an impulse of 50 on a mass of 7 would give only about 7.1.
    ASSERT_FLOAT_EQ(7, chest->mass());
    // Starting at z = 6, beyond the gate, keeps this to one bullet and one push.
    Fire({0, 1, 6});
    // Stops on the very frame of death, so that the speed is read before gravity, joints or
    // contacts have had time to change it. The limit of 60 frames keeps a miss from looping for
    // ever.
    for (int frame = 0; frame < 60 && !FindEnemy("A")->IsDead; ++frame)
        world.Step(1.0f / 100);
    ASSERT_TRUE(FindEnemy("A")->IsDead);
    // The push shows in the body's velocity only after the physics step that follows the death.
    world.Step(1.0f / 100);
    EXPECT_NEAR(50, chest->velocity().z, 3) << "50 along the bullet's flight, mass ignored";
}

TEST_F(CombatRules, WithTwoEnemiesLeftTheBulletFliesOnWithOneItStops) {
    ASSERT_TRUE(Build(Enemy("Near", 3, 8, 1) + "," + Enemy("Far", 3, 14, 2)));
    Fire({3, 1, 5});
    // Near dies first, which leaves one enemy, and Far then goes from 2 to 1 and stops the bullet.
    // In 0.8 s a bullet that was not stopped would have flown about 16 units, to z = 21, and would
    // still be counted in flight.
    world.RunFor(0.8f);
    EXPECT_TRUE(FindEnemy("Near")->IsDead);
    EXPECT_EQ("1", Label("Far")) << "the same bullet went on to the second enemy";
    EXPECT_EQ(0u, InFlight()) << "the last enemy stopped it without dying";
}

TEST_F(CombatRules, NonLethalHitByTheLastBulletRespawnsTheGates) {
    ASSERT_TRUE(Build(Enemy("Boss", 0, 10, 3)));
    // Fired from behind the gate, the shot arrives as two bullets and takes the boss from 3 to 1.
    // The first hit leaves another bullet flying, so only the second one ends the shot.
    Fire({0, 1, 0});
    world.RunFor(1);
    EXPECT_EQ("1", Label("Boss")) << "the gate made two bullets";
    // Gives the respawn time to finish, so that the old gate is gone and the count below is
    // exactly one.
    world.RunFor(0.2f);
    ASSERT_EQ(1u, FindObjectsOfType<PowerUpBehaviour>().size());
    EXPECT_FALSE(Gate()->IsUsed()) << "the shot's end respawned the gate";
}

TEST_F(CombatRules, LethalHitOnTheLastEnemyLeavesTheUsedGate) {
    ASSERT_TRUE(Build(Enemy("Boss", 0, 10, 1)));
    Fire({0, 1, 0});
    world.RunFor(1);
    EXPECT_TRUE(FindEnemy("Boss")->IsDead);
    // The count rules out a fresh gate standing beside the used one, which would make the result
    // of Gate() ambiguous.
    ASSERT_EQ(1u, FindObjectsOfType<PowerUpBehaviour>().size());
    EXPECT_TRUE(Gate()->IsUsed());
}

TEST_F(CombatRules, ObstacleHitWithBulletsStillFlyingNeitherEndsNorRespawns) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1), R"(, {"name": "Rock", "tag": "Obstacle",
        "position": [3, 0, 6], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0]},
          {"type": "ObstacleBehaviour", "_explosion": "Prefabs/Explosion"}]})"));
    Fire({0, 1, 0});  // through the gate, on into nothing
    // The bullet covers about 5 units and is past the gate at z = 2. The enemy at x = -6 is well
    // off its line, so the shot stays in flight.
    world.RunFor(0.25f);
    ASSERT_TRUE(Gate()->IsUsed());
    Fire({3, 1, 3});  // into the rock
    // The rock's near face is at z = 5.5, only 2.5 units from the muzzle, so the hit comes after
    // about 0.125 s and its explosion is still alive when it is counted below.
    world.RunFor(0.3f);
    EXPECT_TRUE(Gate()->IsUsed()) << "other bullets are still in flight";
    EXPECT_FALSE(LevelBehaviour::Instance()->Finished);
    Transform* rock = level->transform().Find("Rock");
    // The rock is built without children, so its child count equals the number of live explosions.
    ASSERT_EQ(1, rock->childCount()) << "the explosion";
    world.RunFor(1);
    EXPECT_EQ(0, rock->childCount()) << "explosions are destroyed after a second";
}

TEST_F(CombatRules, LastBulletOfAShotEndingAtAnObstacleRespawnsTheGates) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1), R"(, {"name": "Rock", "tag": "Obstacle",
        "position": [0, 0, 8], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 1], "center": [0, 1, 0]},
          {"type": "ObstacleBehaviour", "_explosion": "Prefabs/Explosion"}]})"));
    Transform* rock = level->transform().Find("Rock");
    Fire({0, 1, 0});  // through the gate of one, then both bullets into the rock
    int explosions = 0;
    // Steps finely and stops at the first explosion, to catch the short time in which one bullet
    // has hit and the extra one, released about 0.1 s later, has not.
    for (int frame = 0; frame < 120 && explosions < 1; ++frame) {
        world.Step(1.0f / 100);
        explosions = rock->childCount();
    }
    ASSERT_EQ(1, explosions);
    EXPECT_EQ(1u, InFlight()) << "the extra bullet is still on its way";
    EXPECT_TRUE(Gate()->IsUsed()) << "it was not the last bullet";
    world.RunFor(0.3f);
    // The second hit comes well within a second of the first, so both explosions still exist and
    // are counted.
    EXPECT_EQ(2, rock->childCount());
    EXPECT_EQ(0u, InFlight());
    ASSERT_EQ(1u, FindObjectsOfType<PowerUpBehaviour>().size());
    EXPECT_FALSE(Gate()->IsUsed()) << "the last bullet's end respawned the gate";
    EXPECT_FALSE(LevelBehaviour::Instance()->Finished) << "bullets are left in the magazine";
}

// The edge is a trigger whose near face is at z = 39 and which spans x from -20 to 20, so both the
// bullets at x = 0 and the debris at x = 10 run into it.
TEST_F(CombatRules, OnlyBulletsLeavingTheArenaEndAShot) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1), R"(, {"name": "Edge", "tag": "Wall",
        "position": [0, 0, 40], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [40, 6, 2]},
          {"type": "OutOfBoundsBehaviour"}]},
        {"name": "Debris", "position": [10, 1, 36], "components": [
          {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.3}]})"));
    Fire({0, 1, 0});
    world.RunFor(0.5f);
    ASSERT_TRUE(Gate()->IsUsed());
    ASSERT_EQ(2u, InFlight());
    // Leaves a single bullet flying. If the edge took the debris for a bullet, this is the state
    // in which its exit could pass for the end of the shot.
    Destroy(BulletController::Instance()->ActiveBullets[0]->gameObject());
    // The registry is checked after a step, once the destruction has been carried out.
    world.Step(1.0f / 60);
    ASSERT_EQ(1u, InFlight());
    // A ragdoll part flying out while the shot goes on is no reason to respawn the gates.
    auto* debris = level->transform().Find("Debris")->gameObject().GetComponent<Rigidbody>();
    debris->SetVelocity({0, 0, 20});
    // At 20 units per second the debris moves 6 units, from z = 36 to about 42, and so crosses the
    // near face of the edge. The remaining bullet is still far short of it.
    world.RunFor(0.3f);
    EXPECT_TRUE(Gate()->IsUsed());
    EXPECT_TRUE(level->transform().Find("Debris")) << "only bullets are destroyed";
    world.RunFor(3);
    EXPECT_EQ(0u, InFlight());
    EXPECT_FALSE(Gate()->IsUsed()) << "the last bullet out ended the shot";
}

TEST_F(CombatRules, LastBulletGoneEndsTheLevelOnlyWithAnEmptyMagazine) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1)));
    BulletBehaviour* bullet = Fire({0, 1, -5});
    // The bullet joins the world for one frame and moves only about a third of a unit from z = -5,
    // so it is destroyed before it can reach the gate.
    world.Step(1.0f / 60);
    Destroy(bullet->gameObject());
    world.Step(1.0f / 60);
    EXPECT_FALSE(LevelBehaviour::Instance()->Finished) << "bullets are left in the magazine";

    // Fire leaves the magazine alone, so its three bullets are used up by hand. The second half
    // then repeats the first with only this difference.
    for (int i = 0; i < 3; ++i)
        MagazineController::Instance()->DecreaseAmmo();
    bullet = Fire({0, 1, -5});
    world.Step(1.0f / 60);
    Destroy(bullet->gameObject());
    world.Step(1.0f / 60);
    EXPECT_TRUE(LevelBehaviour::Instance()->Finished);
}

// A bumper yawed by 45 degrees has the normal (0.707, 0, 0.707). Reflecting the flight (0, 0, 1)
// gives (0, 0, 1) - 2 * 0.707 * (0.707, 0, 0.707) = (-1, 0, 0).
TEST_F(CombatRules, BumperDeflectsABulletOnceAndEachBulletOnce) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1), R"(, {"name": "Bumper", "tag": "Bumper",
        "position": [0, 0, 30], "rotation": [0, 45, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 0.3], "center": [0, 1, 0]},
          {"type": "BumperBehaviour"}]})"));
    Collider* bumper = level->transform().Find("Bumper")->gameObject().GetComponent<Collider>();
    BulletBehaviour* a = Fire({0, 1, 10});
    BulletBehaviour* b = Fire({0, 1, 10});
    // The contact is delivered by hand while the bumper is still 20 units away, so no physics step
    // can add a contact of its own.
    a->OnTriggerEnter(*bumper);
    Vector3 once = a->Direction();
    EXPECT_NEAR(-1, once.x, 1e-5f);
    EXPECT_NEAR(0, once.z, 1e-5f);
    EXPECT_NEAR(-1, a->transform().forward().x, 1e-5f) << "the bullet turns to its flight";
    // A second reflection would turn (-1, 0, 0) back into (0, 0, 1), so the exact comparison below
    // shows that nothing was applied.
    a->OnTriggerEnter(*bumper);
    EXPECT_EQ(once, a->Direction()) << "re-entering the same bumper passes through";
    // The memory of a used bumper belongs to the bullet: if the bumper were spent after one
    // contact, this second bullet would fly straight on.
    b->OnTriggerEnter(*bumper);
    EXPECT_NEAR(-1, b->Direction().x, 1e-5f) << "another bullet bounces too";
}

// With a tilt of 30 degrees the normal has a height part of 0.5 and a forward part of 0.866, so
// the reflected flight has a height part of 2 * 0.866 * 0.5 = 0.866. The test takes its absolute
// value and so does not depend on the direction of the tilt.
TEST_F(CombatRules, TiltedBumperSendsTheBulletOutOfThePlane) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1), R"(, {"name": "Bumper", "tag": "Bumper",
        "position": [0, 0, 30], "rotation": [-30, 0, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 0.3]}]})"));
    Collider* bumper = level->transform().Find("Bumper")->gameObject().GetComponent<Collider>();
    BulletBehaviour* a = Fire({0, 1, 10});
    float speed = a->Speed();
    a->OnTriggerEnter(*bumper);
    EXPECT_GT(std::abs(a->Direction().y), 0.5f);
    EXPECT_NEAR(1, a->Direction().magnitude(), 1e-5f);
    // A bounce changes the direction only; the speed is kept apart from it and must be exactly the
    // same.
    EXPECT_EQ(speed, a->Speed());
}

// The resting scale (2, 1, 1) is deliberately uneven, so a punch that returned to a scale of one
// would be noticed.
TEST_F(CombatRules, BumperPunchesItsVisualAndASecondBulletRestartsThePunch) {
    ASSERT_TRUE(Build(Enemy("E", -6, 20, 1), R"(, {"name": "Bumper", "tag": "Bumper",
        "position": [0, 0, 30], "rotation": [0, 45, 0], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 0.3], "center": [0, 1, 0]},
          {"type": "BumperBehaviour", "_bumperTransform": "Bumper/Visual"}],
          "children": [{"name": "Visual", "scale": [2, 1, 1]}]})"));
    Transform& visual = *level->transform().Find("Bumper/Visual");
    auto* bumper = level->transform().Find("Bumper")->gameObject().GetComponent<BumperBehaviour>();
    Fire({0, 1, 26});
    bool punched = false;
    for (int frame = 0; frame < 30 && !punched; ++frame) {
        world.Step(1.0f / 60);
        punched = visual.localScale() != Vector3(2, 1, 1);
    }
    ASSERT_TRUE(punched) << "the bullet's contact punches the visual part";
    // The second contact comes in the middle of the first punch. By the next check 0.6 s have
    // passed since the first contact but only 0.35 s since the second, so a scale still away from
    // rest means that the punch was restarted.
    world.RunFor(0.25f);
    Collider* second = Fire({0, 1, 10})->gameObject().GetComponent<Collider>();
    bumper->OnTriggerEnter(*second);
    world.RunFor(0.35f);
    EXPECT_NE(Vector3(2, 1, 1), visual.localScale()) << "the punch started again from the rest";
    // Now 0.55 s after the restart the scale must be exactly the resting one. A restart that took
    // the half-punched scale as its base would end somewhere else.
    world.RunFor(0.2f);
    EXPECT_EQ(Vector3(2, 1, 1), visual.localScale()) << "and ends where it started";
}

TEST_F(CombatRules, MagazineRefillsToThreeAndHidesIconsFromTheLastSlot) {
    SpawnFirstScene();
    MagazineController* magazine = MagazineController::Instance();
    Transform* slots = magazine->transform().Find("Slots");
    // The icon is the first child of its slot. Only its Image is switched off, so the slot itself
    // keeps its place.
    auto icon = [&](int slot) {
        return slots->GetChild(slot)->GetChild(0)->gameObject().GetComponent<Image>()->enabled();
    };
    magazine->SetActive(true);
    magazine->DecreaseAmmo();
    EXPECT_EQ(2, magazine->RemainingBullets);
    EXPECT_TRUE(icon(0) && icon(1) && !icon(2));
    // Four calls in total against three bullets: the count stops at 0 and does not become
    // negative.
    magazine->DecreaseAmmo();
    magazine->DecreaseAmmo();
    magazine->DecreaseAmmo();
    EXPECT_EQ(0, magazine->RemainingBullets);
    EXPECT_FALSE(icon(0));
    // Activating an already active magazine refills it as well, which is how a new round gets its
    // bullets.
    magazine->SetActive(true);
    EXPECT_EQ(3, magazine->RemainingBullets);
    EXPECT_TRUE(icon(0) && icon(1) && icon(2));
    EXPECT_TRUE(slots->gameObject().activeSelf());
    // Hiding affects the Slots object, so the controller can still be reached through Instance().
    magazine->SetActive(false);
    EXPECT_FALSE(slots->gameObject().activeSelf());
}

}  // namespace
