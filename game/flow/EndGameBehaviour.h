#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Game::Scripts::Behaviours {

// Turns the end of the enemy list into the level's success.
class EndGameBehaviour : public Engine::Component {
public:
    // (success, delay seconds)
    static inline Engine::Event<bool, float> LevelSuccess;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<EndGameBehaviour> type);

private:
    void OnPhaseEnded();

    float _levelEndDelay = 0.5f;

    std::vector<Engine::ScopedConnection> _phaseEnded;  // one per enemy controller
    bool _isGameEnded = false;
};

}  // namespace Game::Scripts::Behaviours
