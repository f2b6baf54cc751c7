/*
 * Plays the tutorial hints frame by frame and checks when a hint opens, what it listens to, how
 * its hand moves and when it closes. Some tests start the level "Straight", which shows the Drag
 * hint by itself; the others spawn the first scene and call Play on the controller. Input is
 * queued first and takes effect in a later world step, so queueing and stepping alternate. Closing
 * also needs steps: a hint is looked at again only after the world has run on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/InputController.h"
#include "game/flow/TutorialController.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using Game::Scripts::Controllers::InputController;
using namespace Game::Scripts::Utility::Tutorials;

namespace {

class Tutorials : public GameTestSupport::GameTest {
protected:
    // Hints are looked up by name under the controller's transform. The scene has to be spawned
    // before this is called, and the name must exist there, as the result is dereferenced.
    GameObject& Hint(const char* name) {
        return TutorialController::Instance()->transform().Find(name)->gameObject();
    }
    // The hand's anchored x: 0 in the middle of the swing, about 120 and -120 at its ends.
    float HandX(const char* name) {
        return Hint(name).GetComponent<TutorialBase>()->HandImage->anchoredPosition().x;
    }
};

TEST_F(Tutorials, DragHintClosesOnTheFrameAfterTheFirstDragPastTheThreshold) {
    ASSERT_TRUE(StartLevel("Straight"));
    GameObject& drag = Hint("Drag");
    EXPECT_TRUE(drag.activeSelf());
    EXPECT_EQ("Drag To Aim",
              drag.transform().Find("Caption")->gameObject().GetComponent<Text>()->text());
    world.RunFor(0.6f);

    Swipe(0);  // a tap: no drag
    world.RunFor(0.5f);
    EXPECT_TRUE(drag.activeSelf());

    // -1 means "not seen yet"; the ASSERT_GE below tells a drag that never began from a hint that
    // closed late.
    int64_t dragBeginFrame = -1;
    // The listener writes to a local through a reference while the event is static, so it has to
    // be removed before the test returns.
    auto token =
        InputController::DragBegin.Add([&](Vector3) { dragBeginFrame = Time::frameCount(); });
    Vector2 at = Centre();
    // The press gets a step of its own, so the 30 pixel move arrives in a later frame, as a drag
    // from a finger already down.
    Input::QueuePointerDown(at);
    world.Step(1.0f / 60);
    Input::QueuePointerMove({at.x + 30, at.y});
    int64_t closedFrame = -1;
    // Ends at the first frame that finds the hint inactive. If ten frames pass without that,
    // closedFrame stays -1 and the comparison below fails.
    for (int frame = 0; frame < 10 && closedFrame < 0; ++frame) {
        world.Step(1.0f / 60);
        if (!drag.activeSelf()) closedFrame = Time::frameCount();
    }
    InputController::DragBegin.Remove(token);
    ASSERT_GE(dragBeginFrame, 0);
    // A drag that begins in frame 70 must find the hint gone in frame 71: neither in the same
    // frame nor two later.
    EXPECT_EQ(dragBeginFrame + 1, closedFrame);
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "There is not an active tutorial!"));
}

TEST_F(Tutorials, PlayWhileAHintShowsIsRefusedAndTheHintKeepsRunning) {
    // The refusal is logged as an error on purpose, so the fixture's expectation of none is
    // switched off.
    expectNoErrors = false;
    SpawnFirstScene();
    TutorialController* tutorials = TutorialController::Instance();
    bool tapCompleted = false;
    tutorials->Play(TutorialType::Drag);
    // The callback belongs to the refused hint. It must not run, neither at once nor in the half
    // second that follows.
    tutorials->Play(TutorialType::Tap, [&] { tapCompleted = true; });
    world.RunFor(0.5f);
    EXPECT_TRUE(log.Contains(LogChannel::Error, "There is a tutorial which is currently running!"));
    EXPECT_TRUE(Hint("Drag").activeSelf());
    EXPECT_FALSE(Hint("Tap").activeSelf());
    EXPECT_FALSE(tapCompleted);
}

TEST_F(Tutorials, UnknownTypeIsNamedInTheError) {
    expectNoErrors = false;
    SpawnFirstScene();
    // A number that belongs to no hint; the message has to carry it, so that a bad value can be
    // traced.
    TutorialController::Instance()->Play(static_cast<TutorialType>(7));
    EXPECT_TRUE(log.Contains(LogChannel::Error, "There is not a tutorial with type: 7"));
}

TEST_F(Tutorials, StoppingTheHintClosesItAndCallsItsCompletion) {
    SpawnFirstScene();
    int completed = 0;
    TutorialController::Instance()->Play(
        TutorialType::Tap, [&] { ++completed; }, "Tap!");
    world.RunFor(0.2f);
    EXPECT_TRUE(Hint("Tap").activeSelf());
    TutorialController::Instance()->StopActiveTutorial();
    // Two frames are allowed for the closing; the completion must have run exactly once by then.
    world.Step(1.0f / 60);
    world.Step(1.0f / 60);
    EXPECT_FALSE(Hint("Tap").activeSelf());
    EXPECT_EQ(1, completed);
    // With the hint closed there is nothing left to stop, which is answered with a warning.
    TutorialController::Instance()->StopActiveTutorial();
    EXPECT_TRUE(log.Contains(LogChannel::Warning, "There is not an active tutorial!"));
}

TEST_F(Tutorials, TapHintPulsesUntilATouchThenRestsAndCloses) {
    SpawnFirstScene();
    world.Step(1.0f / 60);
    TutorialController::Instance()->Play(TutorialType::Tap);
    Transform& hand = Hint("Tap").transform().Find("Hand")->gameObject().transform();
    world.RunFor(0.3f);
    // The two bounds bracket the pulse: below 0.99 the hand has left its full size of 1, and 0.59
    // leaves a margin of 0.01 under the smallest scale, 0.6.
    EXPECT_LT(hand.localScale().x, 0.99f) << "the hand shrinks towards 0.6";
    EXPECT_GT(hand.localScale().x, 0.59f);
    Input::QueuePointerDown(Centre());
    world.Step(1.0f / 60);
    // The touch puts the hand back to its full size in the first frame; the hint itself is gone
    // after the second.
    EXPECT_EQ(Vector3::one(), hand.localScale());
    world.Step(1.0f / 60);
    EXPECT_FALSE(Hint("Tap").activeSelf());
    Input::QueuePointerUp(Centre());
    world.Step(1.0f / 60);
}

TEST_F(Tutorials, HintsStopListeningToTheInputOnceClosed) {
    SpawnFirstScene();
    world.Step(1.0f / 60);
    TutorialController* tutorials = TutorialController::Instance();
    // Counted after a frame has run, so that whatever the scene subscribes in that frame belongs
    // to the baseline.
    const size_t downs = InputController::PointerDown.ListenerCount();
    const size_t drags = InputController::DragBegin.ListenerCount();
    for (TutorialType type : {TutorialType::Tap, TutorialType::Drag}) {
        // The second round shows that a hint opened again subscribes once more, and just once.
        for (int round = 0; round < 2; ++round) {
            tutorials->Play(type);
            // The sum is compared because the two hints may listen to different events: with 1 and
            // 1 listeners before, 3 are expected while a hint shows.
            EXPECT_EQ(downs + drags + 1, InputController::PointerDown.ListenerCount() +
                                             InputController::DragBegin.ListenerCount());
            tutorials->StopActiveTutorial();
            world.Step(1.0f / 60);
            world.Step(1.0f / 60);
            EXPECT_FALSE(Hint(type == TutorialType::Tap ? "Tap" : "Drag").activeSelf());
            EXPECT_EQ(downs, InputController::PointerDown.ListenerCount())
                << "a stopped hint keeps no listener on the touches";
            EXPECT_EQ(drags, InputController::DragBegin.ListenerCount());
        }
    }
}

// The hint's canvas scales from the game's reference layout, so the hand, all along its
// swing, and the caption stay wholly on screen whatever the window's shape and whatever
// resolution the quality level renders it at ((q + 8) / 18 of the window's pixels).
TEST_F(Tutorials, TheDragHintIsWhollyOnScreenInEveryWindowShapeAndQuality) {
    ASSERT_TRUE(StartLevel("Straight"));
    GameObject& drag = Hint("Drag");
    ASSERT_TRUE(drag.activeSelf());
    const RectTransform& hand = RectTransform::Of(drag.transform().Find("Hand")->gameObject());
    const RectTransform& caption =
        RectTransform::Of(drag.transform().Find("Caption")->gameObject());
    struct Shape {
        int width, height;
    };
    for (Shape shape :
         {Shape{540, 960}, Shape{900, 700}, Shape{540, 1400}, Shape{320, 480}, Shape{1920, 1080}}) {
        for (int quality = Screen::LowestQuality; quality <= Screen::HighestQuality; ++quality) {
            // Quality 10 gives 18 / 18, the window's own size; quality 1 would give 9 / 18, so
            // 540x960 becomes 270x480.
            float m = (static_cast<float>(quality) + 8) / 18;
            int w = static_cast<int>(std::nearbyint(m * shape.width));
            int h = static_cast<int>(std::nearbyint(m * shape.height));
            SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                         " at quality " + std::to_string(quality));
            Screen::SetResolution(w, h, false);
            // A step after the change lets the layout follow the new size before the rectangles
            // are read.
            world.Step(1.0f / 60);
            Rect screen(0, 0, static_cast<float>(w), static_cast<float>(h));
            // The edges count as inside, so a rectangle that just touches the border passes.
            auto inside = [&](const RectTransform& rt, const char* what) {
                Rect r = rt.screenRect();
                EXPECT_TRUE(r.xMin() >= screen.xMin() && r.yMin() >= screen.yMin() &&
                            r.xMax() <= screen.xMax() && r.yMax() <= screen.yMax())
                    << what << " at (" << r.x << ", " << r.y << ") " << r.width << "x" << r.height
                    << " on a " << w << "x" << h << " screen";
            };
            inside(caption, "the caption");
            // A whole swing: out to one side, back and out to the other.
            for (int step = 0; step < 6; ++step) {
                // Six looks 0.35 s apart cover 2.1 s. At the half second a leg that DragSwing
                // checks for speed 1, a swing of four legs takes 2 s.
                inside(hand, "the hand");
                world.RunFor(0.35f);
            }
        }
    }
    // The resolution is static state that would carry over into later tests. The ASSERTs stand
    // before the first change, so a failing one does not skip this.
    Screen::Reset();
}

struct SwingCase {
    float speed;
    float leg;  // seconds from the start out to +120
};

class DragSwing : public Tutorials, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(DragSwing, HandSwingsOutAndBackThenToTheOtherSide) {
    SpawnFirstScene();
    TutorialController::Instance()->Play(TutorialType::Drag, {}, "", GetParam().speed);
    float leg = GetParam().leg;
    // A tiny first step gets the hint going before the legs are timed.
    world.Step(1.0f / 600);
    // Fine steps keep the timing error small: 120 units in 0.5 s is 0.4 units per 1/600 s on
    // average, well within the tolerance of 3.
    world.RunFor(leg, 600);
    EXPECT_NEAR(120, HandX("Drag"), 3);
    world.RunFor(leg, 600);
    EXPECT_NEAR(0, HandX("Drag"), 3);
    world.RunFor(leg, 600);
    EXPECT_NEAR(-120, HandX("Drag"), 3);
    EXPECT_FLOAT_EQ(1, Hint("Drag").GetComponent<TutorialBase>()->SpeedMultiplier)
        << "the speed drives the hand only";
    EXPECT_EQ("Drag To Aim",
              Hint("Drag").transform().Find("Caption")->gameObject().GetComponent<Text>()->text())
        << "an empty text keeps the caption";
}

// Twice the speed halves the leg: 0.5 s becomes 0.25 s.
INSTANTIATE_TEST_SUITE_P(Speeds, DragSwing,
                         ::testing::Values(SwingCase{1, 0.5f}, SwingCase{2, 0.25f}),
                         [](const auto& info) {
                             // The cast drops fractions, so speeds of 1 and 1.5 would both be
                             // named Speed1; test names within a suite must differ.
                             return "Speed" + std::to_string(int(info.param.speed));
                         });

}  // namespace
