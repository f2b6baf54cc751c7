/*
 * Forwards each call to the pointer module or the keyboard of the current event system, so no
 * input state lives here. Queued events take effect only when that module's Process or that
 * keyboard's BeginFrame runs, while the multi-touch switch is written at once.
 */
#include "engine/ui/Input.h"

#include "engine/ui/EventSystem.h"

namespace Engine {

void Input::QueuePointerDown(Vector2 position, int pointerId) {
    EventSystem::current().pointers().Queue(PointerAction::Down, position, pointerId);
}

void Input::QueuePointerMove(Vector2 position, int pointerId) {
    EventSystem::current().pointers().Queue(PointerAction::Move, position, pointerId);
}

void Input::QueuePointerUp(Vector2 position, int pointerId) {
    EventSystem::current().pointers().Queue(PointerAction::Up, position, pointerId);
}

bool Input::multiTouchEnabled() {
    return EventSystem::current().pointers().multiTouchEnabled();
}

void Input::SetMultiTouchEnabled(bool value) {
    EventSystem::current().pointers().SetMultiTouchEnabled(value);
}

void Input::QueueKeyDown(KeyCode key) {
    // The flag tells a press from a release; both go into one queue, so their order is kept.
    EventSystem::current().keyboard().Queue(key, true);
}

void Input::QueueKeyUp(KeyCode key) {
    EventSystem::current().keyboard().Queue(key, false);
}

bool Input::GetKeyDown(KeyCode key) {
    return EventSystem::current().keyboard().GetKeyDown(key);
}

bool Input::GetKey(KeyCode key) {
    return EventSystem::current().keyboard().GetKey(key);
}

bool Input::GetKeyUp(KeyCode key) {
    return EventSystem::current().keyboard().GetKeyUp(key);
}

}  // namespace Engine
