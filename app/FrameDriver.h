#pragma once

#include <optional>

namespace Engine {
class World;
}

namespace App {

// What a front end reports to the app loop before a frame: the frame's length and the
// application's notifications. A headless run has only the clock; a windowed one adds the
// window's events (the window hidden or shown, focus, close).
struct FrameEvents {
    float deltaTime = 1.0f / 60;
    std::optional<bool> paused;   // the app went to the background (true) or came back
    std::optional<bool> focused;  // the app lost or gained the focus
    bool quit = false;            // the user asked to end (window closed)
};

// A front end of the app loop: the clock and the platform's events. The loop asks for the
// next frame's events, steps the world, then lets the front end finish the frame.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // The next frame's events; nothing when the front end has ended the run.
    virtual std::optional<FrameEvents> NextFrame(Engine::World& world) = 0;
    // After the world's frame (a windowed front end presents its picture here).
    virtual void EndFrame(Engine::World& /*world*/) {}
};

}  // namespace App
