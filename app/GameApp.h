#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/FrameDriver.h"

namespace Engine {
class Template;
class World;
}  // namespace Engine

namespace App {

// The resource of the first scene.
inline constexpr const char* FirstScene = "Scenes/Main";

// One run of the game, frame by frame, for front ends whose platform calls them once per
// frame (the browser) rather than letting them loop. Start builds the first scene; Frame steps
// it with the front end's next frame until the run ends; Finish sends the application's quit
// (the player's values are saved) and gives the exit status.
class GameSession {
public:
    GameSession(const AppOptions& options, std::ostream& out);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // False when the first scene does not load (the error is logged).
    bool Start();
    // One frame; false once the run has ended (the front end, the game or RequestStop).
    bool Frame(FrameDriver& driver);
    // 0, or 1 when the first scene did not load or an error was logged.
    int Finish();

    // The running world; null before Start.
    Engine::World* world();
    // The frames stepped so far, and the errors (and exceptions) logged since the session was
    // made.
    std::int64_t frames() const;
    int errorsLogged() const;

private:
    struct State;
    std::unique_ptr<State> _state;
};

// Runs the game: builds the first scene and steps it with the front end's frames until the
// front end ends the run, the game asks to quit, or RequestStop is called; then the
// application's quit is sent (the player's values are saved). Run lines and the summary go
// to `out`. Returns the exit status: 0, or 1 when the first scene does not load or an error
// was logged.
int RunGame(const AppOptions& options, FrameDriver& driver, std::ostream& out);

// Asks the running game to end after the current frame; safe to call from a signal handler.
void RequestStop();

}  // namespace App
