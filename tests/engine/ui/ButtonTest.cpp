/*
 * Feeds pointer presses and releases to a button and counts the clicks it reports. `SetUp` builds
 * a canvas with one image and puts the button on the image's object, with a listener that raises
 * `clicks`. Pointer events are only queued by the tests; the button reacts once the world is
 * stepped.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Input.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

class ButtonClicks : public UiTest::UiFixture {
protected:
    void SetUp() override {
        auto& canvas = MakeCanvas("Canvas");
        // Covers x from 100 to 300 and y from 100 to 180, the area that the points in the tests
        // lie in or out of.
        image = &MakeImage("Claim", canvas.transform(), 100, 100, 200, 80);
        button = &image->gameObject().AddComponent<Button>();
        button->onClick.Add([this] { ++clicks; });
    }

    // Press and release are queued before a single step, so the whole tap is handled within one
    // frame.
    void Tap(Vector2 down, Vector2 up) {
        Input::QueuePointerDown(down);
        Input::QueuePointerUp(up);
        world.Step(1 / 60.f);
    }

    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

}  // namespace

TEST_F(ButtonClicks, AReleaseOverTheButtonClicksIt) {
    Tap({150, 120}, {250, 170});
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(image, button->targetGraphic());
}

TEST_F(ButtonClicks, NoClickWhenNotInteractableDisabledOrReleasedElsewhere) {
    struct Case {
        const char* what;
        void (*prepare)(Button&);
        Vector2 release;
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.SetInteractable(false); }, {150, 120}},
        {"disabled", [](Button& b) { b.SetEnabled(false); }, {150, 120}},
        {"released outside", [](Button&) {}, {400, 400}},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case switched off, so that only the current one can prevent the
        // click. `clicks` needs no reset, since it has to stay 0 throughout.
        button->SetInteractable(true);
        button->SetEnabled(true);
        c.prepare(*button);
        Tap({150, 120}, c.release);
        EXPECT_EQ(0, clicks) << c.what;
    }
}

TEST_F(ButtonClicks, AButtonMadeInteractableAgainClicks) {
    button->SetInteractable(false);
    // This tap is lost, not kept for later: after the button is enabled again only the second one
    // counts.
    Tap({150, 120}, {150, 120});
    button->SetInteractable(true);
    Tap({150, 120}, {150, 120});
    EXPECT_EQ(1, clicks);
}

TEST_F(ButtonClicks, IsPressedBetweenPressAndRelease) {
    Input::QueuePointerDown({150, 120});
    // Stepped between press and release so that the pressed state can be observed. Letting go
    // outside the button then ends that state without a click.
    world.Step(1 / 60.f);
    EXPECT_TRUE(button->isPressed());
    Input::QueuePointerUp({400, 400});
    world.Step(1 / 60.f);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(0, clicks);
}
