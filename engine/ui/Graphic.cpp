/*
 * Finds a graphic's rectangle and canvas afresh on each call, storing neither, and registers the
 * settings that the kinds of graphic share.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform& Graphic::rectTransform() const {
    return RectTransform::Of(gameObject());
}

Canvas* Graphic::canvas() const {
    return Canvas::Enclosing(transform());
}

void Graphic::Awake() {
    // Called for its side effect: Of adds the RectTransform when the object has none, so the
    // returned reference is dropped.
    RectTransform::Of(gameObject());
}

namespace {

SettingError ReadEnabled(Graphic& g, const Value& v, const BuildContext& ctx) {
    bool enabled = true;
    if (auto e = SettingReader<bool>::Read(v, ctx, enabled)) return e;
    g.SetEnabled(enabled);
    return std::nullopt;
}

}  // namespace

void Graphic::RegisterSettings(ComponentTypeBuilder<Graphic> type) {
    type.Setter("color", &Graphic::SetColor)
        .Setter("raycastTarget", &Graphic::SetRaycastTarget)
        .Custom("enabled", ReadEnabled);
}

}  // namespace Engine
