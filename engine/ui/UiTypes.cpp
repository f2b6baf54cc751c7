#include "engine/ui/UiTypes.h"

#include <array>
#include <string_view>
#include <type_traits>

#include "engine/core/ComponentTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {

namespace {

// A setting written through the component's setter.
template <class T, class Arg>
auto Through(void (T::*setter)(Arg)) {
    return [setter](T& c, const Value& v, const BuildContext& ctx) -> SettingError {
        std::decay_t<Arg> value{};
        if (auto e = SettingReader<std::decay_t<Arg>>::Read(v, ctx, value)) return e;
        (c.*setter)(std::move(value));
        return std::nullopt;
    };
}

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
    builder.Custom("color", Through(&Graphic::SetColor))
        .Custom("raycastTarget", Through(&Graphic::SetRaycastTarget))
        .Custom("enabled", SetEnabled);
}

}  // namespace

void RegisterUiTypes() {
    ComponentTypes::Register<RectTransform>("RectTransform")
        .Custom("anchorMin", Through(&RectTransform::SetAnchorMin))
        .Custom("anchorMax", Through(&RectTransform::SetAnchorMax))
        .Custom("pivot", Through(&RectTransform::SetPivot))
        .Custom("sizeDelta", Through(&RectTransform::SetSizeDelta))
        .Custom("anchoredPosition", Through(&RectTransform::SetAnchoredPosition));
    ComponentTypes::Register<Canvas>("Canvas")
        .Custom("sortingOrder", Through(&Canvas::SetSortingOrder))
        .Custom("overrideSorting", Through(&Canvas::SetOverrideSorting));
    RegisterGraphic(ComponentTypes::Register<Image>("Image"));
    auto text = ComponentTypes::Register<Text>("Text");
    RegisterGraphic(text);
    text.Custom("text", Through(&Text::SetText))
        .Custom("fontSize", Through(&Text::SetFontSize))
        .Custom("alignment", SetAlignment)
        .Custom("supportRichText", Through(&Text::SetSupportRichText));
    ComponentTypes::Register<Button>("Button")
        .Custom("interactable", Through(&Button::SetInteractable))
        .Custom("targetGraphic", Through(&Button::SetTargetGraphic));
}

}  // namespace Engine
