/*
 * Checks matrix results against independent answers: a view-projection against the camera's own
 * screen math, and an inverse against the identity.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/render/Matrix4.h"
#include "tests/support/EngineTest.h"

namespace {

using namespace Engine;

class Matrices : public TestSupport::EngineTest {};

// The renderer's projection must put a point where the camera's own math says it is, or
// taps and pictures disagree.
TEST_F(Matrices, TheViewProjectionAgreesWithTheCameraAboutScreenPositions) {
    GameObject& o = scene().CreateGameObject("Camera");
    o.transform().SetPosition({1, 13, -11});
    o.transform().SetEulerAngles({40, 15, 5});
    Camera& camera = o.AddComponent<Camera>();
    camera.SetFieldOfView(55);
    // The view stands on the right because it applies first, taking world space to camera space
    // before the projection.
    Matrix4 vp =
        Matrix4::Perspective(55, camera.aspect(), camera.nearClipPlane(), camera.farClipPlane()) *
        Matrix4::View(o.transform().position(), o.transform().rotation());
    for (Vector3 world : {Vector3(0, 0, 0), Vector3(4, 1, 10), Vector3(-6, 2, 25)}) {
        Vector3 ndc = vp.MultiplyPoint(world);
        Vector3 screen = camera.WorldToScreenPoint(world);
        // NDC runs from -1 to 1 and pixels from 0 to the width, so ndc.x = 0 must land at half the
        // width.
        EXPECT_NEAR(screen.x, (ndc.x + 1) * 0.5f * camera.pixelWidth(), 0.05f);
        EXPECT_NEAR(screen.y, (ndc.y + 1) * 0.5f * camera.pixelHeight(), 0.05f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
}

TEST_F(Matrices, TheInverseUndoesAPose) {
    Matrix4 m = Matrix4::TRS({3, -2, 7}, Quaternion::Euler(20, 70, -10), {2, 0.5f, 3});
    // The uneven scale matters: a rotation's transpose alone would not undo this pose.
    Matrix4 r = m.Inverse() * m;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(row == column ? 1 : 0, r(row, column), 1e-4f);
    EXPECT_EQ(Matrix4::Identity().m, Matrix4().m);
}

}  // namespace
