/*
 * Checks the three solvers of a bone chain: one copies the target's turn, one points the chain's
 * end at the target, and one bends two bones to reach it. The tests build small hierarchies, give
 * the chain its bones and target, step the world so that it solves, and then compare transforms.
 * They also cover partial weight, disabling the chain and a chain with the wrong number of bones.
 */
#include <gtest/gtest.h>

#include "engine/camera/IkChain.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VectorAsserts.h"

using namespace Engine;

namespace {

class IkChains : public TestSupport::EngineTest {
protected:
    // The position is local to the parent. With a null parent the object is a root, so the same
    // numbers are its world position.
    GameObject& Make(const std::string& name, Transform* parent, Vector3 localPosition) {
        auto& o = scene().CreateGameObject(name, parent);
        o.transform().SetLocalPosition(localPosition);
        return o;
    }
};

}  // namespace

TEST_F(IkChains, TheRotationSolverTurnsTheJointWithItsTarget) {
    auto& character = Make("Character", nullptr, {0, 0, 0});
    auto& joint = Make("Spine", &character.transform(), {0, 1, 0});
    auto& aim = Make("AimTarget", &character.transform(), {0, 1, 0});
    // No solver and no bones are set: by default the chain uses the rotation solver on the
    // transform it sits on.
    auto& ik = joint.AddComponent<IkChain>();
    ik.SetTarget(&aim.transform());
    aim.transform().Rotate({0, 20, 0});
    world.Step(1 / 60.f);
    EXPECT_NEAR(20, joint.transform().eulerAngles().y, 1e-3);

    // The weight is applied from the rest pose in every solve. Going half-way from last frame's 20
    // degrees would leave the joint at 20 instead of 10.
    ik.SetWeight(0.5f);
    world.Step(1 / 60.f);
    EXPECT_NEAR(10, joint.transform().eulerAngles().y, 1e-3);  // half-way, not built upon

    // Disabling restores the joint at once, without another step.
    ik.SetEnabled(false);
    EXPECT_EQ(Quaternion::identity(), joint.transform().localRotation());
    // Moving the target below the joint it steers must leave the chain's reference to it intact.
    aim.transform().SetParent(&joint.transform());
    aim.transform().SetLocalPosition(Vector3::zero());
    aim.transform().SetLocalRotation(Quaternion::identity());
    EXPECT_EQ(&aim.transform(), ik.target());
}

TEST_F(IkChains, TheAimSolverPointsTheEndAtTheTargetSharingTheTurn) {
    auto& root = Make("Spine", nullptr, {0, 0, 0});
    auto& end = Make("Head", &root.transform(), {0, 1, 0});
    auto& goal = Make("Goal", nullptr, {5, 1, 5});
    auto& ik = root.AddComponent<IkChain>();
    ik.SetSolver(IkChain::Solver::Aim);
    ik.SetBones({&root.transform(), &end.transform()});
    ik.SetTarget(&goal.transform());
    world.Step(1 / 60.f);
    // Taken after the step, because turning the root can carry the end along and so change the
    // direction to the goal.
    Vector3 toGoal = (goal.transform().position() - end.transform().position()).normalized();
    EXPECT_NEAR(1, Vector3::Dot(toGoal, end.transform().forward()), 1e-4);
    // The root has to take a share of the turn; a solver that turned only the head would pass the
    // check above and fail here.
    EXPECT_GT(Quaternion::Angle(Quaternion::identity(), root.transform().rotation()), 10);
}

TEST_F(IkChains, TheTwoBoneSolverReachesTheTargetKeepingBoneLengths) {
    auto& shoulder = Make("Shoulder", nullptr, {0, 0, 0});
    auto& elbow = Make("Elbow", &shoulder.transform(), {0, 0, 2});
    auto& hand = Make("Hand", &elbow.transform(), {0, 0, 2});
    // The goal is sqrt(6), about 2.45, from the shoulder. That is less than the 4 units of both
    // bones together, so the elbow has to bend.
    auto& goal = Make("Goal", nullptr, {1, 1, 2});
    auto& pole = Make("Pole", nullptr, {0, 5, 1});
    auto& ik = shoulder.AddComponent<IkChain>();
    ik.SetSolver(IkChain::Solver::TwoBone);
    ik.SetBones({&shoulder.transform(), &elbow.transform(), &hand.transform()});
    ik.SetTarget(&goal.transform());
    ik.SetPole(&pole.transform());
    world.Step(1 / 60.f);
    TestSupport::ExpectNear(goal.transform().position(), hand.transform().position(), 1e-3f);
    EXPECT_NEAR(2, Vector3::Distance(shoulder.transform().position(), elbow.transform().position()),
                1e-4);
    EXPECT_NEAR(2, Vector3::Distance(elbow.transform().position(), hand.transform().position()),
                1e-4);
    // The line from shoulder to goal rises no higher than y = 1, so an elbow above 1 lies on the
    // side of the pole.
    EXPECT_GT(elbow.transform().position().y, 1);  // bent towards the pole, above the line

    goal.transform().SetPosition({0, 0, 10});  // out of reach: the arm points straight at it
    world.Step(1 / 60.f);
    // With the goal 10 units away the arm is stretched to its full 2 + 2 = 4 along z, and the
    // bones are not lengthened.
    TestSupport::ExpectNear({0, 0, 4}, hand.transform().position(), 1e-2f);
}

TEST_F(IkChains, ATwoBoneChainOfTheWrongLengthIsReportedOnce) {
    auto& arm = Make("Arm", nullptr, {0, 0, 0});
    auto& goal = Make("Goal", nullptr, {1, 0, 0});
    auto& ik = arm.AddComponent<IkChain>();
    ik.SetSolver(IkChain::Solver::TwoBone);
    // Without a call to SetBones the chain holds just its own transform, which is the one bone in
    // the message. Three frames run to show that the error is not repeated and the arm is left
    // unturned.
    ik.SetTarget(&goal.transform());
    world.RunFrames(3);
    EXPECT_EQ(
        (std::vector<std::string>{
            "IkChain on 'Arm': the two-bone solver needs 3 bones (upper, lower, end), got 1"}),
        log.Texts(LogChannel::Error));
    EXPECT_EQ(Quaternion::identity(), arm.transform().rotation());
}
