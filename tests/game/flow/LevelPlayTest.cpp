/*
 * Plays levels frame by frame through queued pointer input and checks what the shots do, how the
 * time scale behaves and when the level ends. A typical test starts a level, waits for the
 * character to stand, swipes by a drag computed from the wanted heading and steps the world until
 * the effect shows. The fixture notes the outcome together with its frame and real time, so tests
 * can check the moment as well as the result. The stepping loops have a frame limit, so an event
 * that never comes fails an expectation instead of hanging the run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Input.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/combat/CameraController.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/EnemyController.h"
#include "game/combat/IndicatorBehaviour.h"
#include "game/combat/MagazineController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/combat/SlowMotion.h"
#include "game/flow/LevelBehaviour.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using namespace Game::Scripts::Behaviours;
using namespace Game::Scripts::Controllers;

namespace {

// Pixels of horizontal drag that turn the aim from straight ahead to `degrees`.
float DragFor(float degrees) {
    // At a fifth of a degree per pixel, 60 degrees takes a drag of 300 pixels.
    return degrees / PlayerBehaviour::DegreesPerUnit;
}

// The heading, seen from above, from the shot's start (0, 0.5) to a point.
float HeadingTo(float x, float z) {
    // With x as the first argument, 0 is straight along +Z and positive angles turn towards +X.
    // The point (3, 12) gives atan2(3, 11.5), about 14.6 degrees.
    return std::atan2(x, z - 0.5f) * 180 / 3.14159265f;
}

// Writes a setting of a component as a level file would; for values that name nothing.
SettingError ApplySetting(Component& c, const char* type, const char* setting, const Value& v) {
    // Both lookups answer null, so a value that names an object or a template cannot be resolved
    // through this helper.
    struct NothingToFind : BuildContext {
        GameObject* FindObject(std::string_view) const override { return nullptr; }
        const Template* LoadTemplate(std::string_view, std::string&) const override {
            return nullptr;
        }
    };
    const ComponentType* t = ComponentTypes::Find(type);
    const ComponentType::Apply* apply = t ? t->FindSetting(setting) : nullptr;
    // A mistyped component or setting name comes back as an error text, so callers must compare
    // the result with nullopt.
    if (!apply) return std::string("no setting ") + type + "." + setting;
    return (*apply)(c, v, NothingToFind());
}

class LevelPlay : public GameTestSupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The event outlives the fixture and the handler writes through this, so TearDown has to
        // remove it by its token.
        token = LevelBehaviour::Completed.Add([this](bool success) {
            outcome = success;
            completedFrame = Time::frameCount();
            completedAt = Time::realtimeSinceStartup();
        });
    }
    void TearDown() override {
        LevelBehaviour::Completed.Remove(token);
        GameTest::TearDown();
    }

    EnemyBehaviour* Enemy(const char* name) {
        // Null when the object or its component is missing. The tests read IsDead from the result
        // unchecked, so they rely on a killed enemy staying in the hierarchy.
        Transform* t = level->transform().Find(std::string("Enemies/") + name);
        return t ? t->gameObject().GetComponent<EnemyBehaviour>() : nullptr;
    }
    // Level 1's one enemy shot, until its slow motion is below half speed.
    bool KillTheOnlyEnemyInSlowMotion() {
        if (!StartLevel("Straight")) return false;
        world.RunFor(0.6f);
        Swipe(0);
        // Gives up after 120 frames, 2 s at 60 frames a second; the return value then tells the
        // caller that no slow motion came.
        for (int frame = 0; frame < 120 && Time::timeScale() > 0.5f; ++frame)
            world.Step(1 / 60.f);
        return Time::timeScale() < 0.5f;
    }
    // Waits for the character to stand at its stop, then fires at a heading.
    void ShootAt(float degrees, float currentHeading = 0) {
        world.RunFor(0.6f);
        // A drag turns the aim from where it stands, and the aim keeps its heading between shots.
        // So currentHeading must be that of the shot before: ShootAt(-60, 60) drags by -120
        // degrees, which is -600 pixels.
        Swipe(DragFor(degrees - currentHeading));
        RunUntilNoBullets();
    }

    Event<bool>::Token token = 0;
    std::optional<bool> outcome;
    int64_t completedFrame = -1;
    double completedAt = 0;
};

TEST_F(LevelPlay, StraightShotKillsTheOnlyEnemyAndWins) {
    ASSERT_TRUE(StartLevel("Straight"));
    ShootAt(0);
    EXPECT_TRUE(Enemy("Enemy1")->IsDead);
    EXPECT_TRUE(LevelBehaviour::Instance()->Finished);
    EXPECT_EQ(2, MagazineController::Instance()->RemainingBullets);
    world.RunFor(1);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(*outcome);
}

// The last kill slows the game down to a fifth and eases back to the full scale in real
// time; the camera's kick ends where it started; the level is won as without it.
TEST_F(LevelPlay, TheLastKillPlaysInSlowMotionAndEasesBackToTheFullTimeScale) {
    ASSERT_TRUE(StartLevel("Straight"));
    Transform* cam = level->transform().Find("Cameras/PlayerCam");
    ASSERT_NE(nullptr, cam);
    Vector3 pose = cam->position();
    world.RunFor(0.6f);
    Swipe(0);
    float lowest = 1, kick = 0;
    // Negative means not seen yet.
    double slowFrom = -1, backAt = -1;
    for (int frame = 0; frame < 240 && backAt < 0; ++frame) {
        world.Step(1 / 60.f);
        float scale = Time::timeScale();
        lowest = std::min(lowest, scale);
        kick = std::max(kick, (cam->position() - pose).magnitude());
        if (scale < 1 && slowFrom < 0) slowFrom = Time::realtimeSinceStartup();
        // The scale is also 1 before the kill, so the return counts only once a slowed frame has
        // been seen.
        if (scale == 1 && slowFrom >= 0) backAt = Time::realtimeSinceStartup();
    }
    EXPECT_GT(kick, 0.3f) << "the camera is kicked";
    EXPECT_TRUE(Enemy("Enemy1")->IsDead);
    EXPECT_NEAR(SlowMotion::kLowScale, lowest, 0.01f);
    ASSERT_GE(backAt, 0) << "the time scale came back to 1";
    // Both moments are sampled once per frame, so each can be off by about a frame; 2.5 frames of
    // tolerance cover that.
    EXPECT_NEAR(SlowMotion::kDuration, backAt - slowFrom, 2.5 / 60) << "measured in real time";
    world.RunFor(1);
    EXPECT_EQ(1.0f, Time::timeScale());
    EXPECT_EQ(pose, cam->position());
    EXPECT_EQ(std::optional<bool>(true), outcome);
}

TEST_F(LevelPlay, ALevelLeftInSlowMotionGivesTheTimeScaleBack) {
    ASSERT_TRUE(KillTheOnlyEnemyInSlowMotion());
    Destroy(*level);
    world.Step(1 / 60.f);
    EXPECT_EQ(1.0f, Time::timeScale());
}

TEST_F(LevelPlay, TheGamesPauseHoldsTheSlowMotionForTheResume) {
    ASSERT_TRUE(KillTheOnlyEnemyInSlowMotion());
    float slowed = Time::timeScale();
    Time::SetPaused(true);
    // Long enough to tell a held curve from a running one: after the resume, 1.4 s are enough to
    // finish it, so a curve that ran on through these 2 s would be back at 1.
    world.RunFor(2);
    EXPECT_EQ(slowed, Time::timeScale()) << "held while paused";
    Time::SetPaused(false);
    world.RunFor(0.2f);
    EXPECT_LT(Time::timeScale(), 1.0f) << "and played on after it";
    world.RunFor(1.2f);
    EXPECT_EQ(1.0f, Time::timeScale());
}

TEST(SlowMotionCurve, GoesDownHoldsAndComesBackToOne) {
    using S = SlowMotion;
    EXPECT_EQ(1.0f, S::ScaleAt(0));
    float down = S::ScaleAt(S::kEaseDown / 2);
    EXPECT_LT(down, 1.0f);
    EXPECT_GT(down, S::kLowScale);
    EXPECT_EQ(S::kLowScale, S::ScaleAt(S::kEaseDown + S::kHold / 2));
    // A quarter and three quarters of the way back: comparing the two shows that the scale rises
    // without fixing the shape of the easing.
    float early = S::ScaleAt(S::kEaseDown + S::kHold + S::kEaseBack * 0.25f);
    float late = S::ScaleAt(S::kEaseDown + S::kHold + S::kEaseBack * 0.75f);
    EXPECT_LT(S::kLowScale, early);
    EXPECT_LT(early, late);
    EXPECT_LT(late, 1.0f);
    EXPECT_EQ(1.0f, S::ScaleAt(S::kDuration));
}

TEST_F(LevelPlay, BulletBouncesOffTheBumperAroundTheObstacle) {
    ASSERT_TRUE(StartLevel("Bounce"));
    // Aims at the point (6.5, 10), about 34.4 degrees to the right, and leaves it to the bounce to
    // reach the enemy.
    ShootAt(HeadingTo(6.5f, 10));
    EXPECT_TRUE(Enemy("Enemy1")->IsDead);
    world.RunFor(1);
    EXPECT_EQ(std::optional<bool>(true), outcome);
}

TEST_F(LevelPlay, BulletPassesThroughEnemiesUntilTheLastOneStopsIt) {
    ASSERT_TRUE(StartLevel("Line"));
    ShootAt(0);
    EXPECT_TRUE(Enemy("Enemy1")->IsDead);
    EXPECT_TRUE(Enemy("Enemy2")->IsDead) << "the bullet flew on through the first enemy";
    EXPECT_FALSE(Enemy("Enemy3")->IsDead);
    EXPECT_FALSE(outcome.has_value());

    // One enemy left: the bullet that kills it is destroyed at once.
    world.RunFor(0.6f);
    // The first shot left the aim at 0, so the heading of about -23.5 degrees is also the whole
    // turn.
    Swipe(DragFor(HeadingTo(-5, 12)));
    world.RunFor(0.2f);
    for (int frame = 0; frame < 120 && !Enemy("Enemy3")->IsDead; ++frame)
        world.Step(1.0f / 60);
    ASSERT_TRUE(Enemy("Enemy3")->IsDead);
    world.Step(1.0f / 60);
    EXPECT_TRUE(BulletController::Instance()->ActiveBullets.empty());
}

TEST_F(LevelPlay, DefeatComesTheFrameAfterTheLastBulletLeavesTheArena) {
    ASSERT_TRUE(StartLevel("Straight"));
    ShootAt(60);
    // The second argument is the heading left by the first miss. The third swipe turns by 120 from
    // -60, back to 60, so all three bullets miss the enemy.
    ShootAt(-60, 60);
    EXPECT_FALSE(outcome.has_value()) << "bullets remain in the magazine";
    world.RunFor(0.6f);
    Swipe(DragFor(120));
    // Lets the bullet get out first. The list is empty before the shot too, and the loop below
    // would take that for the bullet having left the arena.
    world.RunFor(0.2f);
    int64_t emptiedAt = -1;
    for (int frame = 0; frame < 600 && !outcome; ++frame) {
        world.Step(1.0f / 60);
        if (emptiedAt < 0 && BulletController::Instance()->ActiveBullets.empty()) {
            emptiedAt = Time::frameCount();
        }
    }
    ASSERT_TRUE(outcome.has_value());
    EXPECT_FALSE(*outcome);
    // The frame in which the list was first seen empty is the reference; the handler noted its own
    // frame when the event was raised.
    EXPECT_EQ(emptiedAt + 1, completedFrame);
    EXPECT_FALSE(Enemy("Enemy1")->IsDead);
}

// The parameter is the time scale the level is played at.
class LevelEndDelay : public LevelPlay, public ::testing::WithParamInterface<float> {};

TEST_P(LevelEndDelay, SuccessArrivesHalfASecondOfRealTimeAfterTheLastDeath) {
    ASSERT_TRUE(StartLevel("Straight"));
    Time::SetTimeScale(GetParam());
    // RunFor counts unscaled time, so the wait is divided by the scale: 1.2 s at half speed and
    // 0.3 s at double speed both give the character 0.6 s of game time.
    world.RunFor(0.6f / GetParam());
    Swipe(0);
    double diedAt = -1;
    for (int frame = 0; frame < 1200 && !outcome; ++frame) {
        world.Step(1.0f / 60);
        if (diedAt < 0 && Enemy("Enemy1")->IsDead) diedAt = Time::realtimeSinceStartup();
    }
    // Put back before the assertions, since a failing ASSERT returns at once and would skip it.
    Time::SetTimeScale(1);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(*outcome);
    EXPECT_NEAR(0.5, completedAt - diedAt, 1.5 / 60);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, LevelEndDelay, ::testing::Values(0.5f, 1.0f, 2.0f),
                         [](const auto& info) {
                             // Test names may not contain a dot, so 0.5 becomes Scale5Tenths and
                             // 2.0 becomes Scale20Tenths.
                             return "Scale" + std::to_string(int(info.param * 10)) + "Tenths";
                         });

TEST_F(LevelPlay, RunTriggerDeathMovesTheCharacterToItsNextWaypoint) {
    ASSERT_TRUE(StartLevel("Run"));
    Transform& player = level->transform().Find("Player")->gameObject().transform();
    // Covers the opening run; the heading below is only right for a shot from the first stop.
    world.RunFor(1.5f);
    EXPECT_NEAR(0, Vector3::Distance(player.position(), {0, 0, 0}), 0.05f);
    Swipe(DragFor(HeadingTo(3, 12)));
    RunUntilNoBullets();
    EXPECT_TRUE(Enemy("Enemy1")->IsDead);
    EXPECT_FALSE(outcome.has_value()) << "two enemies are left";
    world.RunFor(4);
    EXPECT_NEAR(0, Vector3::Distance(player.position(), {2, 0, 8}), 0.05f);
}

// The level opens with a run to the first waypoint: a press in its very first frame comes
// after the character's Start, so it finds the character running and shows no aim line.
TEST_F(LevelPlay, APressInTheFirstFrameOfARunShowsNoAimLine) {
    ASSERT_TRUE(StartLevel("Run"));
    Input::QueuePointerDown(Centre());
    world.Step(1.0f / 60);
    EXPECT_EQ(nullptr, FindObjectOfType<IndicatorBehaviour>());
    // The pointer is still held down here, so the press must not turn into an aim later in the run
    // either.
    world.RunFor(0.5f);
    EXPECT_EQ(nullptr, FindObjectOfType<IndicatorBehaviour>()) << "still running";
}

// Paused at its waypoint, the character's path tween goes with it.
TEST_F(LevelPlay, TheCharacterKillsItsPathTweenWhenDestroyed) {
    ASSERT_TRUE(StartLevel("Run"));
    Transform& player = level->transform().Find("Player")->gameObject().transform();
    world.RunFor(1.5f);
    ASSERT_TRUE(Tweens::IsTweening(&player));
    // Immediate, so no frame passes in which the tween could have ended by itself.
    scene().DestroyImmediate(*level);
    // The fixture's pointer would otherwise still refer to the destroyed level.
    level = nullptr;
    EXPECT_FALSE(Tweens::IsTweening(&player));
}

TEST_F(LevelPlay, HorizontalDragTurnsTheAimByAFifthOfADegreePerPixel) {
    ASSERT_TRUE(StartLevel("Straight"));
    world.RunFor(0.6f);
    Transform& aim = level->transform().Find("Player/AimTarget")->gameObject().transform();
    Vector2 at = Centre();
    Input::QueuePointerDown(at);
    world.Step(1.0f / 60);
    Input::QueuePointerMove({at.x + 100, at.y});
    world.Step(1.0f / 60);
    EXPECT_NEAR(20, aim.eulerAngles().y, 1e-3f);
    // The horizontal offset stays at 100 pixels, so any change of the angle could only come from
    // the vertical move.
    Input::QueuePointerMove({at.x + 100, at.y + 150});
    world.Step(1.0f / 60);
    EXPECT_NEAR(20, aim.eulerAngles().y, 1e-3f) << "vertical movement does not turn the aim";
    Input::QueuePointerUp({at.x + 100, at.y + 150});
    world.RunFor(0.3f);
    ASSERT_EQ(1u, BulletController::Instance()->ActiveBullets.size());
    Vector3 d = BulletController::Instance()->ActiveBullets[0]->Direction();
    // The direction has length 1 and its heading is measured from +Z, so x is the sine of 20
    // degrees, about 0.342.
    EXPECT_NEAR(std::sin(20 * 3.14159265f / 180), d.x, 1e-4f);
    EXPECT_NEAR(0, d.y, 1e-5f);
}

TEST_F(LevelPlay, ShootFiredFollowsEachSpawnedBulletAndOnlyThose) {
    ASSERT_TRUE(StartLevel("Straight"));
    auto* player = level->transform().Find("Player")->gameObject().GetComponent<PlayerBehaviour>();
    std::vector<size_t> inFlightAtRaise;
    // Notes how many bullets are listed at the moment of the event: 1 shows that the bullet was
    // registered before the event was raised.
    auto fired = PlayerBehaviour::ShootFired.Add(
        [&] { inFlightAtRaise.push_back(BulletController::Instance()->ActiveBullets.size()); });
    ShootAt(60);
    EXPECT_EQ(std::vector<size_t>{1}, inFlightAtRaise) << "raised once, with the bullet out";
    // An empty value takes the bullet prefab away, so the next release has nothing to spawn.
    ASSERT_EQ(std::nullopt, ApplySetting(*player, "PlayerBehaviour", "_bullet", Value()));
    ShootAt(-60, 60);
    // The handler holds a reference to a local vector, so it must be gone before the test returns.
    PlayerBehaviour::ShootFired.Remove(fired);
    EXPECT_EQ(1, MagazineController::Instance()->RemainingBullets) << "the release still spent one";
    EXPECT_EQ(1u, inFlightAtRaise.size()) << "no bullet, no event";
}

}  // namespace
