#include "engine/ui/UiTypes.h"

#include <array>
#include <string_view>

#include "engine/core/ComponentTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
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
    builder.Setter("color", &Graphic::SetColor)
        .Setter("raycastTarget", &Graphic::SetRaycastTarget)
        .Custom("enabled", SetEnabled);
}

}  // namespace

void RegisterUiTypes() {
    ComponentTypes::Register<RectTransform>("RectTransform")
        .Setter("anchorMin", &RectTransform::SetAnchorMin)
        .Setter("anchorMax", &RectTransform::SetAnchorMax)
        .Setter("pivot", &RectTransform::SetPivot)
        .Setter("sizeDelta", &RectTransform::SetSizeDelta)
        .Setter("anchoredPosition", &RectTransform::SetAnchoredPosition);
    ComponentTypes::Register<Canvas>("Canvas")
        .Setter("sortingOrder", &Canvas::SetSortingOrder)
        .Setter("overrideSorting", &Canvas::SetOverrideSorting);
    CanvasScaler::RegisterSettings(ComponentTypes::Register<CanvasScaler>("CanvasScaler"));
    RegisterGraphic(ComponentTypes::Register<Image>("Image"));
    auto text = ComponentTypes::Register<Text>("Text");
    RegisterGraphic(text);
    text.Setter("text", &Text::SetText)
        .Setter("fontSize", &Text::SetFontSize)
        .Custom("alignment", SetAlignment)
        .Setter("supportRichText", &Text::SetSupportRichText);
    ComponentTypes::Register<Button>("Button")
        .Setter("interactable", &Button::SetInteractable)
        .Setter("targetGraphic", &Button::SetTargetGraphic);
}

}  // namespace Engine
