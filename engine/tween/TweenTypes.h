#pragma once

namespace Engine {

// Registers the tween components for data files ("TweenPath": waypoints, duration,
// pathType "Linear" or "CatmullRom", ease by name such as "OutQuad", isLocal). Calling it
// again does no harm.
void RegisterTweenTypes();

}  // namespace Engine
