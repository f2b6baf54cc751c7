#pragma once

#include <functional>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Event.h"
#include "foundation/singleton/SingletonBehaviour.h"

namespace Game::Scripts::Controllers {

// The game's spine: opens the loading panel, waits for the GM client, then runs level after
// level (the cover fades in, the level loads, play, the game-over panel, the next level). It
// reports each level's progress, the first finished level, advances the level number after a
// win, and saves the player's values when the application pauses or quits.
class GameController : public KorvexUtils::SingletonBehaviour<GameController> {
public:
    static inline Engine::Event<> InsufficientFundOccured;
    static inline Engine::Event<bool> Initialized;

    bool IsInitialized() const { return _isInitialized; }
    // Raises Initialized(value) when the value changes.
    void SetIsInitialized(bool value);

    // Runs the action at once when initialized, else once when Initialized(true) is raised.
    void DoAfterInitialized(std::function<void()> action);
    void InsufficientFunds();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<GameController> type);

protected:
    // Initializes the player's stats, switches multi-touch off, opens the loading panel and
    // waits for the GM client.
    void OnAwake() override;

private:
    void InitializeGame();
    void LoadMiniGame();
    void OnGameStarted();
    void OnGameEnded(bool success);

    bool _isInitialized = false;
    // Each run's start and end are heard once; a new run replaces what the last left.
    Engine::ScopedConnection _gameStarted, _gameEnded;
};

}  // namespace Game::Scripts::Controllers
