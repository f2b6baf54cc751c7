/*
 * Computes UI rectangles on demand from the anchors, pivot and size delta, with the Transform's
 * local position as the only stored position. rect() asks ParentRect(), which asks the parent's
 * rect(), so sizes are worked out up the hierarchy on each call and nothing is cached. The layout
 * setters go through Relayout, which saves anchored positions and writes them back.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"

namespace Engine {

namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Walks the whole subtree, also through objects that have no rectangle, and stores values rather
// than reading later, because anchoredPosition() gives another result once a layout above it
// changes.
void CollectAnchoredPositions(const Transform& t,
                              std::vector<std::pair<RectTransform*, Vector2>>& out) {
    for (Transform* child : t.children()) {
        if (auto* rt = child->gameObject().GetComponent<RectTransform>()) {
            out.emplace_back(rt, rt->anchoredPosition());
        }
        CollectAnchoredPositions(*child, out);
    }
}

}  // namespace

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    // Children laid out while the object had no rectangle keep their anchored positions.
    std::vector<std::pair<RectTransform*, Vector2>> inside;
    CollectAnchoredPositions(object.transform(), inside);
    // Until now the children saw an empty parent rectangle; from here they see one of 100 by 100.
    // A child anchored at (0, 0) with anchored position (10, 10) has its reference move from (0,
    // 0) to (-50, -50), so its local position must become (-40, -40).
    auto& added = object.AddComponent<RectTransform>();
    for (auto& [rt, position] : inside)
        rt->SetAnchoredPosition(position);
    return added;
}

template <class Change>
void RectTransform::Relayout(Change change) {
    // The positions must be read before the change and written after it, since both directions go
    // through AnchorReference(), which depends on the fields being changed.
    Vector2 own = anchoredPosition();
    std::vector<std::pair<RectTransform*, Vector2>> inside;
    CollectAnchoredPositions(transform(), inside);
    change();
    SetAnchoredPosition(own);
    for (auto& [rt, position] : inside)
        rt->SetAnchoredPosition(position);
}

void RectTransform::SetAnchorMin(Vector2 value) {
    Relayout([&] { _anchorMin = value; });
}

void RectTransform::SetAnchorMax(Vector2 value) {
    Relayout([&] { _anchorMax = value; });
}

void RectTransform::SetPivot(Vector2 value) {
    Relayout([&] { _pivot = value; });
}

void RectTransform::SetSizeDelta(Vector2 value) {
    Relayout([&] { _sizeDelta = value; });
}

Rect RectTransform::ParentRect() const {
    const Transform* parent = transform().parent();
    if (!parent) return {};
    auto* rt = parent->gameObject().GetComponent<RectTransform>();
    return rt ? rt->rect() : Rect();
}

Vector2 RectTransform::AnchorReference() const {
    Rect parent = ParentRect();
    // With anchors (0, 0) and (1, 1), a centred pivot and a 200 by 100 parent whose own pivot is
    // centred, the weighted anchor is (0.5, 0.5) and the reference is (-100, -50) + (100, 50) =
    // (0, 0).
    Vector2 anchor = _anchorMin + Mul(_anchorMax - _anchorMin, _pivot);
    return parent.min() + Mul(anchor, parent.size());
}

Vector2 RectTransform::anchoredPosition() const {
    Vector3 local = transform().localPosition();
    return Vector2(local.x, local.y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    Vector3 local = transform().localPosition();
    Vector2 p = AnchorReference() + value;
    // Layout works in x and y only, so the depth is carried over.
    transform().SetLocalPosition({p.x, p.y, local.z});
}

Rect RectTransform::rect() const {
    // For a parent 200 wide, anchors from 0 to 1 and a size delta of -20, the width is 180, and a
    // pivot of 0.5 puts the left edge at -90.
    Vector2 size = Mul(ParentRect().size(), _anchorMax - _anchorMin) + _sizeDelta;
    Vector2 min = -Mul(_pivot, size);
    return {min.x, min.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.xMin(), r.yMin(), 0}), t.TransformPoint({r.xMin(), r.yMax(), 0}),
            t.TransformPoint({r.xMax(), r.yMax(), 0}), t.TransformPoint({r.xMax(), r.yMin(), 0})};
}

Rect RectTransform::screenRect() const {
    auto corners = GetWorldCorners();
    // Starting from a real corner rather than zero keeps the origin out of the bounds.
    Vector2 min(corners[0].x, corners[0].y), max = min;
    for (const Vector3& c : corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y)};
    }
    return Rect::MinMax(min, max);
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    // The line through the screen point along the view meets the rectangle's plane.
    const Transform& t = transform();
    Vector3 normal = t.forward();
    if (std::fabs(normal.z) < 1e-6f) return false;  // seen edge-on
    Vector3 origin(screenPoint.x, screenPoint.y, 0);
    // Solves Dot(origin + forward * distance - position, normal) = 0 for the distance;
    // Dot(forward, normal) is just normal.z, hence the edge-on check before dividing.
    float distance = Vector3::Dot(t.position() - origin, normal) / normal.z;
    Vector3 local = t.InverseTransformPoint(origin + Vector3::forward() * distance);
    return rect().Contains({local.x, local.y});
}

void RectTransform::RegisterSettings(ComponentTypeBuilder<RectTransform> type) {
    // The first four setters keep the anchored position, so it comes out the same whether it is
    // applied before or after them.
    type.Setter("anchorMin", &RectTransform::SetAnchorMin)
        .Setter("anchorMax", &RectTransform::SetAnchorMax)
        .Setter("pivot", &RectTransform::SetPivot)
        .Setter("sizeDelta", &RectTransform::SetSizeDelta)
        .Setter("anchoredPosition", &RectTransform::SetAnchoredPosition);
}

}  // namespace Engine
