#pragma once

#include <bitset>
#include <vector>

#include "engine/ui/KeyCode.h"

namespace Engine {

// Key state for one world: queued key events are taken in at the start of a frame, and a
// key reads as "down" (or "up") for that whole frame.
class Keyboard {
public:
    void Queue(KeyCode key, bool down);
    // Clears the last frame's transitions and applies the queued events in order.
    void BeginFrame();

    bool GetKeyDown(KeyCode key) const { return Test(_down, key); }
    bool GetKey(KeyCode key) const { return Test(_held, key); }
    bool GetKeyUp(KeyCode key) const { return Test(_up, key); }

private:
    static constexpr size_t kKeys = 512;
    using Keys = std::bitset<kKeys>;
    static bool Test(const Keys& keys, KeyCode key);

    struct Queued {
        KeyCode key;
        bool down;
    };
    std::vector<Queued> _queue;
    Keys _held, _down, _up;
};

}  // namespace Engine
