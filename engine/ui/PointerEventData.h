#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

namespace Engine {

// What the event system knows about one pointer (a finger or the mouse), handed to every
// pointer handler. Positions are screen pixels from the bottom-left corner.
struct PointerEventData {
    PointerEventData() = default;

    int pointerId = 0;
    Vector2 position;       // where the pointer is now
    Vector2 pressPosition;  // where it went down
    Vector2 delta;          // its movement since the previous event
    bool dragging = false;  // between begin drag and end drag
    // A release over the pressed object clicks it; a drag handled elsewhere cancels that.
    bool eligibleForClick = false;

    Ref<GameObject> pointerPress;           // the object that took the pointer down (or the click)
    Ref<GameObject> rawPointerPress;        // the graphic's object hit by the press
    Ref<GameObject> pointerClick;           // the object that would take the click
    Ref<GameObject> pointerDrag;            // the object that takes the drag
    Ref<GameObject> pointerCurrentRaycast;  // the topmost graphic's object under the pointer
};

}  // namespace Engine
