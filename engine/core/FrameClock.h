#pragma once

#include <chrono>

namespace Engine {

// Measures real frame durations for the app's loop, which feeds them to World::Step.
// Tests step the world with fixed durations instead.
class FrameClock {
public:
    FrameClock() : _last(std::chrono::steady_clock::now()) {}

    // Seconds since the previous call (or since construction).
    float Tick() {
        auto now = std::chrono::steady_clock::now();
        std::chrono::duration<float> d = now - _last;
        _last = now;
        return d.count();
    }

private:
    std::chrono::steady_clock::time_point _last;
};

}  // namespace Engine
