/*
 * Checks how the aim indicator is drawn: where its dashes sit, which are shown, what colour they
 * take and when the bounce line appears. Aim starts a level, holds the finger down, turns the aim
 * and stores the indicator, so it has to run before Line or ReflectShown, which read the scene
 * through that pointer. The expected colour depends on what the line meets: green for an enemy,
 * red for an obstacle, and yellow when it is only the arena wall.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/effects/Material.h"
#include "engine/effects/Renderer.h"
#include "engine/ui/Input.h"
#include "game/combat/IndicatorBehaviour.h"
#include "game/combat/PlayerBehaviour.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using Game::Scripts::Behaviours::IndicatorPartBehaviour;
using Game::Scripts::Behaviours::PlayerBehaviour;

namespace {

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kRed{1, 0, 0, 1};

struct Dash {
    bool shown;
    Color color;
    float distance;  // from the indicator
};

// A level with the finger held down and the aim turned, so that the indicator shows.
class Indicator : public GameTestSupport::GameTest {
protected:
    void Aim(const char* levelName, float degrees) {
        ASSERT_TRUE(StartLevel(levelName));
        world.RunFor(0.6f);
        Vector2 at = Centre();
        Input::QueuePointerDown(at);
        world.Step(1.0f / 60);
        // The press alone leaves the aim straight ahead. Other angles become a sideways drag,
        // positive to the right: at 0.2 degrees a unit, -60 degrees is 300 units to the left.
        if (degrees != 0) {
            Input::QueuePointerMove({at.x + degrees / PlayerBehaviour::DegreesPerUnit, at.y});
            world.Step(1.0f / 60);
        }
        world.RunFor(0.3f);  // colour changes take 0.1 s
        indicator = &level->transform().Find("Player/AimTarget/Indicator")->gameObject();
    }
    std::vector<Dash> Line(const char* name) {
        std::vector<Dash> out;
        // Distances are taken from the indicator for both lines, so for ReflectLine they are not
        // lengths along the bounce.
        Vector3 origin = indicator->transform().position();
        for (Transform* t : indicator->transform().Find(name)->children()) {
            Material& m = *t->gameObject().GetComponent<Renderer>()->material();
            out.push_back({t->gameObject().activeSelf(), m.color(),
                           Vector3::Distance(origin, t->position())});
        }
        return out;
    }
    bool ReflectShown() {
        return indicator->transform().Find("ReflectLine")->gameObject().activeSelf();
    }

    GameObject* indicator = nullptr;
};

TEST_F(Indicator, DashesSitAlongTheAimAtTheGap) {
    Aim("Straight", 0);
    std::vector<Dash> dashes = Line("FirstLine");
    ASSERT_GE(dashes.size(), 4u);
    // The first dash is 1 unit out and the gap is 1.5, so the fourth is at 1 + 3 * 1.5 = 5.5.
    EXPECT_NEAR(1, dashes[0].distance, 1e-4f);
    EXPECT_NEAR(5.5f, dashes[3].distance, 1e-4f);
}

TEST_F(Indicator, AimAtAnEnemyKeepsTheLineWholeAndTurnsItGreen) {
    Aim("Straight", 0);
    EXPECT_FALSE(ReflectShown());
    for (const Dash& d : Line("FirstLine")) {
        EXPECT_TRUE(d.shown) << "the line is not cut at an enemy (dash at " << d.distance << ")";
        EXPECT_TRUE(d.color == kGreen);
    }
}

TEST_F(Indicator, AimAtAnObstacleCutsTheLineThereAndTurnsTheRestRed) {
    Aim("Bounce", 0);  // the obstacle's near face is 8 units ahead
    EXPECT_FALSE(ReflectShown());
    for (const Dash& d : Line("FirstLine")) {
        // Shown exactly when nearer than the face: with a gap of 1.5 the dash at 7 stays and the
        // one at 8.5 is hidden.
        EXPECT_EQ(d.distance < 8, d.shown) << "dash at " << d.distance;
        if (d.shown) {
            EXPECT_TRUE(d.color == kRed);
        }
    }
}

TEST_F(Indicator, AimAtABumperShowsTheBounceLineColouredByWhatItMeets) {
    // The bumper is 6.5 units to the side and 9.5 ahead, which gives about 34.4 degrees.
    float toBumper = std::atan2(6.5f, 9.5f) * 180 / 3.14159265f;
    Aim("Bounce", toBumper);
    ASSERT_TRUE(ReflectShown());
    std::vector<Dash> first = Line("FirstLine");
    EXPECT_TRUE(first.front().shown);
    EXPECT_FALSE(first.back().shown) << "dashes beyond the bumper are hidden";
    std::vector<Dash> bounce = Line("ReflectLine");
    ASSERT_TRUE(bounce.front().shown);
    EXPECT_TRUE(bounce.front().color == kGreen) << "the bounce line meets the enemy";
    // The bounce line starts at the bumper and runs towards the enemy at (0, 17).
    Transform& line = indicator->transform().Find("ReflectLine")->gameObject().transform();
    EXPECT_NEAR(6.5f - 0.15f, line.position().x, 0.2f);
    // From x near 6.35 the way back to the enemy at x = 0 has to point towards negative x.
    EXPECT_LT(line.forward().x, 0);
}

TEST_F(Indicator, AimAtTheArenaWallChangesNothing) {
    Aim("Straight", -60);
    for (const Dash& d : Line("FirstLine")) {
        EXPECT_TRUE(d.shown);
        EXPECT_TRUE(d.color == Color::yellow());
    }
}

TEST_F(Indicator, TiltedAimStaysLevelAtItsHeight) {
    Aim("Straight", 0);
    // Read before the aim target is moved, as the height to be kept.
    float height = indicator->transform().position().y;
    Transform& aim = level->transform().Find("Player/AimTarget")->gameObject().transform();
    // The indicator is a child of this transform, so the tilt and the lift of 0.4 would both carry
    // over to it unless the next step corrects them.
    aim.SetRotation(Quaternion::Euler(25, 0, 0));
    aim.SetPosition(aim.position() + Vector3{0, 0.4f, 0});
    world.Step(1.0f / 60);
    EXPECT_NEAR(0, indicator->transform().forward().y, 1e-4f);
    EXPECT_NEAR(height, indicator->transform().position().y, 1e-4f);
}

}  // namespace
