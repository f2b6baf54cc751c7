#pragma once

#include <map>
#include <optional>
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
// Positions are screen pixels of the resolution at the time they were queued; when the
// resolution changes (a quality setting renders fewer pixels into the same window), queued and
// recorded positions are carried over into the new one, so that a press and the moves after it
// are always measured in one unit.
// With multi-touch off only one pointer is followed: the first pressed, until it is released;
// the others are ignored meanwhile.
class PointerInputModule {
public:
    explicit PointerInputModule(EventSystem& events) : _events(events) {}

    bool multiTouchEnabled() const { return _multiTouchEnabled; }
    void SetMultiTouchEnabled(bool value) { _multiTouchEnabled = value; }

    void Queue(PointerAction action, Vector2 position, int pointerId);
    // Handles everything queued so far, in order; events queued meanwhile wait.
    void Process();

private:
    struct Queued {
        PointerAction action;
        Vector2 position;
        int pointerId;
        Vector2 screen;  // the resolution the position is in
    };
    struct Pointer {
        PointerEventData data;
        bool pressed = false;
        Vector2 screen;  // the resolution of the record's positions
    };

    // Carries the recorded positions over into the current resolution.
    static void Rescale(Pointer& p, Vector2 screen);

    void Press(Pointer& p, Vector2 position);
    void Move(Pointer& p, Vector2 position);
    void Release(Pointer& p, Vector2 position);
    void MoveTo(Pointer& p, Vector2 position);

    // Whether a pointer's event is ignored because another pointer is followed alone.
    bool IgnoredAlone(const Queued& q);

    EventSystem& _events;
    std::vector<Queued> _queue;
    std::map<int, Pointer> _pointers;
    bool _multiTouchEnabled = true;
    std::optional<int> _onlyPointer;  // the pointer followed while multi-touch is off
};

}  // namespace Engine
