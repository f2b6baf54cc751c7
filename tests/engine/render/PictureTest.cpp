/*
 * Renders small scenes into an offscreen window and checks the pixels read back, together with the
 * renderer's statistics and the window's events. The fixture supplies a camera, a sky and a sun; a
 * test adds its objects, calls view.Frame() to run and draw the world, then samples colours, often
 * at the pixel where the camera projects a world point. Pixels belong to the last frame, so a
 * change to the scene needs another Frame() before it can be checked. Colours are compared with
 * margins, not for equality.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/core/Resources.h"
#include "engine/effects/Light.h"
#include "engine/effects/Material.h"
#include "engine/effects/MeshFilter.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/RenderSettings.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

namespace {

using namespace Engine;
using TestSupport::ColorDistance;

// Writes down where the pointer went down and up.
class PointerLog : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    void OnPointerDown(PointerEventData& e) override { downs.push_back(e.position); }
    void OnPointerUp(PointerEventData& e) override { ups.push_back(e.position); }
    std::vector<Vector2> downs, ups;
};

// A camera at the origin looking along +z, a sky, a sun from behind the camera.
class Picture : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        // ok() is false while the renderer pointer is null, and renderer() dereferences that
        // pointer. A fatal failure in SetUp keeps gtest from running the test body, so no test
        // gets that far without a window.
        ASSERT_TRUE(view.ok());
        GameObject& cam = scene().CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        auto sky = std::make_shared<Material>("Sky");
        // One colour from top to bottom makes the sky the same at every height, so a test can
        // compare any background pixel with kSkyTop.
        sky->SetColor("_TopColor", kSkyTop);
        sky->SetColor("_HorizonColor", kSkyTop);
        sky->SetColor("_BottomColor", kSkyTop);
        RenderSettings::SetSkybox(sky);
        GameObject& sun = scene().CreateGameObject("Sun");
        sun.transform().SetEulerAngles({30, 20, 0});
        sun.AddComponent<Light>();
    }
    // The skybox is a static setting that outlives the scene, so it has to be cleared by hand or
    // the next test would inherit it.
    void TearDown() override { RenderSettings::SetSkybox(nullptr); }

    // Gives each object a material of its own, so a test can recolour or dissolve one object
    // without touching the others.
    GameObject& Mesh(PrimitiveType type, Vector3 at, Color color, Vector3 scale = Vector3::one()) {
        GameObject& o = scene().CreateGameObject(std::string(PrimitiveName(type)));
        o.transform().SetPosition(at);
        o.transform().SetLocalScale(scale);
        o.AddComponent<MeshFilter>().SetMesh(type);
        auto m = std::make_shared<Material>("M");
        m->SetColor(color);
        o.AddComponent<MeshRenderer>().SetSharedMaterial(m);
        return o;
    }
    // An emitter 8 units ahead whose yellow particles, born at once, stay where they are.
    ParticleSystem& Still(int count, float size) {
        GameObject& o = scene().CreateGameObject("Burst");
        o.transform().SetPosition({0, 0, 8});
        auto& p = o.AddComponent<ParticleSystem>();
        p.main.loop = false;
        p.main.startSpeed = 0;
        p.main.startSize = size;
        p.main.startColor = Color(1, 0.9f, 0.1f);
        p.shape.radius = 0.01f;
        // With no steady rate and no looping, the burst at time 0 is the only source, so `count`
        // is the exact number of particles. Zero speed and the tiny radius keep them at the
        // emitter, where At({0, 0, 8}) finds them.
        p.emission.rateOverTime = 0;
        p.emission.bursts = {{0, count}};
        return p;
    }
    Vector2 Project(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Reads whatever was drawn at the pixel the point projects to. Something nearer the camera on
    // the same line of sight hides the point, so the camera's place matters to the caller.
    Color At(Vector3 world) const {
        Vector2 p = Project(world);
        return view.At(p.x, p.y);
    }

    static constexpr Color kSkyTop{0.2f, 0.4f, 0.9f};
    TestSupport::OffscreenRenderer view{world};
    Camera* camera = nullptr;
};

TEST_F(Picture, EachPrimitiveShowsItsColourWhereTheCameraProjectsItAndTheSkyAroundIt) {
    const Color red(0.9f, 0.1f, 0.1f);
    for (PrimitiveType type : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                               PrimitiveType::Cylinder, PrimitiveType::Quad}) {
        GameObject& o = Mesh(type, {0, 0, 6}, red);
        view.Frame();
        // The material's green is 0.1 / 0.9 = 0.11 of its red. The limit of 0.4 leaves room for
        // tinted light but fails on a pale highlight: with red at 0.5, green has to stay under
        // 0.2.
        Color c = At({0, 0, 6});
        EXPECT_GT(c.r, 0.3f) << PrimitiveName(type);
        EXPECT_LT(c.g, c.r * 0.4f) << PrimitiveName(type) << " is lit, not washed out";
        EXPECT_LT(ColorDistance(kSkyTop, view.At(10, 10)), 0.02f) << "the sky behind";
        // The shapes share one position, so the old one must go before the next is drawn or it
        // would be sampled again.
        scene().DestroyImmediate(o);
    }
}

TEST_F(Picture, FacesTowardsTheLightAreBrighterAndAShadowFallsOnThePlaneBelow) {
    camera->transform().SetPosition({0, 6, -6});
    camera->transform().SetEulerAngles({45, 0, 0});
    const Color grey(0.5f, 0.5f, 0.5f);
    Mesh(PrimitiveType::Plane, {0, 0, 0}, grey);
    GameObject& sun = *scene().Find("Sun");
    sun.transform().SetEulerAngles({90, 0, 0});  // straight down: the shadow is right below
    Mesh(PrimitiveType::Cube, {0, 1.5f, 0}, grey);
    view.Frame();
    Color open = At({3, 0, 0});
    // The cube spans y 1 to 2 and z -0.5 to 0.5, so its shadow from straight above covers z = -0.3
    // on the plane. The line from the camera at (0, 6, -6) to that point is at about z = -1.25
    // when it passes y = 1, in front of the cube, so the plane is visible there.
    Color shaded = At({0, 0, -0.3f});   // under the cube, seen past its front
    Color side = At({0, 1.2f, -0.5f});  // the face towards the camera, side-on to the sun
    EXPECT_GT(open.r, shaded.r + 0.15f) << "the cube's shadow on the plane";
    EXPECT_GT(open.r, side.r + 0.1f) << "a face the light only grazes";
}

TEST_F(Picture, EachQualityLevelDrawsWithItsChoicesAndTheLowestDropsTheShadow) {
    camera->transform().SetPosition({0, 6, -6});
    camera->transform().SetEulerAngles({45, 0, 0});
    const Color grey(0.5f, 0.5f, 0.5f);
    Mesh(PrimitiveType::Plane, {0, 0, 0}, grey);
    scene().Find("Sun")->transform().SetEulerAngles({90, 0, 0});
    Mesh(PrimitiveType::Cube, {0, 1.5f, 0}, grey);

    // No level has been set yet, so this frame shows the renderer's own default. The expectation
    // holds only where the tests run on a software rasterizer.
    view.Frame();
    EXPECT_LT(view.renderer().stats().quality, Screen::HighestQuality)
        << "without a level, Mesa's software rasterizer draws below the highest";
    // Larger than any real sample count, so the first level passes; after that each level is held
    // against the one before it. The levels run downwards, which is why samples may stay equal or
    // fall but not rise.
    int samplesAbove = 1 << 30;
    for (int level : {10, 7, 4, 1}) {
        Screen::SetQualityLevel(level);
        view.Frame();
        const RenderStats& stats = view.renderer().stats();
        EXPECT_EQ(stats.quality, level);
        EXPECT_LE(stats.samples, samplesAbove) << level;
        samplesAbove = stats.samples;
        // Open plane minus shaded plane, at the same two points as in the shadow test: clearly
        // positive with a shadow, about zero without one.
        float shadow = At({3, 0, 0}).r - At({0, 0, -0.3f}).r;
        if (level > 1) {
            EXPECT_GT(shadow, 0.15f) << "the cube's shadow at level " << level;
        } else {
            EXPECT_EQ(stats.shadowMapSize, 0);
            EXPECT_LT(std::abs(shadow), 0.02f) << "no shadow at the lowest level";
        }
    }
    // The variable still holds the count from the loop's last pass, level 1.
    EXPECT_EQ(samplesAbove, 0) << "the lowest level draws without multisampling";
}

TEST_F(Picture, ATransparentMeshTintsWhatIsBehindItAndADissolvedOneIsGone) {
    GameObject& back = Mesh(PrimitiveType::Cube, {0, 0, 8}, Color(0.1f, 0.9f, 0.1f), {3, 3, 1});
    view.Frame();
    // The point lies on the view axis, so its pixel shows the centre of the cube further back.
    // This is the reference for the dissolved quad later on.
    Color behind = At({0, 0, 5});
    GameObject& glass = Mesh(PrimitiveType::Quad, {0, 0, 5}, Color(0.9f, 0.1f, 0.1f, 0.5f));
    view.Frame();
    Color mixed = At({0, 0, 5});
    EXPECT_GT(mixed.r, 0.2f);
    EXPECT_GT(mixed.g, 0.2f) << "the green cube shows through the red glass";

    // Here _Level 1 removes the whole surface, while 0.5 on the cube below leaves part of it.
    glass.GetComponent<MeshRenderer>()->material()->SetFloat("_Level", 1);
    view.Frame();
    EXPECT_LT(ColorDistance(behind, At({0, 0, 5})), 0.01f) << "the dissolved quad draws nothing";
    back.GetComponent<MeshRenderer>()->material()->SetFloat("_Level", 0.5f);
    view.Frame();
    // Requiring green above blue as well keeps the sky out of the count, because its blue of 0.9
    // is far above its green of 0.4.
    int cubePixels = view.Count(0, 0, view.width(), view.height(),
                                [](Color p) { return p.g > p.r + 0.2f && p.g > p.b; });
    int skyPixels = view.Count(0, 0, view.width(), view.height(),
                               [](Color p) { return ColorDistance(p, kSkyTop) < 0.02f; });
    EXPECT_GT(cubePixels, 1000) << "half dissolved: some of it is left";
    EXPECT_GT(skyPixels, 0);
}

TEST_F(Picture, OneMaterialManyObjectsStillTakesOneDrawPerPrimitive) {
    Mesh(PrimitiveType::Cube, {0, 0, 10}, Color::white(), {0.3f, 0.3f, 0.3f});
    view.Frame();
    // The baseline takes in everything else the frame draws, so the later comparison is between
    // whole frames and any extra call shows.
    int one = view.renderer().stats().drawCalls;
    // A grid of ten columns and six rows: i = 37 gives x = 7 - 5 = 2, y = 3 - 3 = 0 and a red of
    // 0.62. Mesh() creates a separate material each time, so neither the colours nor the number of
    // materials may split the draw.
    for (int i = 0; i < 60; ++i)
        Mesh(PrimitiveType::Cube,
             {static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 3, 10},
             Color(i / 60.0f, 0.5f, 0.5f), {0.3f, 0.3f, 0.3f});
    view.Frame();
    EXPECT_EQ(61, view.renderer().stats().meshInstances);
    EXPECT_EQ(one, view.renderer().stats().drawCalls) << "instanced, whatever their colours";
}

TEST_F(Picture, ParticlesAreDrawnWhereTheyFlyInTheirColour) {
    Still(5, 1.5f).Play();
    view.Frame();
    ASSERT_EQ(5, view.renderer().stats().particles);
    Color c = At({0, 0, 8});
    EXPECT_GT(c.r, 0.8f);
    // The limit separates the particle's blue of 0.1 from the sky's 0.9.
    EXPECT_LT(c.b, 0.4f) << "a yellow particle over the blue sky";
}

// An emitter with a canvas sorting order of 3 draws over a canvas of order 1 and under one
// of order 5, where the camera sees its particles.
TEST_F(Picture, ParticlesWithACanvasOrderDrawBetweenTheCanvases) {
    auto canvas = [&](int order, Color color, Vector2 size) {
        GameObject& c = scene().CreateGameObject("Canvas");
        c.AddComponent<Canvas>().SetSortingOrder(order);
        GameObject& image = scene().CreateGameObject("Image", &c.transform());
        image.AddComponent<Image>().SetColor(color);
        RectTransform::Of(image).SetSizeDelta(size);
    };
    canvas(1, Color(1, 0, 0), {540, 960});
    // Small enough to leave part of the particle showing: it reaches 50 pixels each way from the
    // centre, while the red canvas fills the whole 540 by 960 screen.
    canvas(5, Color(0, 0, 0), {100, 100});
    ParticleSystem& p = Still(1, 3);
    p.particleShape = ParticleShape::Square;
    p.canvasSortingOrder = 3;
    p.Play();
    view.Frame();
    Vector2 c = Project({0, 0, 8});
    // The centre is at x = 270. At 370 the black square has ended and the particle still covers
    // the red; at 520 the particle has ended too and the red canvas, which reaches 540, is left.
    // Green tells the first two apart, 0.9 for the particle against 0 for the canvas.
    Color over = view.At(c.x + 100, c.y);
    EXPECT_GT(over.g, 0.8f) << "the particle over the lower canvas";
    EXPECT_LT(ColorDistance(Color(0, 0, 0), view.At(c.x, c.y)), 0.05f) << "under the higher one";
    EXPECT_LT(ColorDistance(Color(1, 0, 0), view.At(c.x + 250, c.y)), 0.05f) << "beside it";
    EXPECT_EQ(1, view.renderer().stats().particles);
}

TEST_F(Picture, CanvasesDrawBySortingOrderWithTextInsideItsRectangle) {
    auto canvas = [&](const char* name, int order, Color color) -> GameObject& {
        GameObject& c = scene().CreateGameObject(name);
        c.AddComponent<Canvas>().SetSortingOrder(order);
        GameObject& image = scene().CreateGameObject("Image", &c.transform());
        image.AddComponent<Image>().SetColor(color);
        RectTransform& rt = RectTransform::Of(image);
        rt.SetSizeDelta({200, 120});
        rt.SetAnchoredPosition({0, 0});
        return c;
    };
    // The higher canvas is created first, so drawing in order of creation would put the red one on
    // top and fail the checks below.
    GameObject& top = canvas("Top", 5, Color(0.1f, 0.1f, 0.1f));
    canvas("Below", 1, Color(1, 0, 0));
    GameObject& label = scene().CreateGameObject("Label", &top.transform());
    Text& text = label.AddComponent<Text>();
    text.SetText("LEVEL <color=#FF2020>12</color>");
    text.SetFontSize(40);
    text.SetAlignment(TextAnchor::MiddleCenter);
    RectTransform::Of(label).SetSizeDelta({200, 120});
    view.Frame();
    // The rectangle at the centre: 170..370 by 420..540.
    auto white = [](Color c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
    // Loose enough for the tag's colour, whose green is 0x20 / 255 = 0.13. It would accept the
    // lower canvas's pure red too, so the zero count further down, with green under 0.05, is what
    // proves these pixels are digits.
    auto red = [](Color c) { return c.r > 0.8f && c.g < 0.3f; };
    EXPECT_GT(view.Count(170, 420, 370, 540, white), 150) << "the white letters";
    EXPECT_GT(view.Count(170, 420, 370, 540, red), 50) << "the coloured tag's digits";
    EXPECT_EQ(0, view.Count(170, 420, 370, 540, [](Color c) {
        return c.r > 0.9f && c.g < 0.05f && c.b < 0.05f;
    })) << "the lower canvas is hidden under the higher one";
    // Five pixels inside the rectangle's lower-left corner, clear of the centred text, so the
    // plain background shows.
    EXPECT_LT(ColorDistance(Color(0.1f, 0.1f, 0.1f), view.At(175, 425)), 0.02f);
    EXPECT_EQ(0, view.Count(0, 0, 540, 400, white)) << "nothing drawn outside the rectangle";
}

// A sliced sprite keeps its corners' radius on a wide rectangle: the rounded sprite of the
// content (its corners of 24 pixels) over 400 by 100 units at the centre, 70..470 by 430..530.
TEST_F(Picture, ASlicedSpriteKeepsItsCornersAtAnySize) {
    Resources::SetContentDir(TestSupport::SourceDir() / "content");
    GameObject& c = scene().CreateGameObject("Canvas");
    c.AddComponent<Canvas>();
    GameObject& o = scene().CreateGameObject("Plate", &c.transform());
    Image& image = o.AddComponent<Image>();
    image.SetColor(Color(1, 0, 0));
    image.SetSprite("sprites/Rounded.png");
    image.SetSliceBorder(24);
    RectTransform::Of(o).SetSizeDelta({400, 100});
    view.Frame();
    // Takes offsets from the plate's lower-left corner, which sits at 270 - 200 = 70 and 480 - 50
    // = 430.
    auto red = [&](float dx, float dy) {
        Color p = view.At(70 + dx, 430 + dy);
        return p.r > 0.9f && p.b < 0.1f;
    };
    // The corner's arc has its centre at (24, 24) and a radius of 24. The point (3, 3) is 21 *
    // 1.41 = 29.7 away from it, outside; (10, 10) is 14 * 1.41 = 19.8 away, inside.
    EXPECT_FALSE(red(3, 3)) << "the corner's tip is cut off";
    EXPECT_FALSE(red(397, 97)) << "at every corner";
    EXPECT_TRUE(red(10, 10)) << "inside the 24-unit arc";
    // At 30 the point is past the 24-unit border. Had the corner been stretched with the plate's
    // width, the arc would still be cutting here.
    EXPECT_TRUE(red(30, 3)) << "the straight edge starts after the border";
    EXPECT_TRUE(red(3, 30)) << "up the side too, not stretched with the rectangle";
    EXPECT_TRUE(red(200, 50));
}

TEST_F(Picture, ALabelInTheWorldFacesTheCameraAndAScreenshotIsAPng) {
    GameObject& label = scene().CreateGameObject("Label");
    label.transform().SetPosition({0, 0, 6});
    label.transform().SetEulerAngles({0, 90, 0});  // turned side-on: it still faces the camera
    // No canvas above it in the hierarchy, so the text is drawn at its place in the world. Lying
    // flat at 90 degrees it would be seen edge-on and leave almost no bright pixels.
    Text& text = label.AddComponent<Text>();
    text.SetText("+8");
    text.SetFontSize(60);
    text.SetAlignment(TextAnchor::MiddleCenter);
    view.Frame();
    Vector2 c = Project({0, 0, 6});
    int bright = view.Count(static_cast<int>(c.x) - 60, static_cast<int>(c.y) - 60,
                            static_cast<int>(c.x) + 60, static_cast<int>(c.y) + 60,
                            [](Color p) { return p.r > 0.85f && p.g > 0.85f && p.b > 0.85f; });
    EXPECT_GT(bright, 100);

    TestSupport::TempDir dir;
    std::string path = (dir.path() / "shot.png").string();
    std::string error;
    ASSERT_TRUE(view.renderer().SaveScreenshot(path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    // Zeroed, so a missing or short file fails the comparison instead of reading unset bytes. The
    // array has no terminator, hence the explicit length of 8 when the strings are built.
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), std::string(signature, 8));
}

TEST_F(Picture, TheGameResolutionScalesTheRenderTargetNotTheWindowAndThePointerFollowsIt) {
    // A lower quality setting: half the pixels each way, the window unchanged.
    Screen::SetResolution(270, 480, true);
    view.Frame();
    EXPECT_EQ(270, view.renderer().stats().width);
    EXPECT_EQ(480, view.renderer().stats().height);
    EXPECT_EQ(540, view.window().drawableWidth());
    EXPECT_EQ(960, view.window().drawableHeight());
    // `window` counts from the top-left in window points, `screen` from the bottom-left in game
    // pixels. For 270x270 the scale is 540 / 270 = 2 and the bars are (960 - 540) / 2 = 210 high.
    // Window y 480 is 270 below the picture's top, so 270 above its bottom, and half of that is
    // 135.
    struct Case {
        int width, height;
        Vector2 window, screen;
    };
    // A square resolution shows letterboxed: a 540x540 picture 210 points below the top.
    const Case cases[] = {
        {270, 480, {270, 480}, {135, 240}}, {270, 480, {0, 960}, {0, 0}},
        {270, 270, {270, 480}, {135, 135}}, {270, 270, {0, 750}, {0, 0}},
        {270, 270, {540, 210}, {270, 270}},
    };
    for (const Case& c : cases) {
        Screen::SetResolution(c.width, c.height, true);
        // No frame is run after the change, so the mapping has to follow the new resolution at
        // once.
        Vector2 s = view.window().ToScreen(c.window);
        EXPECT_NEAR(c.screen.x, s.x, 0.5f) << c.width << "x" << c.height;
        EXPECT_NEAR(c.screen.y, s.y, 0.5f) << c.width << "x" << c.height;
    }
}

TEST_F(Picture, TheFirstFingerIsThePointerAndTheBackKeyIsEscape) {
    GameObject& c = scene().CreateGameObject("Canvas");
    c.AddComponent<Canvas>();
    GameObject& catcher = scene().CreateGameObject("Catcher", &c.transform());
    catcher.AddComponent<Image>();
    RectTransform& rt = RectTransform::Of(catcher);
    // Anchored to all four corners with no extra size, the catcher covers the whole canvas, so a
    // press anywhere lands on it.
    rt.SetAnchorMin({0, 0});
    rt.SetAnchorMax({1, 1});
    rt.SetSizeDelta({0, 0});
    PointerLog& log = catcher.AddComponent<PointerLog>();
    // With multi-touch off, finger 7 stays the pointer until it lifts. Finger 8 goes down and up
    // in between, and would raise the counts below to two if it got through.
    Input::SetMultiTouchEnabled(false);
    using Phase = Window::FingerPhase;
    view.window().PushFinger({100, 200}, 7, Phase::Down);
    view.window().PushFinger({400, 400}, 8, Phase::Down);  // a second finger: ignored
    view.window().PushFinger({400, 400}, 8, Phase::Up);
    view.window().PushFinger({120, 220}, 7, Phase::Up);
    view.window().PushBackKey(true);
    // The pushed events are taken in here and the frame then hands them to the handlers. The press
    // and release of finger 7 arrive together, and neither may swallow the other.
    view.window().PumpEvents();
    view.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    // Fatal checks, because the lines after them index the first element.
    ASSERT_EQ(1u, log.downs.size());
    ASSERT_EQ(1u, log.ups.size());
    EXPECT_NEAR(100, log.downs[0].x, 0.5f);
    // Fingers are given from the top of the window and logged from the bottom: 960 - 200 = 760.
    EXPECT_NEAR(760, log.downs[0].y, 0.5f);
    EXPECT_NEAR(120, log.ups[0].x, 0.5f);
    EXPECT_NEAR(740, log.ups[0].y, 0.5f);
    view.window().PushBackKey(false);
    view.window().PumpEvents();
    view.Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(Picture, FocusAndMinimisingAreReportedAsFocusAndPauseAndClosingAsQuit) {
    using Change = Window::WindowChange;
    Window& w = view.window();
    w.PumpEvents();  // what the window reported when it opened
    w.PushWindowChange(Change::FocusLost);
    w.PushWindowChange(Change::Minimised);
    // Both changes are gathered in one result. Each field is optional: an empty one means nothing
    // changed, while false is a real change, to unfocused or to resumed.
    WindowEvents e = w.PumpEvents();
    EXPECT_EQ(std::optional<bool>(false), e.focused);
    EXPECT_EQ(std::optional<bool>(true), e.paused);
    EXPECT_FALSE(e.quit);
    w.PushWindowChange(Change::Minimised);  // already paused: nothing new
    e = w.PumpEvents();
    EXPECT_FALSE(e.paused.has_value());
    w.PushWindowChange(Change::Restored);
    w.PushWindowChange(Change::FocusGained);
    e = w.PumpEvents();
    EXPECT_EQ(std::optional<bool>(true), e.focused);
    EXPECT_EQ(std::optional<bool>(false), e.paused);
    w.PushClose();
    // Quit is reported by the pump that meets the close event, and closed() is true once that has
    // happened.
    EXPECT_TRUE(w.PumpEvents().quit);
    EXPECT_TRUE(w.closed());
}

}  // namespace
