/*
 * Finds which canvas governs a transform and keeps a root canvas matched to the screen. Root
 * status and scale both come from walking up the parents with Enclosing, so they are worked out
 * afresh on each call and follow re-parenting or disabling. Enabling registers the canvas with its
 * world's EventSystem before the first fit, and disabling takes it out.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

Canvas* Canvas::Enclosing(const Transform& t) {
    for (const Transform* p = &t; p; p = p->parent()) {
        // Read in place: this runs for every canvas at every frame.
        for (const auto& component : p->gameObject().components()) {
            auto* c = dynamic_cast<Canvas*>(component.get());
            if (c && c->enabled()) return c;
        }
    }
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    const Transform* parent = transform().parent();
    // The search starts at the parent, because Enclosing also looks at the object it is given and
    // would find this canvas itself.
    return !parent || !Enclosing(*parent);
}

namespace {

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

}  // namespace

float Canvas::scaleFactor() const {
    const Canvas* root = this;
    for (const Transform* parent = transform().parent(); parent; parent = parent->parent()) {
        Canvas* above = Enclosing(*parent);
        if (!above) break;
        root = above;
        // Resumes from the canvas just found; the loop step then moves to its parent, so the last
        // one found is the outermost.
        parent = &above->transform();
    }
    const CanvasScaler* scaler = root->gameObject().GetComponent<CanvasScaler>();
    return scaler && scaler->enabled() ? scaler->ScaleFactor(ScreenSize()) : 1.0f;
}

void Canvas::FitToScreen() {
    if (!isRootCanvas()) return;
    RectTransform& rt = RectTransform::Of(gameObject());
    Vector2 screen = ScreenSize();
    float scale = scaleFactor();
    // With a 1080 by 1920 screen and a scale of 2 the layout is 540 by 960 units, which the local
    // scale below brings back to full size.
    Vector2 size = screen / scale;
    // Each change re-lays the hierarchy out, so only what differs is set.
    if (rt.anchorMin() != Vector2::zero()) rt.SetAnchorMin(Vector2::zero());
    if (rt.anchorMax() != Vector2::zero()) rt.SetAnchorMax(Vector2::zero());
    if (rt.pivot() != Vector2(0.5f, 0.5f)) rt.SetPivot({0.5f, 0.5f});
    if (rt.sizeDelta() != size) rt.SetSizeDelta(size);
    Transform& t = transform();
    // Set after the anchors, pivot and size, since changing those keeps the anchored position and
    // can therefore move the transform.
    t.SetPosition({screen.x * 0.5f, screen.y * 0.5f, 0});
    t.SetRotation(Quaternion::identity());
    t.SetLocalScale({scale, scale, 1});
}

void Canvas::Awake() {
    RectTransform::Of(gameObject());
}

void Canvas::OnEnable() {
    EventSystem::Of(gameObject().scene().world()).AddCanvas(*this);
    FitToScreen();
}

void Canvas::OnDisable() {
    EventSystem::Of(gameObject().scene().world()).RemoveCanvas(*this);
}

void Canvas::RegisterSettings(ComponentTypeBuilder<Canvas> type) {
    type.Setter("sortingOrder", &Canvas::SetSortingOrder)
        .Setter("overrideSorting", &Canvas::SetOverrideSorting);
}

}  // namespace Engine
