#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Engine {

class Canvas;
class RectTransform;

// The base of what a canvas draws: a colour, and whether pointer events may hit it. A
// disabled graphic, or one on an inactive object, is neither drawn nor hit. A graphic
// lays out in the object's RectTransform, which it adds when it wakes if the object has
// none.
class Graphic : public Component {
public:
    Color color() const { return _color; }
    void SetColor(Color value) { _color = value; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    RectTransform& rectTransform() const;
    // The nearest enabled canvas at or above this object; null outside any canvas.
    Canvas* canvas() const;

    void Awake() override;

protected:
    // color, raycastTarget and enabled, for each kind of graphic.
    static void RegisterSettings(ComponentTypeBuilder<Graphic> type);

private:
    Color _color = Color::white();
    bool _raycastTarget = true;
};

}  // namespace Engine
