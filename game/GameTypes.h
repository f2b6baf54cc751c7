#pragma once

namespace Game {

// Registers every component type the game's data files may name: the engine's, the
// navigation framework's, the combat ones, the level rules, tutorials and confetti, the game
// flow and the screens; and names the game's layers (content/TagsAndLayers.json). Calling it
// again changes nothing.
void RegisterGameTypes();

}  // namespace Game
