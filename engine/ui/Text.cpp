/*
 * Keeps a label's styled runs in step with its source text and lets data files configure it. The
 * source keeps its tags, and both the text setter and the rich-text switch rebuild the runs from
 * it through one parse step, so drawing never has to parse. While enabled, the label is listed
 * with the event system of its scene's world.
 */
#include "engine/ui/Text.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

void Text::OnEnable() {
    EventSystem::Of(gameObject().scene().world()).AddText(*this);
}

void Text::OnDisable() {
    EventSystem::Of(gameObject().scene().world()).RemoveText(*this);
}

void Text::SetText(std::string value) {
    _text = std::move(value);
    Parse();
}

// Reparses from the stored source, tags included, so switching off and on again loses no styling.
void Text::SetSupportRichText(bool value) {
    _supportRichText = value;
    Parse();
}

std::string Text::plainText() const {
    std::string out;
    for (const TextRun& run : _runs)
        out += run.text;
    return out;
}

void Text::Parse() {
    // Without a '<' there can be no tag, so the parser is skipped.
    if (_supportRichText && _text.find('<') != std::string::npos) {
        _runs = ParseRichText(_text);
    } else if (_text.empty()) {
        _runs.clear();
    } else {
        // Plain text is one run; its storage is kept, so a label counting down (a health, a
        // score) changes without allocating.
        _runs.resize(1);
        _runs[0].text.assign(_text);
        // The kept run may hold an earlier style: after "<b>Hi</b>", a plain "Hi" would stay bold
        // without this reset.
        _runs[0].bold = false;
        _runs[0].color.reset();
    }
}

namespace {

// Must follow the order of TextAnchor, because the index is cast to it: "MiddleCenter" is at 4,
// the value of TextAnchor::MiddleCenter.
constexpr std::array<std::string_view, 9> kAnchors = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                      "LowerLeft",  "LowerCenter",  "LowerRight"};

SettingError ReadAlignment(Text& text, const Value& v, const BuildContext&) {
    if (v.IsString()) {
        for (size_t i = 0; i < kAnchors.size(); ++i) {
            if (kAnchors[i] == v.AsString()) {
                text.SetAlignment(static_cast<TextAnchor>(i));
                return std::nullopt;
            }
        }
    }
    // An unknown name, or one in different case, ends here with the alignment unchanged.
    return std::string("expected an alignment such as \"MiddleCenter\", got ") +
           (v.IsString() ? "\"" + v.AsString() + "\"" : v.KindName());
}

SettingError ReadOverflow(Text& text, const Value& v, const BuildContext&) {
    if (v.IsString() && (v.AsString() == "Wrap" || v.AsString() == "Overflow")) {
        text.SetHorizontalOverflow(v.AsString() == "Wrap" ? HorizontalWrapMode::Wrap
                                                          : HorizontalWrapMode::Overflow);
        return std::nullopt;
    }
    return std::string("expected \"Wrap\" or \"Overflow\", got ") +
           (v.IsString() ? "\"" + v.AsString() + "\"" : v.KindName());
}

}  // namespace

void Text::RegisterSettings(ComponentTypeBuilder<Text> type) {
    Graphic::RegisterSettings(type.AsBase<Graphic>());
    // Both text and supportRichText reparse, so either order in the data gives the same runs.
    type.Setter("text", &Text::SetText)
        .Setter("fontSize", &Text::SetFontSize)
        .Custom("alignment", ReadAlignment)
        .Setter("supportRichText", &Text::SetSupportRichText)
        .Custom("horizontalOverflow", ReadOverflow);
}

}  // namespace Engine
