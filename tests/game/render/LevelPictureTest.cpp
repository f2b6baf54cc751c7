/*
 * Draws shipped levels offscreen and judges the pictures by their pixels. A test starts a level,
 * lets it settle, queues input and draws frames, which also move the world on. Points of the world
 * are projected through the main camera to find the pixels to look at. Colours are tested by loose
 * relations between the channels or by counts of matching pixels, since light, shade and smoothing
 * change the exact values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RenderSettings.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "foundation/stats/PlayerStats.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/model/PlayerData.h"
#include "game/model/Shop.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/game/support/GameTest.h"

namespace {

using namespace Engine;
using Game::Scripts::Controllers::BulletController;
using TestSupport::ColorDistance;

// Facts of the pictures of shipped levels, drawn offscreen.
class LevelPicture : public GameTestSupport::GameTest {
protected:
    // The renderer is built on the world after the base has set it up, and TearDown drops it
    // before the base takes the world down.
    void SetUp() override {
        GameTest::SetUp();
        view = std::make_unique<TestSupport::OffscreenRenderer>(world);
        ASSERT_TRUE(view->ok());
    }
    void TearDown() override {
        view.reset();
        GameTest::TearDown();
    }
    // Thirty frames, half a second at 60 a second, so that the start of the level is over before
    // pixels are read.
    void Settle() {
        for (int i = 0; i < 30; ++i)
            view->Frame();
    }
    // The depth is dropped, so the result does not say whether the point is hidden behind
    // something or lies behind the camera.
    Vector2 Project(Vector3 world) const {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Color At(Vector3 world) const {
        Vector2 p = Project(world);
        return view->At(p.x, p.y);
    }
    // An object by its path in the level, or from a root of the scene.
    GameObject* Find(const char* path) {
        // The level is searched first, so its object wins if the scene has the same path. Before a
        // level is started just the scene is searched, and the result may be null.
        Transform* t = level ? level->transform().Find(path) : nullptr;
        return t ? &t->gameObject() : scene().Find(path);
    }
    Vector3 WorldOf(const char* path) {
        GameObject* o = Find(path);
        // An ASSERT cannot be used in a function that returns a value, so a missing object is
        // reported here and the test goes on with the origin.
        EXPECT_NE(nullptr, o) << path;
        return o ? o->transform().position() : Vector3::zero();
    }
    // Draws frames until a bullet is in flight, for at most half a second; false if none flies.
    bool DrawUntilABulletFlies() {
        for (int i = 0; i < 30; ++i) {
            view->Frame();
            BulletController* bullets = BulletController::Instance();
            if (bullets && !bullets->ActiveBullets.empty()) return true;
        }
        return false;
    }
    // The material's colour of the object at the path.
    Color ColorOf(const char* path) {
        GameObject* o = Find(path);
        auto* r = o ? o->GetComponent<MeshRenderer>() : nullptr;
        // A missing object, renderer or material gives the clear colour instead of a crash.
        return r && r->sharedMaterial() ? r->sharedMaterial()->color() : Color::clear();
    }

    std::unique_ptr<TestSupport::OffscreenRenderer> view;
};

// How far a colour is from the segment between two colours.
float DistanceToGradient(Color c, Color a, Color b) {
    // Tries 21 points, 0.05 apart, and keeps the nearest. Starting from 1 also caps the result
    // there.
    float best = 1;
    for (int i = 0; i <= 20; ++i)
        best = std::min(best, ColorDistance(c, Color::Lerp(a, b, i / 20.0f)));
    return best;
}

TEST_F(LevelPicture, TheSkyIsAtTheTopAndThePlayerAndAnEnemyShowTheirColours) {
    ASSERT_TRUE(StartLevel("Straight"));
    Settle();
    auto sky = RenderSettings::skybox();
    ASSERT_TRUE(sky);
    Color top = sky->GetColor("_TopColor"), horizon = sky->GetColor("_HorizonColor");
    // Near the left edge, the middle and the right edge of the 540 pixel wide picture, 5 pixels
    // below its top at 960. Any mix of the two sky colours passes, as the mix depends on where the
    // camera looks.
    for (float x : {20.0f, 270.0f, 520.0f}) {
        EXPECT_LT(DistanceToGradient(view->At(x, 955), horizon, top), 0.06f) << "x " << x;
    }
    // The shirts are lit and shaded, but blue stays blue and red stays red (around the
    // torso's centre: the hint's caption may cross the player).
    auto around = [&](Vector3 world, auto test) {
        Vector2 p = Project(world);
        int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        // A square reaching 6 pixels to each side; the 40 matches asked for below are about a
        // quarter of it.
        return view->Count(x - 6, y - 6, x + 6, y + 6, test);
    };
    EXPECT_GT(around(WorldOf("Player/Figure/Rig/Torso"),
                     [](Color c) { return c.b > c.r + 0.25f && c.b > c.g + 0.1f; }),
              40);
    EXPECT_GT(around(WorldOf("Enemies/Enemy1/Chest/Rig/Torso"),
                     [](Color c) { return c.r > c.g + 0.3f && c.r > c.b + 0.3f; }),
              40);
}

TEST_F(LevelPicture, ADragShowsTheAimDashesAndAReleaseFiresABulletWithATrail) {
    ASSERT_TRUE(StartLevel("Straight"));
    Settle();
    int shownDashes = 0;
    Vector2 c = Centre();
    // The press and the two moves are queued in frames of their own, so the drag is seen to grow;
    // the last frame without input lets the indicator catch up.
    Input::QueuePointerDown(c);
    view->Frame();
    Input::QueuePointerMove({c.x + 30, c.y});
    view->Frame();
    Input::QueuePointerMove({c.x + 60, c.y});
    view->Frame();
    view->Frame();
    // Used just in the failure message; the loop compares each dash with its own material.
    Color dash = ColorOf("Player/AimTarget/Indicator/FirstLine/Dash0");
    GameObject* line = Find("Player/AimTarget/Indicator/FirstLine");
    ASSERT_NE(nullptr, line);
    for (Transform* d : line->transform().children()) {
        // Dashes that are switched off, or lie outside the 540x960 picture, cannot be seen and are
        // left out.
        if (!d->gameObject().activeInHierarchy()) continue;
        Vector2 p = Project(d->position());
        if (p.x < 0 || p.x >= 540 || p.y < 0 || p.y >= 960) continue;
        auto* r = d->gameObject().GetComponent<MeshRenderer>();
        Color own = r->sharedMaterial()->color();
        // Counts the dashes whose own colour is really at their place in the picture; one hidden
        // behind something does not count.
        shownDashes += ColorDistance(view->At(p.x, p.y), own) < 0.2f ? 1 : 0;
    }
    EXPECT_GE(shownDashes, 4) << "dashes of colour " << dash.r << "," << dash.g << "," << dash.b;

    Input::QueuePointerUp({c.x + 60, c.y});
    ASSERT_TRUE(DrawUntilABulletFlies());
    for (int i = 0; i < 20; ++i)  // out past the character
        view->Frame();
    // The renderer's figure is for the whole picture, not for this bullet alone.
    EXPECT_GT(view->renderer().stats().particles, 3) << "the bullet's trail";
    // Taking the front needs the bullet to be still in flight after those 20 frames.
    GameObject& bullet = BulletController::Instance()->ActiveBullets.front()->gameObject();
    Color ball = At(bullet.transform().position());
    EXPECT_GT(ball.r, 0.8f);
    EXPECT_GT(ball.g, 0.7f);
    EXPECT_LT(ball.b, 0.5f) << "a yellow ball";
}

TEST_F(LevelPicture, AGateShowsItsValueAboveItAndTheMagazineItsBullets) {
    ASSERT_TRUE(StartLevel("Gate"));
    Settle();
    Vector2 label = Project(WorldOf("PowerUps/Gate1/Label"));
    // Looks at a box of about 80 by 60 pixels around the label's centre, wide enough for the text
    // and its outline.
    int bright = view->Count(static_cast<int>(label.x) - 40, static_cast<int>(label.y) - 30,
                             static_cast<int>(label.x) + 40, static_cast<int>(label.y) + 30,
                             [](Color p) { return p.r > 0.9f && p.g > 0.9f && p.b > 0.9f; });
    EXPECT_GT(bright, 60) << "the white '+2'";
    int dark = view->Count(static_cast<int>(label.x) - 40, static_cast<int>(label.y) - 30,
                           static_cast<int>(label.x) + 40, static_cast<int>(label.y) + 30,
                           [](Color p) { return p.r < 0.2f && p.g < 0.2f && p.b < 0.3f; });
    EXPECT_GT(dark, 30) << "its outline";

    GameObject* slot = Find("MagazineCanvas/Magazine/Slots/Slot0/Icon");
    ASSERT_NE(nullptr, slot);
    // The icon belongs to the UI, so its rectangle is already in screen pixels and needs no
    // projection.
    Rect r = RectTransform::Of(*slot).screenRect();
    auto yellow = [](Color p) { return p.r > 0.8f && p.g > 0.6f && p.b < 0.3f; };
    EXPECT_GT(view->Count(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.xMax()),
                          static_cast<int>(r.yMax()), yellow),
              80)
        << "the bullet sprite";
}

TEST_F(LevelPicture, AShotEnemyTakesItsRingAlongWhenItIsFlungAway) {
    ASSERT_TRUE(StartLevel("Straight"));
    Settle();
    GameObject* enemy = Find("Enemies/Enemy1");
    ASSERT_NE(nullptr, enemy);
    // Searches depth first and returns the first match, the start included. A lambda cannot name
    // itself, so it is handed in as its own first argument.
    auto byName = [](auto& self, Transform& t, std::string_view name) -> Transform* {
        if (t.gameObject().name() == name) return &t;
        for (Transform* c : t.children())
            if (Transform* found = self(self, *c, name)) return found;
        return nullptr;
    };
    Transform* ring = byName(byName, enemy->transform(), "Ring");
    Transform* chest = byName(byName, enemy->transform(), "Chest");
    ASSERT_NE(nullptr, ring);
    ASSERT_NE(nullptr, chest);
    // Copies of the places before the shot, to measure against afterwards.
    Vector3 ringAt = ring->position(), chestAt = chest->position();
    // A press and release without a move: the shot goes where the player aims at the start of the
    // level.
    Input::QueuePointerDown(Centre());
    view->Frame();
    Input::QueuePointerUp(Centre());
    for (int i = 0; i < 180; ++i)
        view->Frame();
    // Fatal, because the ring's distance says nothing if the enemy did not fly.
    ASSERT_GT(Vector3::Distance(chest->position(), chestAt), 1.0f) << "the enemy was flung";
    EXPECT_GT(Vector3::Distance(ring->position(), ringAt), 1.0f)
        << "its ring is not left lying where it stood";
}

}  // namespace

namespace {

using Game::Scripts::Models::Shop;

// Pixels around a point of the world that pass the test.
template <class Test>
int Around(TestSupport::OffscreenRenderer& view, Vector2 p, Test test) {
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    return view.Count(x - 6, y - 6, x + 6, y + 6, test);
}

}  // namespace

// The colour and the trail bought in the shop are what the picture shows: a red shirt, and
// behind the bullet orange-red particles instead of the free trail's yellow; wearing the free
// colour again turns the shirt blue within a frame.
TEST_F(LevelPicture, TheWornColourAndTrailAreDrawnAndAChangeShowsAtOnce) {
    // The store must be open before the coins are set, and the items are bought before the level
    // starts, so the level comes up with them worn.
    Engine::Preferences::OpenShared(dataDir.path());
    Plugins::VelStats::PlayerStats::Initialize(Game::Scripts::Models::PlayerData::Stats());
    Game::Scripts::Models::PlayerData::Instance().SetCurrencyAmount(5000);
    Shop shop = Shop::Shipped();
    const auto* crimson = shop.Catalogue().Find("crimson");
    const auto* ember = shop.Catalogue().Find("ember");
    ASSERT_TRUE(crimson && ember);
    // The results are not checked here: a refused purchase would show below as the free look.
    shop.Buy(*crimson);
    shop.Buy(*ember);
    ASSERT_TRUE(StartLevel("Straight"));
    Settle();
    // The two tests exclude each other, as one wants red well above blue and the other the
    // reverse; so the shirt must have no blue pixel at all.
    auto red = [](Color c) { return c.r > c.b + 0.3f && c.r > c.g + 0.3f; };
    auto blue = [](Color c) { return c.b > c.r + 0.25f && c.b > c.g + 0.1f; };
    EXPECT_GT(Around(*view, Project(WorldOf("Player/Figure/Rig/Torso")), red), 40);
    EXPECT_EQ(0, Around(*view, Project(WorldOf("Player/Figure/Rig/Torso")), blue));

    Vector2 c = Centre();
    Input::QueuePointerDown(c);
    view->Frame();
    Input::QueuePointerMove({c.x + 30, c.y});
    view->Frame();
    Input::QueuePointerUp({c.x + 30, c.y});
    ASSERT_TRUE(DrawUntilABulletFlies());
    for (int i = 0; i < 15; ++i)
        view->Frame();
    GameObject& bullet = BulletController::Instance()->ActiveBullets.front()->gameObject();
    auto* trail = bullet.GetComponentInChildren<ParticleSystem>();
    ASSERT_NE(nullptr, trail);
    // Enough particles for the share of a third below to mean something.
    ASSERT_GT(trail->particleCount(), 3);
    int reddish = 0, yellowish = 0;
    for (const Particle& p : trail->particles()) {
        // Reads the finished picture where each particle is, so what counts is the colour seen,
        // not the one set on the particle.
        Color at = At(p.position);
        // A pixel can count as both: with r 1, g 0.7 and b 0 it is below 0.75 and above 0.6. That
        // is why the two counts are compared with each other.
        reddish += at.r > 0.6f && at.g < at.r - 0.25f;
        yellowish += at.r > 0.6f && at.g > 0.6f && at.b < 0.45f;
    }
    // Integer division: of 10 particles at least 4 must look reddish. The rest may have faded or
    // be covered.
    EXPECT_GT(reddish, trail->particleCount() / 3) << yellowish << " yellow";
    EXPECT_LT(yellowish, reddish);

    ASSERT_TRUE(shop.Equip(*shop.Catalogue().Find("classic")));
    // One frame and no settling: the level already running must pick up the change by itself.
    view->Frame();
    EXPECT_GT(Around(*view, Project(WorldOf("Player/Figure/Rig/Torso")), blue), 40);
}
