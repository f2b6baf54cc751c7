#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "foundation/singleton/SingletonBehaviour.h"

namespace Engine {
class Template;
}

namespace Game::Scripts::Behaviours {
class LevelBehaviour;
}

namespace Game::Scripts::Controllers {

// One level run: picks and instantiates the level for the player's level number, switches to
// the in-game panel, and one second after the level's end opens the game-over panel.
class InGameController : public KorvexUtils::SingletonBehaviour<InGameController> {
public:
    // Raised when the level is ready and play begins.
    static inline Engine::Event<> GameStarted;
    // Raised when the player leaves the game-over panel.
    static inline Engine::Event<bool> GameEnded;

    // The level names in play order, those without a level left out.
    const std::vector<std::string>& Levels() const { return _levelList; }
    Behaviours::LevelBehaviour* CurrentLevel() const { return _currentLevel.get(); }
    // The list entry the current level was made from; empty before the first level.
    const std::string& CurrentLevelName() const { return _currentLevelName; }

    // Loads the level run's level and starts it; the callback runs once play has begun.
    // Without a level to load the error is logged and nothing starts.
    void Initialize(std::function<void()> callback = {});
    // Destroys the current level's object.
    void Dispose();

    // True from the start of play until the level is decided.
    bool IsPlaying() const;
    // Ends the run in play as a lost one at once, without the end delay and the game-over
    // panel (so without a reward): GameEnded(false), on which the game controller stops the
    // level's progress step as not passed and loads the same level again. False, doing
    // nothing, when no run is in play.
    bool Restart();

    static void RegisterSettings(Engine::ComponentTypeBuilder<InGameController> type);

protected:
    // Checks the level list against the resources once: names without a level are logged and
    // left out, so that level numbers cycle through the levels that exist.
    void OnAwake() override;

private:
    const Engine::Template* GetLevelToLoad(int playerLevel);
    void OnLevelCompleted(bool isSuccess);
    static void StopTutorial();
    void StartGame();
    void EndGame(bool success);
    static Engine::Routine EndGameRoutine(bool success);

    // The level names in play order; the resource of name N is "Levels/Level_" + N.
    std::vector<std::string> _levelList;
    Engine::Ref<Behaviours::LevelBehaviour> _currentLevel;
    std::string _currentLevelName;
    Engine::ScopedConnection _levelCompleted;

    static inline const KorvexLog::KorLog Log{"InGameController", KorvexLog::DebugLevels::Info};
};

}  // namespace Game::Scripts::Controllers
