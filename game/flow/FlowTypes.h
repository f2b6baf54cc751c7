#pragma once

namespace Game {

// Registers the level rules (the level's root, its end, obstacles, confetti), the tutorials and
// the game flow's controllers for data files. Calling it again changes nothing.
void RegisterFlowTypes();

}  // namespace Game
