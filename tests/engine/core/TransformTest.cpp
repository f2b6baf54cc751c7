/*
 * Checks how a Transform combines local and world poses through its parent, and how siblings are
 * ordered. Tests build small hierarchies in the fixture's scene, change one side of a pose and
 * read the other. A local point is scaled first, then rotated, then moved.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "tests/support/EngineTest.h"
#include "tests/support/VectorAsserts.h"

using namespace Engine;

using TestSupport::ExpectNear;

namespace {

class Transforms : public TestSupport::EngineTest {};

}  // namespace

TEST_F(Transforms, ChildPoseComposesWithTheParent) {
    auto& parent = scene().CreateGameObject("p");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    auto& child = scene().CreateGameObject("c", &parent.transform());
    child.transform().SetLocalPosition({0, 0, 1});
    // Scale 2 gives (0, 0, 2), yaw 90 turns that to (2, 0, 0), and the parent's position adds 10.
    ExpectNear({12, 0, 0}, child.transform().position());
    ExpectNear({1, 0, 0}, child.transform().forward());
    ExpectNear({12, 0, 0}, parent.transform().TransformPoint({0, 0, 1}));
    ExpectNear({0, 0, 1}, parent.transform().InverseTransformPoint({12, 0, 0}));
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalOne) {
    auto& a = scene().CreateGameObject("a");
    a.transform().SetPosition({5, 0, 0});
    auto& b = scene().CreateGameObject("b");
    b.transform().SetPosition({1, 2, 3});
    b.transform().SetParent(&a.transform());
    ExpectNear({1, 2, 3}, b.transform().position());
    // World x stays 1, so local x becomes 1 - 5 = -4.
    ExpectNear({-4, 2, 3}, b.transform().localPosition());
    // With false the local pose is kept and now reads as the world pose.
    b.transform().SetParent(nullptr, false);
    ExpectNear({-4, 2, 3}, b.transform().position());
    a.transform().SetParent(&a.transform());  // a cycle is refused
    EXPECT_EQ(nullptr, a.transform().parent());
}

TEST_F(Transforms, SiblingOrderAndLookAt) {
    auto& p = scene().CreateGameObject("p");
    auto& x = scene().CreateGameObject("x", &p.transform());
    auto& y = scene().CreateGameObject("y", &p.transform());
    // Moves y ahead of x, which shifts x to index 1.
    y.transform().SetAsFirstSibling();
    EXPECT_EQ(&y.transform(), p.transform().GetChild(0));
    EXPECT_EQ(1, x.transform().GetSiblingIndex());
    EXPECT_EQ(&x.transform(), p.transform().Find("x"));
    x.transform().LookAt({0, 0, -5});
    ExpectNear({0, 0, -1}, x.transform().forward());
    ExpectNear({1, 0, 0}, Quaternion::Euler(0, 180, 0) * Vector3::left());
}
