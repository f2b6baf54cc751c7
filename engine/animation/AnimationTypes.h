#pragma once

namespace Engine {

// Registers the animation components for data files. "Animator": "defaultClip" (a clip
// name), "speed" (0 or more), and "clips", a list of
//   {"name": "Shoot", "duration": 0.4, "loop": false, "trigger": "Gunplay",
//    "next": "Idle", "events": [{"time": 0.15, "function": "Shoot"}]}
// where only the name is required. Calling it again does no harm.
void RegisterAnimationTypes();

}  // namespace Engine
