/*
 * Checks how anchors, pivot, size and offset become rectangles in screen pixels, with the origin
 * at the bottom left and y pointing up. The tests build rectangles under a root canvas that fills
 * the headless 540x960 screen, change one thing, and compare the resulting screen rectangle or
 * anchored position. Edits to a rectangle or its parent are read back at once, while a resolution
 * change is followed by a world step before the layout is read.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

class RectLayout : public UiTest::UiFixture {
protected:
    void SetUp() override { canvas = &MakeCanvas("Canvas"); }

    // Sets all five layout values, so no test depends on the defaults of a new rectangle. The
    // parent is a plain Transform, which lets the canvas and other rectangles serve as parents
    // alike.
    RectTransform& MakeRect(const std::string& name, Transform& parent, Vector2 anchorMin,
                            Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta,
                            Vector2 anchoredPosition) {
        auto& rt = RectTransform::Of(scene().CreateGameObject(name, &parent));
        rt.SetAnchorMin(anchorMin);
        rt.SetAnchorMax(anchorMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(sizeDelta);
        rt.SetAnchoredPosition(anchoredPosition);
        return rt;
    }

    Canvas* canvas = nullptr;
};

// Allows for float rounding in the layout. The label names the failing case when the call sits in
// a loop over a table.
void ExpectRect(Rect expected, Rect actual, const std::string& what = "") {
    EXPECT_NEAR(expected.x, actual.x, 1e-3) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-3) << what;
    EXPECT_NEAR(expected.width, actual.width, 1e-3) << what;
    EXPECT_NEAR(expected.height, actual.height, 1e-3) << what;
}

}  // namespace

TEST_F(RectLayout, TheRootCanvasIsTheScreen) {
    ExpectRect({0, 0, 540, 960}, RectTransform::Of(canvas->gameObject()).screenRect());
    // The canvas's transform sits at the centre of the screen, (540 / 2, 960 / 2), not at its
    // corner. Local positions of its children count from there.
    EXPECT_EQ(Vector3(270, 480, 0), canvas->transform().position());
}

// The size is the anchor span times the parent's size, plus sizeDelta. The pivot lands at the
// matching point between the anchors, plus the anchored position, and the rectangle is laid around
// it.
TEST_F(RectLayout, AnchorsPivotSizeAndPositionGiveTheScreenRectangle) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
        Rect expected;
    };
    // Top-right corner: 540 - 10 - 50 = 480 and 960 - 20 - 60 = 880. With margins: the size is 540
    // - 20 by 960 - 40, centred on (270,480), so it starts at (10,20). Pivot top-left: the pivot
    // goes from (0,960) to (5,955), which puts the bottom edge at 955 - 960 = -5, so a rectangle
    // may reach outside the screen.
    const Case cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 100},
         {0, 0},
         {220, 430, 100, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {50, 60}, {10, 20}, {10, 20, 50, 60}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {50, 60}, {-10, -20}, {480, 880, 50, 60}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -40},
         {0, 0},
         {10, 20, 520, 920}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 30}, {0, 30, 540, 100}},
        {"stretched, pivot top-left, moved",
         {0, 0},
         {1, 1},
         {0, 1},
         {0, 0},
         {5, -5},
         {5, -5, 540, 960}},
    };
    for (const Case& c : cases) {
        auto& rt = MakeRect(c.what, canvas->transform(), c.anchorMin, c.anchorMax, c.pivot,
                            c.sizeDelta, c.anchoredPosition);
        ExpectRect(c.expected, rt.screenRect(), c.what);
        EXPECT_EQ(c.anchoredPosition, rt.anchoredPosition()) << c.what;
    }
}

// The panel's middle is (200,350). The centre child is moved 10 to the right and reaches 10 each
// way, which gives (200,340). The filling child is 200 - 10 by 300 - 10 around that same middle,
// which gives (105,205).
TEST_F(RectLayout, ChildrenLayOutInTheirParentsRectangle) {
    auto& panel =
        MakeRect("Panel", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {200, 300}, {100, 200});
    auto& centre = MakeRect("Centre", panel.transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                            {20, 20}, {10, 0});
    auto& fill =
        MakeRect("Fill", panel.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-10, -10}, {0, 0});
    ExpectRect({200, 340, 20, 20}, centre.screenRect());
    ExpectRect({105, 205, 190, 290}, fill.screenRect());
    // Corners run clockwise from the bottom left: bottom left, top left, top right, bottom right.
    auto corners = centre.GetWorldCorners();
    EXPECT_EQ(Vector3(200, 340, 0), corners[0]);
    EXPECT_EQ(Vector3(200, 360, 0), corners[1]);
    EXPECT_EQ(Vector3(220, 360, 0), corners[2]);
    EXPECT_EQ(Vector3(220, 340, 0), corners[3]);
}

TEST_F(RectLayout, ResizingKeepsTheAnchoredLayoutInside) {
    auto& panel =
        MakeRect("Panel", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {200, 300}, {0, 0});
    auto& corner =
        MakeRect("Corner", panel.transform(), {1, 1}, {1, 1}, {1, 1}, {20, 20}, {-5, -5});
    // The child hangs from the panel's top-right corner, so it follows without being touched: 400
    // - 5 - 20 = 375 and 500 - 5 - 20 = 475.
    panel.SetSizeDelta({400, 500});
    EXPECT_EQ(Vector2(-5, -5), corner.anchoredPosition());
    ExpectRect({375, 475, 20, 20}, corner.screenRect());
}

TEST_F(RectLayout, AScreenChangeLaysTheCanvasOutAgain) {
    auto& badge =
        MakeRect("Badge", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {50, 60}, {-10, -20});
    // Without a scaler the badge keeps its 50 by 60 pixels and its margins while the corner moves:
    // 1080 - 10 - 50 = 1020 and 1920 - 20 - 60 = 1840.
    Screen::SetResolution(1080, 1920, true);
    world.Step(1 / 60.f);
    ExpectRect({0, 0, 1080, 1920}, RectTransform::Of(canvas->gameObject()).screenRect());
    ExpectRect({1020, 1840, 50, 60}, badge.screenRect());
}

// With a match of 0 the scale is the width ratio, with 1 the height ratio. At 270 wide it is 0.5,
// so the badge is 25 wide and starts at 270 - 5 - 25 = 240. At 1080x960 matched on height it is
// 960 / 960 = 1, where the width would have given 2.
TEST_F(RectLayout, ACanvasScalerKeepsTheLayoutWhenTheResolutionScales) {
    auto& scaler = canvas->gameObject().AddComponent<CanvasScaler>();
    scaler.referenceResolution = {540, 960};
    auto& badge =
        MakeRect("Badge", canvas->transform(), {1, 1}, {1, 1}, {1, 1}, {50, 60}, {-10, -20});
    auto& nested = scene().CreateGameObject("Nested", &badge.transform()).AddComponent<Canvas>();
    struct Case {
        int width, height;
        float match;
        Rect expected;
    };
    // The layout scales with the resolution; a wider screen matched on height keeps the
    // badge's size and its distance from the top-right corner.
    for (const Case& c :
         {Case{270, 480, 0, {240, 440, 25, 30}}, Case{1080, 1920, 0, {960, 1760, 100, 120}},
          Case{1080, 960, 1, {1020, 880, 50, 60}}}) {
        scaler.matchWidthOrHeight = c.match;
        Screen::SetResolution(c.width, c.height, true);
        world.Step(1 / 60.f);
        ExpectRect({0, 0, static_cast<float>(c.width), static_cast<float>(c.height)},
                   RectTransform::Of(canvas->gameObject()).screenRect());
        ExpectRect(c.expected, badge.screenRect());
        // Pixels per canvas unit, read from a canvas inside it as from the root.
        EXPECT_FLOAT_EQ(c.expected.width / 50, nested.scaleFactor());
        EXPECT_FLOAT_EQ(c.expected.width / 50, canvas->scaleFactor());
        EXPECT_TRUE(badge.ContainsScreenPoint(
            {c.expected.x + c.expected.width / 2, c.expected.y + c.expected.height / 2}));
    }
}

// The link works in both directions: writing the transform's position updates the anchored
// position and the screen rectangle. The pivot is the low corner here, so the position set is also
// where the rectangle starts.
TEST_F(RectLayout, MovingTheTransformMovesTheRectangle) {
    auto& rt = MakeRect("Coin", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0});
    rt.transform().SetLocalPosition({30 - 270, 40 - 480, 0});  // relative to the canvas centre
    EXPECT_EQ(Vector2(30, 40), rt.anchoredPosition());
    rt.transform().SetPosition({100, 100, 0});
    ExpectRect({100, 100, 10, 10}, rt.screenRect());
}

TEST_F(RectLayout, ReparentingKeepsThePlaceOnScreen) {
    auto& a = MakeRect("A", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0});
    auto& b = MakeRect("B", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 300});
    auto& item = MakeRect("Item", a.transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20});
    item.transform().SetParent(&b.transform());
    ExpectRect({20, 20, 10, 10}, item.screenRect());
    // The item stays at (20,20) on screen while its anchor is now B's low corner at (300,300), so
    // the offset is rewritten to 20 - 300 = -280.
    EXPECT_EQ(Vector2(-280, -280), item.anchoredPosition());
}

// The opposite of reparenting: the offset is kept and the rectangle jumps. Its anchor goes from
// the left edge to the right, so x becomes 540 + 5 = 545. Between the two calls the minimum anchor
// lies right of the maximum, and the offset has to survive that too.
TEST_F(RectLayout, ChangingAnchorsKeepsTheAnchoredPosition) {
    auto& rt = MakeRect("Label", canvas->transform(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5});
    rt.SetAnchorMin({1, 0});
    rt.SetAnchorMax({1, 0});
    EXPECT_EQ(Vector2(5, 5), rt.anchoredPosition());
    ExpectRect({545, 5, 10, 10}, rt.screenRect());
}
