#pragma once

namespace Game {

// Registers the game's screens for data files: the panels, their elements, the common
// overlays and popups, and the debug options page. Calling it again changes nothing.
void RegisterScreenTypes();

}  // namespace Game
