/*
 * Replays queued pointer input as handler calls, keeping one record per pointer id between frames.
 * Process drops events from pointers that are not followed, converts positions to the current
 * resolution, then hands each event to Press, Move or Release. Press fixes which objects may
 * receive the click and the drag; Move and Release work from those choices and a fresh raycast,
 * and Release clears them.
 */
#include "engine/ui/PointerInputModule.h"

#include "engine/platform/Screen.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace Engine {

using namespace ExecuteEvents;

namespace {

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

// Scales each axis by itself: x 100 on a screen 1000 wide becomes 50 on one 500 wide.
Vector2 Scaled(Vector2 position, Vector2 from, Vector2 to) {
    return {position.x * to.x / from.x, position.y * to.y / from.y};
}

}  // namespace

void PointerInputModule::Queue(PointerAction action, Vector2 position, int pointerId) {
    _queue.push_back({action, position, pointerId, ScreenSize()});
}

void PointerInputModule::Rescale(Pointer& p, Vector2 screen) {
    if (p.screen == screen) return;
    // A new record has no resolution yet, so there is nothing to convert and dividing by it must
    // be avoided.
    if (p.screen != Vector2::zero()) {
        p.data.position = Scaled(p.data.position, p.screen, screen);
        p.data.pressPosition = Scaled(p.data.pressPosition, p.screen, screen);
        p.data.delta = Scaled(p.data.delta, p.screen, screen);
    }
    p.screen = screen;
}

void PointerInputModule::Process() {
    std::vector<Queued> queue;
    // Taking the queue first lets handlers queue more events without disturbing this loop; those
    // stay for the next call.
    queue.swap(_queue);
    Vector2 screen = ScreenSize();
    for (const Queued& q : queue) {
        if (IgnoredAlone(q)) continue;
        Pointer& p = _pointers[q.pointerId];
        p.data.pointerId = q.pointerId;
        Rescale(p, screen);
        Vector2 position = Scaled(q.position, q.screen, screen);
        switch (q.action) {
            case PointerAction::Down:
                // Ends the old press at its last known position, so its handlers get their pointer
                // up before the new press overwrites the record.
                if (p.pressed) Release(p, p.data.position);  // a lost release
                Press(p, position);
                break;
            case PointerAction::Move:
                Move(p, position);
                break;
            case PointerAction::Up:
                Release(p, position);
                break;
        }
    }
}

bool PointerInputModule::IgnoredAlone(const Queued& q) {
    if (_multiTouchEnabled) {
        // Forgets the followed pointer, so that switching multi-touch off later starts with none
        // chosen.
        _onlyPointer.reset();
        return false;
    }
    if (!_onlyPointer) {
        if (q.action != PointerAction::Down) {
            // A pointer pressed while multi-touch was on may still finish what it began.
            auto it = _pointers.find(q.pointerId);
            return it == _pointers.end() || !it->second.pressed;
        }
        _onlyPointer = q.pointerId;
        return false;
    }
    if (*_onlyPointer != q.pointerId) return true;
    // The release itself still goes through; the next pointer to go down is then followed.
    if (q.action == PointerAction::Up) _onlyPointer.reset();
    return false;
}

void PointerInputModule::MoveTo(Pointer& p, Vector2 position) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    p.data.pointerCurrentRaycast = _events.RaycastTopmost(position);
}

void PointerInputModule::Press(Pointer& p, Vector2 position) {
    PointerEventData& d = p.data;
    int id = d.pointerId;
    // Wipes whatever the last press left behind; the id is saved around this because it lives in
    // the same record.
    d = PointerEventData();
    d.pointerId = id;
    d.position = d.pressPosition = position;
    d.eligibleForClick = true;
    GameObject* hit = _events.RaycastTopmost(position);
    d.pointerCurrentRaycast = hit;
    d.rawPointerPress = hit;
    d.pointerClick = GetEventHandler<IPointerClickHandler>(hit);
    d.pointerDrag = GetEventHandler<IDragHandler>(hit);
    p.pressed = true;
    GameObject* press = ExecuteHierarchy(hit, &IPointerDownHandler::OnPointerDown, d);
    // Without a pointer down handler the click's object stands in as the pressed one, so it can
    // still receive the pointer up.
    d.pointerPress = press ? press : d.pointerClick.get();
}

void PointerInputModule::Move(Pointer& p, Vector2 position) {
    MoveTo(p, position);
    PointerEventData& d = p.data;
    if (!p.pressed || d.delta == Vector2::zero()) return;
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        float threshold = static_cast<float>(_events.pixelDragThreshold());
        // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 100,
        // which is not below 100, so the drag begins.
        if ((d.position - d.pressPosition).sqrMagnitude() < threshold * threshold) return;
        Execute(drag, &IBeginDragHandler::OnBeginDrag, d);
        d.dragging = true;
    }
    if (d.pointerPress && d.pointerPress.get() != drag) {
        // Another object takes the drag: the press ends here and cannot click.
        Execute(d.pointerPress.get(), &IPointerUpHandler::OnPointerUp, d);
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
    }
    // Reads the reference again instead of using the local pointer, as the handlers called above
    // may have destroyed the object.
    Execute(d.pointerDrag.get(), &IDragHandler::OnDrag, d);
}

void PointerInputModule::Release(Pointer& p, Vector2 position) {
    MoveTo(p, position);
    if (!p.pressed) return;
    PointerEventData& d = p.data;
    // Cleared before any handler runs, so the record already counts as released during the calls
    // below.
    p.pressed = false;
    Execute(d.pointerPress.get(), &IPointerUpHandler::OnPointerUp, d);
    // Looked up after the pointer up call, so a handler disabled by it no longer takes the click.
    GameObject* clickHere = GetEventHandler<IPointerClickHandler>(d.pointerCurrentRaycast.get());
    if (d.eligibleForClick && clickHere && d.pointerClick.get() == clickHere) {
        Execute(clickHere, &IPointerClickHandler::OnPointerClick, d);
    }
    if (d.dragging) Execute(d.pointerDrag.get(), &IEndDragHandler::OnEndDrag, d);
    d.eligibleForClick = false;
    d.dragging = false;
    d.pointerPress = nullptr;
    d.pointerClick = nullptr;
    d.pointerDrag = nullptr;
    d.rawPointerPress = nullptr;
}

}  // namespace Engine
