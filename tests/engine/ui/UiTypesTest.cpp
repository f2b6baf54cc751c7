/*
 * Checks that UI components can be set up from JSON data. One test parses a panel, instantiates it
 * in the scene and reads the settings back from the live components; the other checks that a bad
 * value is refused with a message saying where it is. The UI types are registered before each
 * test, since the data names components by type.
 */
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "tests/support/EngineTest.h"

using namespace Engine;

namespace {

class UiTypes : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        RegisterUiTypes();
        // Registering again must do no harm; the tests run on the result of both calls.
        RegisterUiTypes();
    }

    // A parse error is recorded as a test failure and gives null, so callers must check the result
    // before using it.
    GameObject* Build(const std::string& json) {
        Template t;
        std::string error;
        if (!Resources::Parse(json, "InGamePanel.json", t, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return scene().Instantiate(t);
    }
};

const char* kPanel = R"({
  "name": "InGamePanel",
  "components": [{"type": "Canvas", "sortingOrder": 3}],
  "children": [
    {"name": "Level", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
       "sizeDelta": [300, 80], "anchoredPosition": [0, -40]},
      {"type": "Text", "text": "<b>LEVEL</b> 1", "fontSize": 48, "alignment": "MiddleCenter",
       "color": "#FFFFFF"}]},
    {"name": "Claim", "components": [
      {"type": "Image", "color": [0, 1, 0, 1], "raycastTarget": true},
      {"type": "Button", "interactable": false, "targetGraphic": "Claim"}]}
  ]
})";

}  // namespace

TEST_F(UiTypes, DataFilesSetUpCanvasesLabelsAndButtons) {
    GameObject* panel = Build(kPanel);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(3, panel->GetComponent<Canvas>()->sortingOrder());
    auto* level = panel->transform().Find("Level")->gameObject().GetComponent<Text>();
    EXPECT_EQ("LEVEL 1", level->plainText());
    EXPECT_EQ(48, level->fontSize());
    EXPECT_EQ(TextAnchor::MiddleCenter, level->alignment());
    Rect r = RectTransform::Of(level->gameObject()).screenRect();
    // The top edge is at 960 - 40 = 920, so the bottom is at 920 - 80 = 840; the left edge is at
    // 270 - 150 = 120.
    EXPECT_EQ(Rect(120, 840, 300, 80), r);
    GameObject& claim = panel->transform().Find("Claim")->gameObject();
    auto* button = claim.GetComponent<Button>();
    EXPECT_FALSE(button->interactable());
    // The data gives only an object name, which must resolve to the Image on that object.
    EXPECT_EQ(claim.GetComponent<Image>(), button->targetGraphic());
    EXPECT_EQ(Color::green(), claim.GetComponent<Image>()->color());
}

TEST_F(UiTypes, AWrongSettingIsRefusedWithItsPlace) {
    Template t;
    std::string error;
    // Parsing succeeds although the alignment is wrong; the value is only refused by the check
    // against the component's settings below.
    ASSERT_TRUE(Resources::Parse(
        R"({"name": "Label", "components": [{"type": "Text", "alignment": "Middle"}]})",
        "Label.json", t, error))
        << error;
    EXPECT_FALSE(Scene::Check(t, error));
    EXPECT_EQ(
        "Label.json: object 'Label': component 'Text': setting 'alignment': expected an "
        "alignment such as \"MiddleCenter\", got \"Middle\"",
        error);
}
