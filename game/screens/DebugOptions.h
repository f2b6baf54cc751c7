#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The debug options: clear the stored preferences, read and set the level number. The
// options page in the window and the app's --debug flag both act through these.
namespace Game::DebugOptions {

// Deletes every stored preference and puts the player's values back to a first launch's.
void ClearPreferences();
std::int32_t Level();
// Stores the level number (1 and up), saved at once.
void SetLevel(std::int32_t level);

// Runs one action: "show" opens the page (when the scene has the navigation), "clear-prefs" and
// "level=N" act as its buttons do, "coins=N" stores the coin balance, "shop" and "pause" open
// the shop and the pause menu once the level is in play (for a picture of them). Returns what
// the page then shows ("level 3", "coins 500"), or nothing for an unknown action.
std::optional<std::string> Run(std::string_view action);

}  // namespace Game::DebugOptions
