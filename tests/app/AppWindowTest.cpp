#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/WindowDriver.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/combat/BulletController.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/MagazineController.h"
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
    // Keeps a reference, so the window driver must outlive this object.
    Scripted(App::WindowDriver& window, std::function<void(World&, int)> afterFrame)
        : _window(window), _afterFrame(std::move(afterFrame)) {}
    std::optional<App::FrameEvents> NextFrame(World& world) override {
        return _window.NextFrame(world);
    }
    void EndFrame(World& world) override {
        // The window finishes its frame first; the script then reads the result, and input it
        // pushes is for a later frame.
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
    // Screen pixels (from the bottom-left) of the last frame read.
    const uint8_t* Pixel(int x, int y) const {
        return &pixels[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
    }
    // Pixels of the rectangle (screen pixels from the bottom-left) that pass the test.
    template <class F>
    int Count(Rect r, F test) const {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(h, int(r.y + r.height)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(w, int(r.x + r.width));
                 ++x)
                n += test(Pixel(x, y)) ? 1 : 0;
        return n;
    }
    static bool White(const uint8_t* p) { return p[0] > 245 && p[1] > 245 && p[2] > 245; }
    static Rect ScreenRect(const Component& c) {
        return RectTransform::Of(c.gameObject()).screenRect();
    }
    static bool Overlap(Rect a, Rect b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }

    TestSupport::TempDir scratch;
    int readyFrames = 0;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
};

TEST_F(AppWindow, OnXvfbAMouseDragAndReleaseFiresABulletAndThePictureChanges) {
    TestSupport::XvfbDisplay x;
    ASSERT_TRUE(x.running()) << x.error();
    // Must come before the window is opened, as SDL picks its video driver when it starts. The 1
    // overwrites a value left by another test in this process.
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
        // This run has no frame limit, so closing the window is what ends it; step then falls
        // short of Done and the check below fails.
        if (frame == 3000 && step != Done) window->window().PushClose();  // a run that hangs
        switch (step) {
            case Waiting:
                if (ReadyToAim()) {
                    // Taken before the press, so that neither aiming nor the shot is in the first
                    // picture.
                    r->ReadPixels(before, w, h);
                    window->window().PushMouseButton({270, 480}, true);  // window points
                    step = Pressed;
                }
                break;
            case Pressed:
                // The drag is spread over frames, press at 270, then 300, then 330 with the
                // release, so the game sees a movement and not one jump.
                window->window().PushMouseMotion({300, 480});
                step = Moved;
                break;
            case Moved:
                window->window().PushMouseMotion({330, 480});
                window->window().PushMouseButton({330, 480}, false);
                step = Released;
                break;
            case Released:
                // Latched, because the bullet may be gone again before the ten frames are over.
                // The second picture is taken on the tenth frame, counting the one in which the
                // bullet was first seen.
                fired = fired || Flying();
                if (fired && ++since == 10) {
                    r->ReadPixels(after, w, h);
                    // Four bytes make a pixel; one counts as changed when its red or green
                    // differs. The smaller size bounds the loop, should the two pictures not
                    // match.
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

// The won level's panel darkens the level, and the confetti falls in front of the panel's
// card from the first frames of its coming in to a second later: pixels over the card's
// plain margins that are not the card's colour.
TEST_F(AppWindow, TheGameOverPanelCoversTheLevelAndTheConfettiFallsInFrontOfIt) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = App::WindowDriver::Open(3000, std::nullopt, error);
    ASSERT_TRUE(window) << error;
    double levelBrightness = -1, panelBrightness = -1;
    int titleInside = -1;
    std::vector<int> confetti;  // at the panel's 10th and 60th frame
    bool tapped = false;
    int shownFrames = 0, readyAt = -1;
    auto brightness = [&] {
        double sum = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        return sum / (pixels.size() / 4 * 3 * 255.0);
    };
    // The card's body colour, #262B4D, and pixels far from it in its side margins (an
    // eighth of its width each side, below its ribbon).
    auto notCard = [](const uint8_t* p) {
        return std::abs(p[0] - 0x26) + std::abs(p[1] - 0x2B) + std::abs(p[2] - 0x4D) > 90;
    };
    auto confettiOverCard = [&](Transform* body) {
        Rect r = RectTransform::Of(body->gameObject()).screenRect();
        float margin = r.width / 8, top = r.height - 70 * r.height / 500;
        return Count(Rect(r.x + 8, r.y + 8, margin, top), notCard) +
               Count(Rect(r.x + r.width - 8 - margin, r.y + 8, margin, top), notCard);
    };
    Scripted script(*window, [&](World&, int frame) {
        if (titleInside >= 0) return;
        RenderSystem* r = window->renderer();
        if (readyAt < 0 && ReadyToAim()) readyAt = frame;
        if (readyAt >= 0 && frame == readyAt + 30) {
            r->ReadPixels(pixels, w, h);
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
        if (!tapped || (shownFrames != 10 && shownFrames != 60)) return;
        r->ReadPixels(pixels, w, h);
        confetti.push_back(confettiOverCard(panel->transform().Find("Card/Body")));
        if (shownFrames == 60) {
            titleInside = Count(title->rectTransform().screenRect(), White);
            panelBrightness = brightness();
            App::RequestStop();
        }
    });
    std::ostringstream out;
    App::RunGame(Options(3000), script, out);
    ASSERT_GE(titleInside, 0) << "the game-over panel showed";
    EXPECT_GT(titleInside, 200) << "LEVEL COMPLETE in its rectangle";
    EXPECT_LT(panelBrightness, levelBrightness * 0.6) << "the panel darkens the level under it";
    ASSERT_EQ(2u, confetti.size());
    EXPECT_GT(confetti[0], 40) << "confetti over the card as it comes in";
    EXPECT_GT(confetti[1], 40) << "and a second later";
}

// The level's name has a row of its own: at three digits and in a tall window its letters
// are inside its rectangle, which keeps clear of the bullet icons, and no white reaches them.
TEST_F(AppWindow, TheLevelLabelKeepsClearOfTheBulletIconsAtEveryLengthAndShape) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    struct Case {
        int level, width, height;
    };
    for (Case c : {Case{1, 540, 960}, Case{100, 540, 960}, Case{100, 540, 1400}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        std::string error;
        auto window = App::WindowDriver::Open(3000, std::nullopt, error);
        ASSERT_TRUE(window) << error;
        std::string text = "LEVEL " + std::to_string(c.level);
        int inside = -1, onIcons = -1, overlaps = -1, icons = 0;
        int readyAt = -1;
        readyFrames = 0;
        Scripted script(*window, [&](World&, int frame) {
            if (readyAt < 0 && ReadyToAim()) {
                readyAt = frame;
                Screen::SetResolution(c.width, c.height, false);
            }
            if (readyAt < 0 || frame != readyAt + 20) return;
            window->renderer()->ReadPixels(pixels, w, h);
            Text* label = Label(text);
            ASSERT_NE(nullptr, label);
            ASSERT_EQ(c.height, h);
            Rect rect = label->rectTransform().screenRect();
            inside = Count(rect, White);
            onIcons = overlaps = 0;
            auto* magazine = Game::Scripts::Controllers::MagazineController::Instance();
            ASSERT_NE(nullptr, magazine);
            for (Image* icon : magazine->gameObject().GetComponentsInChildren<Image>()) {
                ++icons;
                onIcons += Count(ScreenRect(*icon), White);
                overlaps += Overlap(rect, ScreenRect(*icon));
            }
            window->window().PushClose();  // each case in a window of its own
        });
        App::AppOptions options = Options(3000);
        options.level = c.level;
        std::ostringstream out;
        App::RunGame(options, script, out);
        EXPECT_GT(inside, 150) << "the letters of " << text;
        EXPECT_GE(icons, 6) << "three slots and their bullets";
        EXPECT_EQ(0, overlaps) << "the rectangles apart";
        EXPECT_EQ(0, onIcons) << "no letter over a bullet";
    }
}

// A lost level's panel leaves the enemies' health labels under it: the title's pixels are
// the same with the labels shown and hidden, where the labels stand behind the title.
TEST_F(AppWindow, HealthLabelsStayUnderTheGameOverPanelsTitle) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window = App::WindowDriver::Open(4000, std::nullopt, error);
    ASSERT_TRUE(window) << error;
    int shots = 0, shotAt = -1, shownFrames = 0, labelsBehind = 0, differing = -1;
    std::vector<uint8_t> withLabels;
    std::vector<GameObject*> labels;
    Rect title;
    Scripted script(*window, [&](World&, int frame) {
        if (differing >= 0) return;
        auto* panel = FindObjectOfType<Game::Scripts::Views::Panels::GameOverPanel>();
        Text* failed = Label("LEVEL FAILED");
        shownFrames = panel && failed && failed->isActiveAndEnabled() ? shownFrames + 1 : 0;
        if (shownFrames == 60) {
            // The title's ribbon without its rounded ends, where the level shows through.
            Rect r = failed->rectTransform().screenRect();
            title = Rect(r.x + 30, r.y, r.width - 60, r.height);
            for (auto* enemy : FindObjectsOfType<Game::Scripts::Behaviours::EnemyBehaviour>()) {
                Transform* t = enemy->transform().Find("Health/Text");
                if (!t || !t->gameObject().activeInHierarchy()) continue;
                Vector3 p = Camera::main()->WorldToScreenPoint(t->position());
                labelsBehind += title.Contains({p.x, p.y});
                labels.push_back(&t->gameObject());
            }
            window->renderer()->ReadPixels(withLabels, w, h);
            for (GameObject* label : labels)
                label->SetActive(false);
        } else if (shownFrames == 61) {
            window->renderer()->ReadPixels(pixels, w, h);
            differing = 0;
            for (int y = static_cast<int>(title.y); y < title.y + title.height; ++y) {
                for (int x = static_cast<int>(title.x); x < title.x + title.width; ++x) {
                    size_t i = (static_cast<size_t>(h - 1 - y) * w + x) * 4;
                    differing += std::memcmp(&pixels[i], &withLabels[i], 3) != 0;
                }
            }
            window->window().PushClose();
            return;
        }
        // Three shots far to the left, into the arena's wall.
        if (shots < 3 && shotAt < 0 && ReadyToAim() && !Flying()) {
            window->window().PushMouseButton({400, 480}, true);
            shotAt = frame;
        } else if (shotAt >= 0 && frame == shotAt + 1) {
            window->window().PushMouseMotion({250, 480});
        } else if (shotAt >= 0 && frame == shotAt + 2) {
            window->window().PushMouseMotion({100, 480});
            window->window().PushMouseButton({100, 480}, false);
        } else if (shotAt >= 0 && frame > shotAt + 2 && Flying()) {
            ++shots;
            shotAt = -1;
            readyFrames = 0;
        }
    });
    App::AppOptions options = Options(4000);
    options.level = 7;  // three enemies ahead, none to the left
    std::ostringstream out;
    App::RunGame(options, script, out);
    ASSERT_GE(differing, 0) << "the lost level's panel showed";
    EXPECT_GE(labelsBehind, 1) << "a label stands behind the title";
    EXPECT_EQ(0, differing) << "no label pixel over the title";
}

}  // namespace
