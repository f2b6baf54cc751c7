#pragma once

namespace Game {

// Registers every component type the game's data files may name: the engine's, the
// combat ones and the level rules, tutorials and confetti; and names the game's layers
// (content/TagsAndLayers.json). Calling it again changes nothing.
void RegisterGameTypes();

}  // namespace Game
