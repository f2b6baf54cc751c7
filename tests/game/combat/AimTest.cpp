#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Input.h"
#include "game/autoplay/LevelRun.h"
#include "game/combat/InputController.h"
#include "game/combat/PlayerBehaviour.h"
#include "tests/game/support/GameTest.h"

using namespace Engine;
using Game::Autoplay::AimHeading;
using Game::Scripts::Behaviours::PlayerBehaviour;
using Game::Scripts::Controllers::InputController;

namespace {

// A window of the given size whose picture renders at a quality level's resolution, as live
// tune sets it: (q + 8) / 18 of the window's pixels on each side.
struct View {
    int width, height;
    int quality;

    float Scale() const { return (static_cast<float>(quality) + 8) / 18; }
    void Apply() const {
        Screen::SetResolution(static_cast<int>(std::nearbyint(Scale() * width)),
                              static_cast<int>(std::nearbyint(Scale() * height)), false);
    }
    // A point of the window (pixels from its bottom-left) in the picture's pixels, as the
    // window hands it to the input.
    Vector2 ToScreen(Vector2 p) const {
        return {p.x * Screen::Width() / width, p.y * Screen::Height() / height};
    }
};

class Aim : public GameTestSupport::GameTest {
protected:
    void TearDown() override {
        Screen::Reset();
        GameTest::TearDown();
    }
    PlayerBehaviour* Player() { return level->GetComponentInChildren<PlayerBehaviour>(); }
    // Presses at the window's centre and drags right by `dx` window pixels, changing the view
    // to `after` halfway; the degrees the aim turned from where the press put it. The release is
    // not taken by the game (its input is off), so no shot is fired and the magazine stays full for
    // the next aim.
    float Drag(const View& before, const View& after, float dx) {
        before.Apply();
        world.Step(1.0f / 60);
        Vector2 centre{before.width / 2.0f, before.height / 2.0f};
        Input::QueuePointerDown(before.ToScreen(centre));
        world.Step(1.0f / 60);
        float start = AimHeading(Player());
        Input::QueuePointerMove(before.ToScreen({centre.x + dx / 2, centre.y}));
        world.Step(1.0f / 60);
        after.Apply();
        world.Step(1.0f / 60);
        Input::QueuePointerMove(after.ToScreen({centre.x + dx, centre.y}));
        world.Step(1.0f / 60);
        float turn = AimHeading(Player()) - start;
        InputController* input = InputController::Instance();
        input->Toggle(false);
        Input::QueuePointerUp(after.ToScreen({centre.x + dx, centre.y}));
        world.Step(1.0f / 60);
        input->Toggle(true);
        return turn;
    }
};

// The same drag, as a share of the game's layout, turns the aim by the same angle at every
// quality and in every window shape: 0.2 degrees per unit of the canvases' 540x960 reference
// layout. Their scale is the mean of the width's and the height's ratio (in logarithms), so
// 1080x1920 has two pixels a unit, and 1080x480 (twice as wide, half as tall) one.
TEST_F(Aim, ADragTurnsTheAimTheSameAtEveryQualityAndWindowShape) {
    ASSERT_TRUE(StartLevel("Straight"));
    world.RunFor(0.6f);
    struct Shape {
        int width, height;
        float pixelsPerUnit;
    };
    constexpr float kUnits = 50;
    for (Shape shape : {Shape{540, 960, 1}, Shape{1080, 1920, 2}, Shape{1080, 480, 1}}) {
        for (int quality : {1, 5, 10}) {
            View view{shape.width, shape.height, quality};
            SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                         " at quality " + std::to_string(quality));
            EXPECT_NEAR(kUnits * PlayerBehaviour::DegreesPerUnit,
                        Drag(view, view, kUnits * shape.pixelsPerUnit), 0.15f);
        }
    }
}

// Live tune lowering the resolution while the finger is down (in the browser, seconds into
// the first level): the drag goes on rightwards by the same angle.
TEST_F(Aim, ADragHeldAcrossAResolutionChangeTurnsAsIfNoneCame) {
    ASSERT_TRUE(StartLevel("Straight"));
    world.RunFor(0.6f);
    View high{540, 960, 10}, low{540, 960, 2};
    EXPECT_NEAR(12, Drag(high, low, 60), 0.15f);
    EXPECT_NEAR(12, Drag(low, high, 60), 0.15f);
}

}  // namespace
