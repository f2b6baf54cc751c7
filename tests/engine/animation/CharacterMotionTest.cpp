/*
 * Checks the procedural motion that moves a figure's parts according to the clip its animator is
 * playing. The fixture builds a root with an animator and a motion component, hangs a leg, an aim
 * object and a body below it, and maps the two clip names to motion styles. The tests switch clips
 * by trigger, step the world and read the local rotations that the motion has written to the
 * parts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/CharacterMotion.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace Engine;

class Motion : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        GameObject& root = scene().CreateGameObject("Figure");
        animator = &root.AddComponent<Animator>();
        AnimationClip idle, run;
        idle.name = "Idle";
        idle.loop = true;
        // Name and trigger are the same word, so setting the trigger Run also gives the state name
        // that the style is looked up by.
        run.name = run.trigger = "Run";
        run.loop = true;
        animator->clips = {idle, run};
        animator->defaultClip = "Idle";
        leg = &scene().CreateGameObject("Leg", &root.transform());
        leg->transform().SetLocalPosition({0.2f, -0.5f, 0});
        aim = &scene().CreateGameObject("Aim", &root.transform());
        body = &scene().CreateGameObject("Body", &root.transform());
        motion = &root.AddComponent<CharacterMotion>();
        // Only the left leg and the body are assigned; the motion has to work with the remaining
        // parts left unset.
        motion->SetPart(CharacterMotion::LeftLeg, leg);
        motion->SetPart(CharacterMotion::Body, body);
        motion->SetAim(aim);
        motion->SetStyle("Idle", MotionStyle::Idle);
        motion->SetStyle("Run", MotionStyle::Run);
    }
    // Angle in degrees from the unturned pose. SetUp gives the leg a position but no rotation, so
    // identity is its rest pose.
    float LegSwing() const {
        return Quaternion::Angle(Quaternion::identity(), leg->transform().localRotation());
    }

    Animator* animator = nullptr;
    CharacterMotion* motion = nullptr;
    GameObject *leg = nullptr, *aim = nullptr, *body = nullptr;
};

TEST_F(Motion, TheClipPlayingPicksTheMotionAndLegsSwingOnlyWhenRunning) {
    float idleMost = 0, runMost = 0;
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        // The largest swing over a second is kept, since a single frame might catch a running leg
        // as it passes through its rest pose.
        idleMost = std::max(idleMost, LegSwing());
    }
    EXPECT_EQ(MotionStyle::Idle, motion->CurrentStyle());
    EXPECT_LT(idleMost, 1);
    animator->SetTrigger("Run");
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        runMost = std::max(runMost, LegSwing());
    }
    EXPECT_EQ(MotionStyle::Run, motion->CurrentStyle());
    EXPECT_GT(runMost, 30);
    EXPECT_EQ(Vector3(0.2f, -0.5f, 0), leg->transform().localPosition()) << "it turns at its joint";
}

TEST_F(Motion, TheBodyTurnsWithTheAimAndThePoseHoldsWhenTheAnimatorStops) {
    aim->transform().SetLocalEulerAngles({0, 30, 0});
    world.RunFrames(3);
    // A yaw of 30 degrees on the aim has to show on the body within three frames, to half a
    // degree.
    EXPECT_NEAR(30, body->transform().localEulerAngles().y, 0.5f);
    animator->SetTrigger("Run");
    world.RunFrames(7);
    animator->SetEnabled(false);
    // Only the animator is disabled, while the motion component stays enabled. The comparison is
    // exact, so the leg must neither go on swinging nor return to rest.
    Quaternion held = leg->transform().localRotation();
    world.RunFrames(10);
    EXPECT_EQ(held, leg->transform().localRotation());
}

}  // namespace
