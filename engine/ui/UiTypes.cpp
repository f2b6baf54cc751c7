#include "engine/ui/UiTypes.h"

#include <array>
#include <string_view>

#include "engine/core/ComponentTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SetterSetting.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

SettingError SetEnabled(Component& c, const Value& v, const BuildContext& ctx) {
    bool enabled = true;
    if (auto e = SettingReader<bool>::Read(v, ctx, enabled)) return e;
    c.SetEnabled(enabled);
    return std::nullopt;
}

constexpr std::array<std::string_view, 9> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};

SettingError SetAlignment(Text& text, const Value& v, const BuildContext&) {
    if (v.IsString()) {
        for (size_t i = 0; i < kAnchors.size(); ++i) {
            if (kAnchors[i] == v.AsString()) {
                text.SetAlignment(static_cast<TextAnchor>(i));
                return std::nullopt;
            }
        }
    }
    return std::string("expected an alignment such as \"MiddleCenter\", got ") +
           (v.IsString() ? "\"" + v.AsString() + "\"" : v.KindName());
}

template <class G>
void RegisterGraphic(ComponentTypeBuilder<G> builder) {
    builder.Custom("color", SetterSetting(&Graphic::SetColor))
        .Custom("raycastTarget", SetterSetting(&Graphic::SetRaycastTarget))
        .Custom("enabled", SetEnabled);
}

}  // namespace

void RegisterUiTypes() {
    ComponentTypes::Register<RectTransform>("RectTransform")
        .Custom("anchorMin", SetterSetting(&RectTransform::SetAnchorMin))
        .Custom("anchorMax", SetterSetting(&RectTransform::SetAnchorMax))
        .Custom("pivot", SetterSetting(&RectTransform::SetPivot))
        .Custom("sizeDelta", SetterSetting(&RectTransform::SetSizeDelta))
        .Custom("anchoredPosition", SetterSetting(&RectTransform::SetAnchoredPosition));
    ComponentTypes::Register<Canvas>("Canvas")
        .Custom("sortingOrder", SetterSetting(&Canvas::SetSortingOrder))
        .Custom("overrideSorting", SetterSetting(&Canvas::SetOverrideSorting));
    RegisterGraphic(ComponentTypes::Register<Image>("Image"));
    auto text = ComponentTypes::Register<Text>("Text");
    RegisterGraphic(text);
    text.Custom("text", SetterSetting(&Text::SetText))
        .Custom("fontSize", SetterSetting(&Text::SetFontSize))
        .Custom("alignment", SetAlignment)
        .Custom("supportRichText", SetterSetting(&Text::SetSupportRichText));
    ComponentTypes::Register<Button>("Button")
        .Custom("interactable", SetterSetting(&Button::SetInteractable))
        .Custom("targetGraphic", SetterSetting(&Button::SetTargetGraphic));
}

}  // namespace Engine
