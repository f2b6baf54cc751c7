#pragma once

namespace Engine::FrameHooks {

// Work of the platform's services at the start of each frame: the answers and callbacks
// they deliver on the main thread. A service adds its hook when it is first used, so the
// frame runs whatever services there are without naming them.
using Hook = void (*)();

// Adds a hook, once: adding one again changes nothing. Hooks run in the order added.
void Add(Hook hook);
// Runs every hook; the frame calls it at its start. A hook may add another, which runs
// from the next frame on.
void RunAll();

}  // namespace Engine::FrameHooks
