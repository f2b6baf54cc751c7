/*
 * Turns queued key events into held, down and up bits once per BeginFrame.
 */
#include "engine/ui/Keyboard.h"

namespace Engine {

bool Keyboard::Test(const Keys& keys, KeyCode key) {
    auto index = static_cast<size_t>(key);
    return index < kKeys && keys.test(index);
}

void Keyboard::Queue(KeyCode key, bool down) {
    auto index = static_cast<size_t>(key);
    // Dropped here because BeginFrame's bitset calls throw on an index out of range.
    if (index == 0 || index >= kKeys) return;
    _queue.push_back({key, down});
}

void Keyboard::BeginFrame() {
    _down.reset();
    _up.reset();
    for (const Queued& q : _queue) {
        auto index = static_cast<size_t>(q.key);
        if (q.down) {
            // A repeated down of a held key is no new transition. A press and release in one batch
            // set both the down and up bits and leave the key not held.
            if (!_held.test(index)) _down.set(index);
            _held.set(index);
        } else {
            if (_held.test(index)) _up.set(index);
            _held.reset(index);
        }
    }
    _queue.clear();
}

}  // namespace Engine
