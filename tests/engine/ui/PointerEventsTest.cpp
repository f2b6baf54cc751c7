/*
 * Feeds queued pointer input to the UI event system and checks which components hear which events,
 * in what order and with what coordinates. Input is queued through static calls and reaches the
 * handlers when the world steps, so a test queues, steps and then compares. A recording component
 * turns each callback into a line in a vector held by the fixture, so a single comparison covers
 * order, positions and the drag flag. Where a test needs state or a smaller set of handlers, it
 * declares its own component inside its body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

// Casting to int drops the fraction, so (8.9, 3.2) is written as "(8,3)" and differences below a
// pixel may not show in the expected lines.
std::string Format(Vector2 v) {
    return "(" + std::to_string(static_cast<int>(v.x)) + "," +
           std::to_string(static_cast<int>(v.y)) + ")";
}

// Writes every pointer event it receives as "<label>:<event><details>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // The log is held by reference so that several recorders can append to one sequence; that is
    // how the tests see the order between components as well as within one.
    Recorder(std::vector<std::string>& log, std::string label) : _log(log), _label(label) {}

    void OnPointerDown(PointerEventData& e) override { Write("down" + Format(e.position)); }
    void OnPointerUp(PointerEventData& e) override {
        // The flag is read while the event is handled: after a drag it is still set at pointer up
        // and at end drag, which the "dragging" suffix makes visible.
        Write("up" + Format(e.position) + (e.dragging ? " dragging" : ""));
    }
    void OnPointerClick(PointerEventData& e) override { Write("click" + Format(e.position)); }
    void OnBeginDrag(PointerEventData& e) override {
        // Two positions are written because they differ here: the event's position is where the
        // threshold was passed, while pressPosition stays where the pointer went down.
        Write("begin" + Format(e.position) + " from" + Format(e.pressPosition));
    }
    void OnDrag(PointerEventData& e) override {
        Write("drag" + Format(e.position) + " delta" + Format(e.delta));
    }
    void OnEndDrag(PointerEventData& e) override {
        Write("end" + Format(e.position) + (e.dragging ? " dragging" : ""));
    }

private:
    void Write(const std::string& what) { _log.push_back(_label + ":" + what); }
    std::vector<std::string>& _log;
    std::string _label;
};

class PointerEvents : public UiTest::UiFixture {
protected:
    // The catcher covers the whole canvas, so a press anywhere on the screen lands on it unless a
    // test puts another image in front. GoogleTest builds a new fixture for each test, so the log
    // starts empty.
    void SetUp() override {
        canvas = &MakeCanvas("Canvas");
        catcher = &MakeFullImage("Catcher", canvas->transform()).gameObject();
    }

    std::vector<std::string> log;
    Canvas* canvas = nullptr;
    GameObject* catcher = nullptr;
};

}  // namespace

// The move to 104 is 4 pixels from the press and gives no event, yet it still counts as the
// previous position: the first drag reports 120 - 104 = 16, not 20. The move that passes the
// threshold gives both begin and drag. On release the order is up, click, end, and the click comes
// despite the drag because the same object took both the press and the drag.
TEST_F(PointerEvents, PressDragPastThresholdAndReleaseRunInTheEngineOrder) {
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::QueuePointerDown({100, 100});
    world.Step(1 / 60.f);
    Input::QueuePointerMove({104, 100});  // below the 10 pixel threshold
    world.Step(1 / 60.f);
    Input::QueuePointerMove({120, 100});
    // Two moves in one frame are not merged: the second gives its own drag, with a delta of
    // (10,10) from (120,100).
    Input::QueuePointerMove({130, 110});
    world.Step(1 / 60.f);
    Input::QueuePointerUp({130, 110});
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{
                  "catcher:down(100,100)",
                  "catcher:begin(120,100) from(100,100)",
                  "catcher:drag(120,100) delta(16,0)",
                  "catcher:drag(130,110) delta(10,10)",
                  "catcher:up(130,110) dragging",
                  "catcher:click(130,110)",
                  "catcher:end(130,110) dragging",
              }),
              log);
}

TEST_F(PointerEvents, MovesBelowTheThresholdGiveNoDragEvents) {
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::QueuePointerDown({100, 100});
    Input::QueuePointerMove({106, 106});  // 8.5 pixels away
    Input::QueuePointerMove({100, 109});
    Input::QueuePointerUp({100, 109});
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{"catcher:down(100,100)", "catcher:up(100,109)",
                                        "catcher:click(100,109)"}),
              log);
}

TEST_F(PointerEvents, TheThresholdIsSettableInPixels) {
    catcher->AddComponent<Recorder>(log, "catcher");
    // With a threshold of 2, the move to 101 is 1 pixel away and stays silent, while 103 is 3 away
    // and begins the drag. The delta is 2, counted from the silent move.
    EventSystem::current().SetPixelDragThreshold(2);
    Input::QueuePointerDown({100, 100});
    Input::QueuePointerMove({101, 100});
    Input::QueuePointerMove({103, 100});
    world.Step(1 / 60.f);
    EXPECT_EQ(
        (std::vector<std::string>{"catcher:down(100,100)", "catcher:begin(103,100) from(100,100)",
                                  "catcher:drag(103,100) delta(2,0)"}),
        log);
}

// A lower rendering resolution mid-drag (the same window, fewer pixels): the press and the
// moves before and after the change are carried into the new resolution, so the drag goes on
// from where it was, rightwards, instead of jumping back by the resolution's difference.
TEST_F(PointerEvents, APressAndItsMovesStayInOneResolutionWhenItChanges) {
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::QueuePointerDown({270, 480});
    world.Step(1 / 60.f);
    Input::QueuePointerMove({300, 480});  // queued at 540x960, taken in at 270x480
    // The size changes after the move is queued but before it is delivered. Halving the resolution
    // turns the press (270,480) into (135,240) and the move (300,480) into (150,240). The distance
    // of 15 pixels is then past the threshold and becomes the first delta.
    Screen::SetResolution(270, 480, false);
    world.Step(1 / 60.f);
    // Queued after the change, so this position is already in the new pixels and is not converted:
    // the delta is 160 - 150 = 10.
    Input::QueuePointerMove({160, 240});
    world.Step(1 / 60.f);
    Input::QueuePointerUp({160, 240});
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{
                  "catcher:down(270,480)", "catcher:begin(150,240) from(135,240)",
                  "catcher:drag(150,240) delta(15,0)", "catcher:drag(160,240) delta(10,0)",
                  "catcher:up(160,240) dragging", "catcher:click(160,240)",
                  "catcher:end(160,240) dragging"}),
              log);
}

// Queuing by itself calls no handler. One step must then both deliver the press and run Update, in
// that order; if Update came first, pressedAtUpdate would still be false after that step.
TEST_F(PointerEvents, QueuedInputIsTakenInBeforeUpdate) {
    struct SeesPress : Component, IPointerDownHandler {
        bool pressed = false;
        bool pressedAtUpdate = false;
        void OnPointerDown(PointerEventData&) override { pressed = true; }
        void Update() override { pressedAtUpdate = pressed; }
    };
    auto& c = catcher->AddComponent<SeesPress>();
    world.Step(1 / 60.f);
    Input::QueuePointerDown({10, 10});
    EXPECT_FALSE(c.pressed);
    world.Step(1 / 60.f);
    EXPECT_TRUE(c.pressedAtUpdate);
}

// The icon covers 50 to 70 on both axes, so (60,60) hits it. It has no handler, so the events
// climb to the panel, which receives them although it is not a raycast target itself. Both of its
// recorders hear each event, in the order they were added, before the next event goes out. The
// catcher lies under the same point and hears nothing.
TEST_F(PointerEvents, EventsGoToTheNearestAncestorWithAHandlerAndToAllItsHandlers) {
    auto& panel = MakeFullImage("Panel", canvas->transform());
    panel.SetRaycastTarget(false);
    MakeImage("Icon", panel.transform(), 50, 50, 20, 20);
    panel.gameObject().AddComponent<Recorder>(log, "first");
    panel.gameObject().AddComponent<Recorder>(log, "second");
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::QueuePointerDown({60, 60});
    Input::QueuePointerUp({60, 60});
    world.Step(1 / 60.f);
    EXPECT_EQ(
        (std::vector<std::string>{"first:down(60,60)", "second:down(60,60)", "first:up(60,60)",
                                  "second:up(60,60)", "first:click(60,60)", "second:click(60,60)"}),
        log);
}

// Hiding the object does not cancel its press. The move to 140 reaches no handler but still
// updates the tracked position, so the next drag reports 150 - 140 = 10 rather than 30, and the
// release goes on to up, click and end as usual.
TEST_F(PointerEvents, AHiddenPressedObjectMissesEventsUntilShownAgain) {
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::QueuePointerDown({100, 100});
    Input::QueuePointerMove({120, 100});
    world.Step(1 / 60.f);
    catcher->SetActive(false);
    Input::QueuePointerMove({140, 100});
    world.Step(1 / 60.f);
    catcher->SetActive(true);
    Input::QueuePointerMove({150, 100});
    Input::QueuePointerUp({150, 100});
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{
                  "catcher:down(100,100)",
                  "catcher:begin(120,100) from(100,100)",
                  "catcher:drag(120,100) delta(20,0)",
                  "catcher:drag(150,100) delta(10,0)",
                  "catcher:up(150,100) dragging",
                  "catcher:click(150,100)",
                  "catcher:end(150,100) dragging",
              }),
              log);
}

// The button takes the press, but the drag goes to its parent, the nearest object with drag
// handlers. Since that is a different object from the pressed one, the button is released as the
// drag begins and gets no click, even though the pointer comes back to the press position before
// it goes up.
TEST_F(PointerEvents, ADragTakenByAnAncestorEndsThePressWithoutAClick) {
    struct Scroller : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
        std::vector<std::string>* log = nullptr;
        void OnBeginDrag(PointerEventData&) override { log->push_back("scroll:begin"); }
        void OnDrag(PointerEventData&) override { log->push_back("scroll:drag"); }
        void OnEndDrag(PointerEventData&) override { log->push_back("scroll:end"); }
    };
    auto& scroller = catcher->AddComponent<Scroller>();
    // The pointer starts as null and the handlers use it unchecked, so it has to be set before any
    // input is delivered.
    scroller.log = &log;
    auto& item = MakeImage("Item", catcher->transform(), 0, 0, 200, 200);
    auto& button = item.gameObject().AddComponent<Button>();
    button.onClick.Add([&] { log.push_back("clicked"); });
    Input::QueuePointerDown({50, 50});
    world.Step(1 / 60.f);
    EXPECT_TRUE(button.isPressed());
    Input::QueuePointerMove({50, 80});
    EXPECT_TRUE(button.isPressed());
    world.Step(1 / 60.f);
    EXPECT_FALSE(button.isPressed());
    Input::QueuePointerUp({50, 50});
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{"scroll:begin", "scroll:drag", "scroll:end"}), log);
}

TEST_F(PointerEvents, TheRecordNamesThePressedObjectAndThePointer) {
    // Pointer up goes to the object that took the press, so it handles both.
    struct Keeps : Component, IPointerDownHandler, IPointerUpHandler {
        // The event data is copied so that its fields can still be read after the step.
        PointerEventData up;
        void OnPointerDown(PointerEventData&) override {}
        void OnPointerUp(PointerEventData& e) override { up = e; }
    };
    auto& keeps = catcher->AddComponent<Keeps>();
    Input::QueuePointerDown({10, 20}, 3);
    Input::QueuePointerUp({30, 40}, 3);
    world.Step(1 / 60.f);
    EXPECT_EQ(3, keeps.up.pointerId);
    // The image that was hit also has the press handler, so both fields name the same object.
    EXPECT_EQ(catcher, keeps.up.pointerPress.get());
    EXPECT_EQ(catcher, keeps.up.rawPointerPress.get());
    EXPECT_EQ(Vector2(10, 20), keeps.up.pressPosition);
    EXPECT_EQ(Vector2(30, 40), keeps.up.position);
    // No move was queued between press and release, so the release itself supplies the delta:
    // (30,40) - (10,20).
    EXPECT_EQ(Vector2(20, 20), keeps.up.delta);
}

// Events follow the queue, not the pointer: pointer 0 goes up in the middle of pointer 1's drag.
// It clicks without the dragging flag, and pointer 1's delta of 30 is taken from its own press, so
// neither pointer's state leaks into the other.
TEST_F(PointerEvents, TwoPointersAreTrackedApart) {
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::QueuePointerDown({100, 100}, 0);
    Input::QueuePointerDown({300, 300}, 1);
    Input::QueuePointerMove({330, 300}, 1);
    Input::QueuePointerUp({100, 100}, 0);
    Input::QueuePointerUp({330, 300}, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{
                  "catcher:down(100,100)",
                  "catcher:down(300,300)",
                  "catcher:begin(330,300) from(300,300)",
                  "catcher:drag(330,300) delta(30,0)",
                  "catcher:up(100,100)",
                  "catcher:click(100,100)",
                  "catcher:up(330,300) dragging",
                  "catcher:click(330,300)",
                  "catcher:end(330,300) dragging",
              }),
              log);
}

// Pointer 1's first press is dropped together with its release, leaving no lines at (300,300). Its
// second press is accepted because pointer 0 has gone up by then, although both arrive in the same
// step.
TEST_F(PointerEvents, WithMultiTouchOffOnlyTheFirstPressedPointerIsFollowedUntilReleased) {
    catcher->AddComponent<Recorder>(log, "catcher");
    Input::SetMultiTouchEnabled(false);
    Input::QueuePointerDown({100, 100}, 0);
    Input::QueuePointerDown({300, 300}, 1);  // a second finger while the first is down
    Input::QueuePointerUp({300, 300}, 1);
    Input::QueuePointerUp({100, 100}, 0);
    Input::QueuePointerDown({200, 200}, 1);  // once the first is up, another may take over
    Input::QueuePointerUp({200, 200}, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{"catcher:down(100,100)", "catcher:up(100,100)",
                                        "catcher:click(100,100)", "catcher:down(200,200)",
                                        "catcher:up(200,200)", "catcher:click(200,200)"}),
              log);

    // Emptied so that the second comparison holds just the two presses that are accepted once
    // multi-touch is on again.
    log.clear();
    Input::SetMultiTouchEnabled(true);
    Input::QueuePointerDown({100, 100}, 0);
    Input::QueuePointerDown({300, 300}, 1);
    world.Step(1 / 60.f);
    EXPECT_EQ((std::vector<std::string>{"catcher:down(100,100)", "catcher:down(300,300)"}), log);
}
