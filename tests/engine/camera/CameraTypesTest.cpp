/*
 * Checks that cameras, virtual cameras and bone chains can be set up from JSON data. The fixture
 * registers the component types, which has to happen before a template that uses them is checked
 * or instantiated. One test parses a whole rig, instantiates it and steps the world once; the
 * other shows where a bad setting value is caught.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraTypes.h"
#include "engine/camera/IkChain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Resources.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class CameraTypes : public TestSupport::EngineTest {
protected:
    void SetUp() override { RegisterCameraTypes(); }
};

// References to other objects are written as paths from the rig's root, without the root's own
// name. The arm's bones therefore start with Arm even though the chain sits on that object.
const char* kRig = R"({
  "name": "Rig",
  "children": [
    {"name": "Main Camera", "tag": "MainCamera",
     "components": [{"type": "Camera", "fieldOfView": 45, "nearClipPlane": 0.1}]},
    {"name": "Anchor", "position": [0, 0, 4]},
    {"name": "PlayerCam", "components": [
      {"type": "VirtualCamera", "Priority": 10, "Follow": "Anchor", "LookAt": "Anchor",
       "followOffset": [0, 8, -6], "fieldOfView": 50}]},
    {"name": "Arm", "components": [
      {"type": "IkChain", "solver": "TwoBone", "bones": ["Arm", "Arm/Elbow", "Arm/Elbow/Hand"],
       "target": "Anchor", "weight": 0.5}],
     "children": [{"name": "Elbow", "position": [0, 0, 1],
                   "children": [{"name": "Hand", "position": [0, 0, 1]}]}]}
  ]
})";

}  // namespace

TEST_F(CameraTypes, DataFilesSetUpCamerasAndChains) {
    Template t;
    std::string error;
    ASSERT_TRUE(Resources::Parse(kRig, "Rig.json", t, error)) << error;
    GameObject* rig = scene().Instantiate(t);
    ASSERT_NE(nullptr, rig);
    world.Step(1 / 60.f);
    Camera* main = Camera::main();
    ASSERT_NE(nullptr, main);
    EXPECT_FLOAT_EQ(0.1f, main->nearClipPlane());
    // The virtual camera's 50 replaces the 45 in the Camera's own data once the world has stepped.
    // The near plane keeps its value from the file.
    EXPECT_EQ(50, main->fieldOfView());
    // The anchor at (0, 0, 4) plus the follow offset (0, 8, -6) gives (0, 8, -2).
    EXPECT_EQ(Vector3(0, 8, -2), main->transform().position());
    auto* ik = rig->transform().Find("Arm")->gameObject().GetComponent<IkChain>();
    EXPECT_EQ(IkChain::Solver::TwoBone, ik->solver());
    EXPECT_EQ(3u, ik->bones().size());
    EXPECT_EQ(rig->transform().Find("Anchor"), ik->target());
    EXPECT_FLOAT_EQ(0.5f, ik->weight());
}

TEST_F(CameraTypes, AnUnknownSolverIsRefused) {
    Template t;
    std::string error;
    // Parsing succeeds because it does not judge component settings. The solver name is refused
    // only when the scene checks the template, and the message then leads from the file through
    // object and component to the setting.
    ASSERT_TRUE(
        Resources::Parse(R"({"name": "Arm", "components": [{"type": "IkChain", "solver": "CCD"}]})",
                         "Arm.json", t, error));
    EXPECT_FALSE(Scene::Check(t, error));
    EXPECT_EQ(
        "Arm.json: object 'Arm': component 'IkChain': setting 'solver': expected \"Rotation\", "
        "\"Aim\" or \"TwoBone\", got \"CCD\"",
        error);
}
