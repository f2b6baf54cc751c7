#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/WindowDriver.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/BulletController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/screens/DebugOptions.h"
#include "game/screens/GameOverPanel.h"
#include "tests/engine/render/Xvfb.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Engine;
using Game::Scripts::Behaviours::PlayerBehaviour;
using Game::Scripts::Controllers::BulletController;

// The app's own loop and window, with a script that looks at the world after each frame.
class Scripted : public App::FrameDriver {
public:
    Scripted(App::WindowDriver& window, std::function<void(World&, int)> afterFrame)
        : _window(window), _afterFrame(std::move(afterFrame)) {}
    std::optional<App::FrameEvents> NextFrame(World& world) override {
        return _window.NextFrame(world);
    }
    void EndFrame(World& world) override {
        _window.EndFrame(world);
        _afterFrame(world, _frame++);
    }

private:
    App::WindowDriver& _window;
    std::function<void(World&, int)> _afterFrame;
    int _frame = 0;
};

class AppWindow : public ::testing::Test {
protected:
    App::AppOptions Options(std::int64_t frames) const {
        App::AppOptions o;
        o.contentDir = TestSupport::SourceDir() / "content";
        o.dataDir = scratch.path() / "data";
        o.frames = frames;
        return o;
    }
    // Ready to aim for a few frames in a row: the level is on, its cover perhaps still fading
    // out (a press then must reach the game).
    bool ReadyToAim() {
        auto* player = FindObjectOfType<PlayerBehaviour>();
        readyFrames = player && player->InputAvailable() ? readyFrames + 1 : 0;
        return readyFrames >= 10;
    }
    static bool Flying() {
        auto* bullets = BulletController::Instance();
        return bullets && !bullets->ActiveBullets.empty();
    }
    static Text* Label(std::string_view text) {
        for (Text* t : FindObjectsOfType<Text>())
            if (t->text() == text) return t;
        return nullptr;
    }

    TestSupport::TempDir scratch;
    int readyFrames = 0;
};

TEST_F(AppWindow, OnXvfbAMouseDragAndReleaseFiresABulletAndThePictureChanges) {
    TestSupport::XvfbDisplay x;
    ASSERT_TRUE(x.running()) << x.error();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    std::string error;
    auto window = App::WindowDriver::Open(std::nullopt, std::nullopt, error);
    ASSERT_TRUE(window) << error;
    enum { Waiting, Pressed, Moved, Released, Done } step = Waiting;
    bool fired = false;
    int changed = 0, since = 0;
    std::vector<uint8_t> before, after;
    Scripted script(*window, [&](World&, int frame) {
        RenderSystem* r = window->renderer();
        int w = 0, h = 0;
        if (frame == 3000 && step != Done) window->window().PushClose();  // a run that hangs
        switch (step) {
            case Waiting:
                if (ReadyToAim()) {
                    r->ReadPixels(before, w, h);
                    window->window().PushMouseButton({270, 480}, true);  // window points
                    step = Pressed;
                }
                break;
            case Pressed:
                window->window().PushMouseMotion({300, 480});
                step = Moved;
                break;
            case Moved:
                window->window().PushMouseMotion({330, 480});
                window->window().PushMouseButton({330, 480}, false);
                step = Released;
                break;
            case Released:
                fired = fired || Flying();
                if (fired && ++since == 10) {
                    r->ReadPixels(after, w, h);
                    for (size_t i = 0; i + 3 < std::min(before.size(), after.size()); i += 4)
                        changed += before[i] != after[i] || before[i + 1] != after[i + 1];
                    window->window().PushClose();
                    step = Done;
                }
                break;
            case Done:
                break;
        }
    });
    App::AppOptions options = Options(0);
    options.frames.reset();  // on the wall clock until the window closes
    std::ostringstream out;
    EXPECT_EQ(0, App::RunGame(options, script, out)) << out.str();
    EXPECT_EQ(Done, step) << "the window closed the run after the shot";
    EXPECT_TRUE(fired) << "a bullet flew";
    EXPECT_GT(changed, 1000) << "and the picture changed";
}

TEST_F(AppWindow, TheLevelLabelSitsInItsRectangleAndTheGameOverPanelCoversTheLevel) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = App::WindowDriver::Open(3000, std::nullopt, error);
    ASSERT_TRUE(window) << error;
    int labelInside = -1, labelOutside = -1;
    double levelBrightness = -1, panelBrightness = -1;
    int titleInside = -1;
    bool tapped = false;
    int shownFrames = 0;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    // The labels' white, brighter than any sky.
    auto white = [](const uint8_t* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; };
    // Pixels of the rectangle (screen pixels from the bottom-left) that pass the test.
    auto count = [&](Rect r, bool inside, auto test) {
        int n = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                bool in = r.Contains({x + 0.5f, h - 1 - y + 0.5f});
                if (in == inside && test(&pixels[(static_cast<size_t>(y) * w + x) * 4])) ++n;
            }
        }
        return n;
    };
    auto brightness = [&] {
        double sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum / (pixels.size() / 4 * 3 * 255.0);
    };
    int readyAt = -1;
    Scripted script(*window, [&](World&, int frame) {
        if (titleInside >= 0) return;
        RenderSystem* r = window->renderer();
        if (readyAt < 0 && ReadyToAim()) readyAt = frame;
        if (readyAt >= 0 && frame == readyAt + 30) {
            Text* label = Label("LEVEL 1");
            ASSERT_NE(nullptr, label);
            r->ReadPixels(pixels, w, h);
            Rect rect = label->rectTransform().screenRect();
            // The label's band across the top: its letters inside, none beside it.
            Rect band(0, rect.y, static_cast<float>(w), rect.height);
            labelInside = count(rect, true, white);
            labelOutside = count(band, true, white) - labelInside;
            levelBrightness = brightness();
            // A tap fires straight ahead, at the level's one enemy.
            window->window().PushMouseButton({270, 480}, true);
        }
        if (readyAt >= 0 && frame == readyAt + 32) {
            window->window().PushMouseButton({270, 480}, false);
            tapped = true;
        }
        auto* panel = FindObjectOfType<Game::Scripts::Views::Panels::GameOverPanel>();
        Text* title = Label("LEVEL COMPLETE");
        shownFrames = panel && title && title->isActiveAndEnabled() ? shownFrames + 1 : 0;
        // A second for the panel's entry.
        if (tapped && shownFrames == 60) {
            r->ReadPixels(pixels, w, h);
            titleInside = count(title->rectTransform().screenRect(), true, white);
            panelBrightness = brightness();
            App::RequestStop();
        }
    });
    std::ostringstream out;
    App::RunGame(Options(3000), script, out);
    EXPECT_GT(labelInside, 150) << "the letters of LEVEL 1";
    EXPECT_EQ(0, labelOutside) << "nothing white beside the label";
    ASSERT_GE(titleInside, 0) << "the game-over panel showed";
    EXPECT_GT(titleInside, 200) << "LEVEL COMPLETE in its rectangle";
    EXPECT_LT(panelBrightness, levelBrightness * 0.5) << "the panel darkens the level under it";
}

TEST_F(AppWindow, AClickOnClaimAfterAWonLevelBringsTheNextLevel) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = App::WindowDriver::Open(3000, std::nullopt, error);
    ASSERT_TRUE(window) << error;
    enum { Aiming, Fired, Won, Claimed, Done } step = Aiming;
    int shownFrames = 0, pressedAt = -1;
    Scripted script(*window, [&](World&, int frame) {
        auto* panel = FindObjectOfType<Game::Scripts::Views::Panels::GameOverPanel>();
        switch (step) {
            case Aiming:
                // A tap fires straight ahead, at the level's one enemy.
                if (pressedAt < 0 && ReadyToAim()) pressedAt = frame;
                if (pressedAt >= 0 && frame == pressedAt + 30) {
                    window->window().PushMouseButton({270, 480}, true);
                    step = Fired;
                }
                break;
            case Fired:
                if (frame == pressedAt + 32) {
                    window->window().PushMouseButton({270, 480}, false);
                    pressedAt = -1;
                    step = Won;
                }
                break;
            case Won: {
                Text* title = Label("LEVEL COMPLETE");
                shownFrames = panel && title && title->isActiveAndEnabled() ? shownFrames + 1 : 0;
                // The button's centre, from screen pixels (bottom-up) to window points.
                auto claim = [&] {
                    Rect r = panel->ClaimButton()
                                 ->gameObject()
                                 .GetComponent<RectTransform>()
                                 ->screenRect();
                    return Vector2{r.x + r.width / 2, 960 - (r.y + r.height / 2)};
                };
                if (shownFrames == 60) {
                    window->window().PushMouseButton(claim(), true);
                    pressedAt = frame;
                } else if (pressedAt >= 0 && frame == pressedAt + 2) {
                    window->window().PushMouseButton(claim(), false);
                    step = Claimed;
                }
                break;
            }
            case Claimed:
                readyFrames = 0;
                if (Game::DebugOptions::Level() == 2) step = Done;
                break;
            case Done:
                if (ReadyToAim()) App::RequestStop();
                break;
        }
    });
    std::ostringstream out;
    App::RunGame(Options(3000), script, out);
    EXPECT_EQ(Done, step) << "the level number went to 2 after CLAIM";
    EXPECT_GE(readyFrames, 10) << "the next level took aim";
}

}  // namespace
