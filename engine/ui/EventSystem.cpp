/*
 * Keeps the lists of canvases and texts, and works out which graphics are drawn in what order and
 * which lie under a screen point. GraphicsInDrawOrder flattens the active root canvases into one
 * sorted list; RaycastAll reads it backwards and RaycastTopmost takes the first hit, so picking
 * follows the drawing order.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// Pairs a graphic with the sorting order in force where it was found, for the sort that follows
// the walk.
struct Drawn {
    Graphic* graphic;
    int sortingOrder;
};

// Pre-order: an object's graphics draw before (below) its children, and children in
// sibling order.
void CollectDrawn(const Transform& t, int sortingOrder, std::vector<Drawn>& out) {
    const GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    for (Canvas* c : o.GetComponents<Canvas>()) {
        // The order is a by-value parameter, so an override reaches this object's graphics and
        // everything below it, but not its siblings.
        if (c->enabled() && c->overrideSorting() && !c->isRootCanvas()) {
            sortingOrder = c->sortingOrder();
        }
    }
    for (Graphic* g : o.GetComponents<Graphic>()) {
        if (g->isActiveAndEnabled()) out.push_back({g, sortingOrder});
    }
    for (Transform* child : t.children())
        CollectDrawn(*child, sortingOrder, out);
}

}  // namespace

EventSystem::EventSystem(World&) : _pointers(*this) {}

void EventSystem::AddCanvas(Canvas& canvas) {
    // Removing it first keeps each canvas listed once and moves one that is added again to the
    // end.
    RemoveCanvas(canvas);
    _canvases.emplace_back(&canvas);
}

void EventSystem::AddText(Text& text) {
    // The list holds plain pointers, so a text must be removed before it is destroyed.
    if (std::find(_texts.begin(), _texts.end(), &text) == _texts.end()) _texts.push_back(&text);
}

void EventSystem::RemoveText(Text& text) {
    std::erase(_texts, &text);
}

void EventSystem::RemoveCanvas(Canvas& canvas) {
    // Entries whose canvas no longer exists are dropped along the way.
    std::erase_if(_canvases, [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; });
}

std::vector<Graphic*> EventSystem::GraphicsInDrawOrder() const {
    std::vector<Drawn> drawn;
    for (const Ref<Canvas>& ref : _canvases) {
        Canvas* c = ref.get();
        if (c && c->isActiveAndEnabled() && c->isRootCanvas()) {
            CollectDrawn(c->transform(), c->sortingOrder(), drawn);
        }
    }
    // The sort must be stable: equal orders keep the order of the walk. Root canvases with orders
    // 0, 5 and 0 draw as first, third, second.
    std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    std::vector<Graphic*> out;
    out.reserve(drawn.size());
    for (const Drawn& d : drawn)
        out.push_back(d.graphic);
    return out;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) const {
    std::vector<Graphic*> drawn = GraphicsInDrawOrder();
    std::vector<Graphic*> hits;
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        Graphic* g = *it;
        if (g->raycastTarget() && g->rectTransform().ContainsScreenPoint(screenPoint)) {
            hits.push_back(g);
        }
    }
    return hits;
}

GameObject* EventSystem::RaycastTopmost(Vector2 screenPoint) const {
    std::vector<Graphic*> hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : &hits.front()->gameObject();
}

void EventSystem::FrameStart() {
    _keyboard.BeginFrame();
    // An index checked against the current size stays usable even if fitting a canvas changes the
    // list.
    for (size_t i = 0; i < _canvases.size(); ++i) {
        if (Canvas* c = _canvases[i].get()) c->FitToScreen();
    }
}

void EventSystem::ProcessInput() {
    _pointers.Process();
}

}  // namespace Engine
