/*
 * Determines which graphic lies on top at a given screen point, and therefore which one receives a
 * pointer. Tests build small canvases of named images and ask the current `EventSystem` for the
 * topmost hit. The outcome depends on canvas sorting order, sibling and parent order, visibility
 * and the transformed rectangle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;

namespace {

class HitTest : public UiTest::UiFixture {
protected:
    // Turns a miss into the text "nothing", so hits and misses can be compared in the same way
    // without touching a null pointer.
    std::string TopmostAt(Vector2 p) {
        GameObject* hit = EventSystem::current().RaycastTopmost(p);
        return hit ? hit->name() : "nothing";
    }
};

}  // namespace

TEST_F(HitTest, TheCanvasWithTheHigherSortingOrderIsOnTop) {
    struct Case {
        int first, second;
        const char* expected;
    };
    // Equal orders: the canvas enabled later is on top.
    for (const Case& c : {Case{0, 1, "B"}, Case{1, 0, "A"}, Case{5, -5, "A"}, Case{0, 0, "B"}}) {
        auto& a = MakeCanvas("CanvasA", c.first);
        auto& b = MakeCanvas("CanvasB", c.second);
        MakeFullImage("A", a.transform());
        MakeFullImage("B", b.transform());
        EXPECT_EQ(c.expected, TopmostAt({270, 480})) << c.first << " vs " << c.second;
        // Both canvases go at once, before the next case builds its own, so old images cannot take
        // the hit.
        scene().DestroyImmediate(a.gameObject());
        scene().DestroyImmediate(b.gameObject());
    }
}

TEST_F(HitTest, LaterSiblingsAreAboveEarlierOnesAndChildrenAboveParents) {
    auto& canvas = MakeCanvas("Canvas");
    // Back spans 0 to 300 on both axes, Front 100 to 400 and Child 0 to 50. So (150, 150) lies in
    // Back and Front, (60, 60) in Back alone and (10, 10) in Back and Child.
    auto& back = MakeImage("Back", canvas.transform(), 0, 0, 300, 300);
    MakeImage("Front", canvas.transform(), 100, 100, 300, 300);
    MakeImage("Child", back.transform(), 0, 0, 50, 50);
    EXPECT_EQ("Front", TopmostAt({150, 150}));
    EXPECT_EQ("Back", TopmostAt({60, 60}));
    EXPECT_EQ("Child", TopmostAt({10, 10}));
    // Reordering siblings is enough to bring Back above Front where they overlap.
    back.transform().SetAsLastSibling();
    EXPECT_EQ("Back", TopmostAt({150, 150}));
    EXPECT_EQ("nothing", TopmostAt({500, 900}));
}

TEST_F(HitTest, HiddenDisabledAndNonTargetGraphicsAreNotHit) {
    auto& canvas = MakeCanvas("Canvas");
    MakeImage("Below", canvas.transform(), 0, 0, 200, 200);
    struct Case {
        const char* what;
        void (*hide)(Graphic&);
    };
    const Case cases[] = {
        {"inactive object", [](Graphic& g) { g.gameObject().SetActive(false); }},
        {"inactive parent",
         [](Graphic& g) { g.transform().parent()->gameObject().SetActive(false); }},
        {"disabled graphic", [](Graphic& g) { g.SetEnabled(false); }},
        {"not a raycast target", [](Graphic& g) { g.SetRaycastTarget(false); }},
    };
    for (const Case& c : cases) {
        // An extra parent between the canvas and the image, so that the "inactive parent" case can
        // switch it off without hiding Below, which hangs directly from the canvas.
        auto& holder = scene().CreateGameObject("Holder", &canvas.transform());
        // Anchors at opposite corners with no extra size stretch the holder over the whole canvas,
        // so Above lands on the same spot as Below.
        RectTransform::Of(holder).SetAnchorMin({0, 0});
        RectTransform::Of(holder).SetAnchorMax({1, 1});
        RectTransform::Of(holder).SetSizeDelta({0, 0});
        auto& above = MakeImage("Above", holder.transform(), 0, 0, 200, 200);
        // Checked before hiding, to make sure that it is the hiding that lets Below through.
        EXPECT_EQ("Above", TopmostAt({50, 50})) << c.what;
        c.hide(above);
        EXPECT_EQ("Below", TopmostAt({50, 50})) << c.what;
        scene().DestroyImmediate(holder);
    }
}

TEST_F(HitTest, ANestedCanvasCanSortOnItsOwn) {
    auto& low = MakeCanvas("Low", 0);
    auto& high = MakeCanvas("High", 10);
    MakeFullImage("HighImage", high.transform());
    auto& popup = scene().CreateGameObject("Popup", &low.transform());
    auto& nested = popup.AddComponent<Canvas>();
    MakeFullImage("PopupImage", popup.transform());
    EXPECT_FALSE(nested.isRootCanvas());
    // Until it overrides sorting, the nested canvas is ordered with its root, and 0 is below 10.
    // With the override its own order of 15 puts it above High.
    EXPECT_EQ("HighImage", TopmostAt({270, 480}));
    nested.SetOverrideSorting(true);
    nested.SetSortingOrder(15);
    EXPECT_EQ("PopupImage", TopmostAt({270, 480}));
}

TEST_F(HitTest, RotatedAndScaledRectanglesAreHitWhereTheyAreDrawn) {
    auto& canvas = MakeCanvas("Canvas");
    auto& bar = scene().CreateGameObject("Bar", &canvas.transform());
    bar.AddComponent<Image>();
    // Around the centre (270, 480) the bar covers x 170 to 370 and y 470 to 490. A quarter turn
    // makes that x 260 to 280 and y 380 to 580, which swaps the two results.
    RectTransform::Of(bar).SetSizeDelta({200, 20});  // centred on the screen
    EXPECT_EQ("Bar", TopmostAt({360, 480}));
    EXPECT_EQ("nothing", TopmostAt({270, 560}));
    bar.transform().SetLocalEulerAngles({0, 0, 90});
    EXPECT_EQ("nothing", TopmostAt({360, 480}));
    EXPECT_EQ("Bar", TopmostAt({270, 560}));
    // Scaling acts along the bar's own length, which is now vertical. The length drops from 200 to
    // 100, so y runs from 430 to 530: 560 is outside and 520 still inside.
    bar.transform().SetLocalScale({0.5f, 1, 1});
    EXPECT_EQ("nothing", TopmostAt({270, 560}));
    EXPECT_EQ("Bar", TopmostAt({270, 520}));
}

TEST_F(HitTest, GraphicsOutsideCanvasesAreNeitherDrawnNorHit) {
    auto& canvas = MakeCanvas("Canvas");
    MakeImage("Button", canvas.transform(), 0, 0, 100, 100);
    auto& label = scene().CreateGameObject("WorldLabel").AddComponent<Text>();
    label.SetText("3");
    std::vector<Graphic*> drawn = EventSystem::current().GraphicsInDrawOrder();
    // An assertion that stops the test, because the lines below index into the list.
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ("Button", drawn[0]->gameObject().name());
    EXPECT_EQ(nullptr, label.canvas());
    EXPECT_EQ(&canvas, drawn[0]->canvas());
}
