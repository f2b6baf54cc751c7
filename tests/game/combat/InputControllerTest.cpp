/*
 * Drives the input controller by calling its pointer handlers directly, without a real pointer,
 * and checks which events come out, in what order and with what values. A gesture runs Down,
 * BeginDrag, MoveTo and Up on one shared record, as a drag from the event system would. Some
 * events are raised inside the handler call and others by a routine on later frames, so the place
 * of RunFrames in a test matters. The modes, the drag threshold and toggling in the middle of a
 * gesture are covered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/PointerEventData.h"
#include "game/combat/InputController.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using Game::Scripts::Controllers::InputController;
using Game::Scripts::Controllers::InputType;

namespace {

// The controller fed pointer records by hand, with every event it raises written down.
class InputEvents : public GameTestSupport::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        GameObject& o = scene().CreateGameObject("Input");
        input = &o.AddComponent<InputController>();
        // Lets the controller start up before any input, so values it takes at the start, such as
        // the screen size, are set.
        world.Step(1.0f / 60);
        // The events are static and the handlers capture this, so the connections are held in a
        // member and last no longer than the fixture.
        listening.emplace_back(
            InputController::DragBegin.Connect([this](Vector3) { events.push_back("DragBegin"); }));
        listening.emplace_back(InputController::Dragging.Connect([this](Vector2, Vector2 d) {
            events.push_back("Dragging");
            lastDelta = d;
        }));
        listening.emplace_back(InputController::DragInProgress.Connect(
            [this](Vector3 world, Vector3) { lastWorld = world; }));
        listening.emplace_back(InputController::PointerDown.Connect(
            [this](Vector2) { events.push_back("PointerDown"); }));
        listening.emplace_back(
            InputController::PointerUp.Connect([this] { events.push_back("PointerUp"); }));
    }

    // Begins with a fresh record, so no movement or position is left over from an earlier gesture.
    void Down(Vector2 at) {
        e = PointerEventData();
        e.position = e.pressPosition = at;
        input->OnPointerDown(e);
    }
    void BeginDrag() { input->OnBeginDrag(e); }
    void MoveTo(Vector2 at) {
        // The delta has to be taken before the position is overwritten, otherwise it would be
        // zero.
        e.delta = at - e.position;
        e.position = at;
        input->OnDrag(e);
    }
    // The release is reported before the end of the drag, and the controller has to cope with that
    // order.
    void Up() {
        input->OnPointerUp(e);
        input->OnEndDrag(e);
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    InputController* input = nullptr;
    PointerEventData e;
    std::vector<std::string> events;
    std::vector<ScopedConnection> listening;
    Vector2 lastDelta;
    Vector3 lastWorld;
};

struct ThresholdCase {
    float pixels;
    bool passes;
};

class DragThreshold : public InputEvents, public ::testing::WithParamInterface<ThresholdCase> {};

// At 400 dpi 2 pixels are still too few and 3 are enough. Below the threshold neither event is
// raised, even after the frames in which the routine could run.
TEST_P(DragThreshold, FourHundredDpiScreenNeedsMoreThanTwoPixels) {
    Screen::SetDpi(400);
    Down({100, 100});
    BeginDrag();
    MoveTo({100 + GetParam().pixels, 100});
    world.RunFrames(3);
    EXPECT_EQ(GetParam().passes ? 1 : 0, Count("Dragging"));
    EXPECT_EQ(GetParam().passes ? 1 : 0, Count("DragBegin"));
}

INSTANTIATE_TEST_SUITE_P(Pixels, DragThreshold,
                         ::testing::Values(ThresholdCase{1, false}, ThresholdCase{2, false},
                                           ThresholdCase{3, true}),
                         [](const auto& info) {
                             // The name uses whole pixels, and test names must be unique, so two
                             // cases such as 2.2 and 2.8 would clash.
                             return std::to_string(int(info.param.pixels)) + "Pixels";
                         });

TEST_F(InputEvents, DragBeginComesFramesAfterTheDragStartedAndOnlyOnce) {
    Down({100, 100});
    BeginDrag();
    MoveTo({130, 100});
    EXPECT_EQ(0, Count("DragBegin")) << "the threshold routine checks on a later frame";
    world.RunFrames(3);
    MoveTo({160, 100});
    world.RunFrames(3);
    EXPECT_EQ(1, Count("DragBegin"));
    EXPECT_EQ(2, Count("Dragging"));
    // The delta is the last move alone, 160 - 130 = 30, and not the 60 pixels since the press.
    EXPECT_FLOAT_EQ(30, lastDelta.x);
}

TEST_F(InputEvents, LiftingBeforeTheThresholdRoutineEndsRaisesNoDragBegin) {
    Down({100, 100});
    BeginDrag();
    MoveTo({130, 100});
    Up();
    // The routine gets more frames than it needs, which shows that the release cancelled it and
    // did not merely come first.
    world.RunFrames(4);
    EXPECT_EQ(0, Count("DragBegin"));
    EXPECT_EQ(1, Count("PointerUp"));
    EXPECT_FALSE(InputController::IsPressed);
}

TEST_F(InputEvents, WorldDirectionFollowsTheCameraHeading) {
    GameObject& cam = scene().CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    // The pitch of 30 degrees must not matter: the 50 pixels keep their full length on the ground,
    // and only the yaw of 90 degrees turns them.
    cam.transform().SetEulerAngles({30, 90, 0});
    Down({100, 100});
    BeginDrag();
    MoveTo({150, 100});  // to the screen's right
    EXPECT_NEAR(0, lastWorld.x, 1e-4f);
    EXPECT_NEAR(-50, lastWorld.z, 1e-4f) << "the camera's right is the world's -z";
}

TEST_F(InputEvents, ScreenSpaceDragsFromTheCentreMeasuredAtStart) {
    input->InputType = InputType::ScreenSpace;
    // The resolution changes after the start. The centre stays at 270, which gives 101 - 270 =
    // -169; the new width would give 101 - 500 = -399.
    Screen::SetResolution(1000, 2000, true);
    Down({100, 100});
    BeginDrag();
    MoveTo({101, 100});
    EXPECT_EQ(1, Count("Dragging")) << "every drag event counts in screen space";
    EXPECT_NEAR(101 - 270, lastWorld.x, 1e-3f) << "half of the 540-pixel width at start";
}

TEST_F(InputEvents, ScaledModeReportsThePositionOverTheScreenEvenWhenOff) {
    input->InputType = InputType::ScaledScreenSpace;
    input->Toggle(false);
    std::vector<Vector3> scaled;
    // This local hides the fixture's member of the same name, so disconnecting it leaves the
    // recording handlers in place.
    ScopedConnection listening =
        InputController::ScaledDragging.Connect([&](Vector3 v) { scaled.push_back(v); });
    Down({100, 100});
    BeginDrag();
    MoveTo({270, 240});
    listening.Disconnect();
    ASSERT_EQ(1u, scaled.size());
    // 270 / 540 = 0.5 across and 240 / 960 = 0.25 up.
    EXPECT_FLOAT_EQ(0.5f, scaled[0].x);
    EXPECT_FLOAT_EQ(0.25f, scaled[0].y);
    EXPECT_EQ(0, Count("Dragging"));
}

TEST_F(InputEvents, DragEndReportsTheRecordAndLeavesTheControllerIdle) {
    int ends = 0;
    ScopedConnection listening = InputController::DragEnd.Connect([&](const PointerEventData& d) {
        ++ends;
        EXPECT_EQ(Vector2(150, 100), d.position);
    });
    Down({100, 100});
    BeginDrag();
    MoveTo({150, 100});
    world.RunFrames(3);
    // The finger is still down here, so the controller must not count as idle until Up has
    // delivered both the release and the drag's end.
    EXPECT_FALSE(input->Idle());
    Up();
    listening.Disconnect();
    EXPECT_EQ(1, ends);
    EXPECT_TRUE(input->Idle());
}

TEST_F(InputEvents, ToggledOffOnlyPressedIsRaisedAndBackOnADragBeginComesLate) {
    int pressed = 0;
    ScopedConnection listening = InputController::Pressed.Connect([&](bool) { ++pressed; });
    input->Toggle(false);
    Down({100, 100});
    BeginDrag();
    MoveTo({150, 100});
    world.RunFrames(3);
    // Not even PointerDown is recorded while the controller is off; Pressed is the exception.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(1, pressed);
    input->Toggle(true);
    // Drops whatever switching on has raised, so that the list holds only the events of the next
    // move.
    events.clear();
    MoveTo({170, 100});
    // No frame runs in between, so the late DragBegin is raised inside the move itself and comes
    // before Dragging.
    EXPECT_EQ((std::vector<std::string>{"DragBegin", "Dragging"}), events);
}

TEST_F(InputEvents, BackOnWithTheFingerStillDownReplaysWhereTheFingerIsNow) {
    Down({100, 100});
    BeginDrag();
    MoveTo({130, 100});
    world.RunFrames(3);
    ASSERT_EQ(1, Count("DragBegin"));
    // The finger moves on after DragBegin, so a replay from an outdated position would give 30 and
    // not 80.
    MoveTo({180, 100});
    input->Toggle(false);
    events.clear();
    input->Toggle(true);
    EXPECT_EQ(std::vector<std::string>{"Dragging"}, events) << "replayed at once";
    EXPECT_FLOAT_EQ(80, lastWorld.x) << "from the press to where the finger is now";
    // 180 - 130 = 50, the delta still held from the last move before the controller was switched
    // off.
    EXPECT_FLOAT_EQ(50, lastDelta.x) << "the latest movement";
    events.clear();
    MoveTo({190, 100});
    // Switching off ended the earlier drag for the listeners, so the next real move announces a
    // new one.
    EXPECT_EQ((std::vector<std::string>{"DragBegin", "Dragging"}), events);
}

}  // namespace
