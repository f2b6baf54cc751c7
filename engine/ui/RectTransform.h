#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Rect.h"

namespace Engine {

class GameObject;

// The rectangle of a UI object, laid out in its parent's rectangle:
// - the anchors are points of the parent's rectangle (0..1 on each axis);
// - the size is the span between the anchors plus sizeDelta;
// - the anchored position is where the pivot sits relative to the anchors' reference point
//   (the point between the anchors weighted by the pivot).
// The position itself is the object's Transform local position (x, y), and the scale and
// rotation are the Transform's too, so moving or re-parenting the object moves the
// rectangle and anchoredPosition() reads it back. Changing the anchors, the pivot or the
// size keeps the anchored positions of this rectangle and of everything inside it.
// A parent without a RectTransform counts as an empty rectangle at its origin. Under a
// screen-space canvas one world unit is one screen pixel.
class RectTransform : public Component {
public:
    // The object's rect transform, added when it has none.
    static RectTransform& Of(GameObject& object);

    Vector2 anchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 value);
    Vector2 anchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 value);
    Vector2 pivot() const { return _pivot; }
    void SetPivot(Vector2 value);
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 value);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(Vector2 value);

    // The rectangle in the object's own space; the pivot is at (0, 0).
    Rect rect() const;
    // The corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector3, 4> GetWorldCorners() const;
    // The bounds of the world corners seen from the front, in screen pixels under a
    // screen-space canvas.
    Rect screenRect() const;
    // True when the screen point falls inside the rectangle (rotations and scales included).
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    static void RegisterSettings(ComponentTypeBuilder<RectTransform> type);

private:
    // The parent's rectangle in the parent's own space.
    Rect ParentRect() const;
    Vector2 AnchorReference() const;
    // Applies a layout change while keeping the anchored positions of this rectangle and
    // of every rectangle below it.
    template <class Change>
    void Relayout(Change change);

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100, 100};
};

}  // namespace Engine
