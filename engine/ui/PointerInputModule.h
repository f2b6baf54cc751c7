#pragma once

#include <map>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/PointerEventData.h"

namespace Engine {

class EventSystem;

enum class PointerAction { Down, Move, Up };

// Turns queued pointer events into handler calls, one pointer id at a time:
// - down: pointer down on the topmost raycast target under the pointer (or its nearest
//   ancestor with a handler);
// - move while pressed: once the pointer is at least the drag threshold away from where it
//   went down, begin drag, then drag on every movement with the movement since the last
//   event;
// - up: pointer up on the pressed object, then click when the release is over the object
//   that would take the press's click, then end drag if a drag had begun. The release's own
//   movement is not dragged.
// Objects hidden or destroyed in the meantime receive nothing.
class PointerInputModule {
public:
    explicit PointerInputModule(EventSystem& events) : _events(events) {}

    void Queue(PointerAction action, Vector2 position, int pointerId);
    // Handles everything queued so far, in order; events queued meanwhile wait.
    void Process();

private:
    struct Queued {
        PointerAction action;
        Vector2 position;
        int pointerId;
    };
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
    };

    void Press(Pointer& p, Vector2 position);
    void Move(Pointer& p, Vector2 position);
    void Release(Pointer& p, Vector2 position);
    void MoveTo(Pointer& p, Vector2 position);

    EventSystem& _events;
    std::vector<Queued> _queue;
    std::map<int, Pointer> _pointers;
};

}  // namespace Engine
