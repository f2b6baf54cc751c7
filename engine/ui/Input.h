#pragma once

#include "engine/math/Vector2.h"
#include "engine/ui/KeyCode.h"

namespace Engine {

// The input of the current world. The app queues what the window reports and a test
// queues a script; the frame takes it in (keys at its start, pointers through the event
// system before Update). Pointer positions are screen pixels from the bottom-left corner.
class Input {
public:
    static void QueuePointerDown(Vector2 position, int pointerId = 0);
    static void QueuePointerMove(Vector2 position, int pointerId = 0);
    static void QueuePointerUp(Vector2 position, int pointerId = 0);
    static void QueueKeyDown(KeyCode key);

    // On by default. Off, the current world follows one pointer only: the first pressed,
    // until it is released (see PointerInputModule).
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool value);
    static void QueueKeyUp(KeyCode key);

    // True for the whole frame in which the key went down (up); GetKey while it is held.
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
};

}  // namespace Engine
