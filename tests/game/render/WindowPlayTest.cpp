/*
 * Runs one shot from mouse press to changed picture through a real window. Pushed mouse events
 * wait until the window pumps them into the world, and the world step that follows acts on them
 * and draws. The display has to run before the window opens, and the renderer is attached before
 * the level starts. Pixels read before the press and after the shot are then compared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "game/combat/BulletController.h"
#include "game/combat/MagazineController.h"
#include "tests/engine/render/Xvfb.h"
#include "tests/game/support/GameTest.h"

namespace {

using namespace Engine;
using Game::Scripts::Controllers::BulletController;

// The game in a real window on an X server of the test's own, played with the mouse through
// SDL's own event queue.
class WindowPlay : public GameTestSupport::GameTest {};

TEST_F(WindowPlay, ADragAndReleaseWithTheMouseFiresABulletAndThePictureChanges) {
    // Declared before the window, so it is destroyed after it and the window never outlives its
    // display.
    TestSupport::XvfbDisplay x;
    ASSERT_TRUE(x.running()) << x.error();
    // SDL picks its video driver when video starts, so the variable must be set before the window
    // is opened.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    Window::Options options;
    options.vsync = false;
    auto window = Window::Open(options, error);
    ASSERT_TRUE(window) << error;
    RenderSystem& renderer = RenderSystem::Of(world);
    ASSERT_TRUE(renderer.Attach(*window, error)) << error;
    ASSERT_TRUE(StartLevel("Straight"));

    // Events are pumped before the step so that a pushed event already counts in the same frame.
    auto frame = [&] {
        EXPECT_TRUE(window->PumpEvents(world));
        world.Step(1.0f / 60);
    };
    for (int i = 0; i < 30; ++i)
        frame();
    std::vector<uint8_t> before, after;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer.ReadPixels(before, w, h));

    // Window points from the top-left; the middle of a 540x960 window.
    window->PushMouseButton({270, 480}, true);
    frame();
    window->PushMouseMotion({300, 480});
    frame();
    window->PushMouseMotion({330, 480});
    frame();
    window->PushMouseButton({330, 480}, false);
    bool fired = false;
    for (int i = 0; i < 30 && !fired; ++i) {
        frame();
        fired =
            BulletController::Instance() && !BulletController::Instance()->ActiveBullets.empty();
    }
    EXPECT_TRUE(fired) << "a bullet is in flight";
    frame();
    ASSERT_TRUE(renderer.ReadPixels(after, w, h));
    // Equal sizes keep the comparison below within both buffers.
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    // Moves on four bytes per pixel and compares the first two, so a pixel that differs only in
    // its third byte is not counted. At 540 by 960 there are 518400 pixels, and 500 is about a
    // thousandth of them.
    for (size_t i = 0; i < before.size(); i += 4)
        changed += before[i] != after[i] || before[i + 1] != after[i + 1] ? 1 : 0;
    EXPECT_GT(changed, 500) << "the shot shows";

    window->PushClose();
    EXPECT_FALSE(window->PumpEvents(world)) << "closing the window quits";
    // The renderer comes from the fixture's world, which outlives this local window, so it lets go
    // of the window first.
    renderer.Detach();
}

}  // namespace
