#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/FrameDriver.h"

namespace Engine {
class Template;
}

namespace App {

// The resource of the first scene.
inline constexpr const char* FirstScene = "Scenes/Main";

// Runs the game: builds the first scene and steps it with the front end's frames until the
// front end ends the run, the game asks to quit, or RequestStop is called; then the
// application's quit is sent (the player's values are saved). Run lines and the summary go
// to `out`. Returns the exit status: 0, or 1 when the first scene does not load or an error
// was logged.
int RunGame(const AppOptions& options, FrameDriver& driver, std::ostream& out);

// Asks the running game to end after the current frame; safe to call from a signal handler.
void RequestStop();

// The level list of the scene's level-run controller, read from the template itself.
std::vector<std::string> LevelListOf(const Engine::Template& scene);

}  // namespace App
