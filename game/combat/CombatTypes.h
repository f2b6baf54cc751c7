#pragma once

namespace Game {

// Registers the combat components (input, player, bullets, indicator, enemies, power-ups,
// camera) for data files. Calling it again changes nothing.
void RegisterCombatTypes();

}  // namespace Game
