/*
 * Listens to the PhaseEnded event of the enemy controllers found when it is enabled and raises
 * LevelSuccess once the shared enemy list is empty.
 */
#include "game/flow/EndGameBehaviour.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/World.h"
#include "game/combat/EnemyController.h"

namespace Game::Scripts::Behaviours {

using Controllers::EnemyController;
using Engine::ComponentTypeBuilder;
using Engine::FindObjectsOfType;

void EndGameBehaviour::OnEnable() {
    _phaseEnded.clear();
    for (EnemyController* controller : FindObjectsOfType<EnemyController>()) {
        _phaseEnded.push_back(
            controller->PhaseEnded.Connect(this, &EndGameBehaviour::OnPhaseEnded));
    }
}

void EndGameBehaviour::OnDisable() {
    _phaseEnded.clear();
}

void EndGameBehaviour::OnPhaseEnded() {
    EnemyController* enemies = EnemyController::Instance();
    // A missing EnemyController instance counts as an empty list. OnEnable does not reset
    // _isGameEnded, so one component raises the success at most once.
    if ((enemies && !enemies->EnemyList.empty()) || _isGameEnded) return;
    _isGameEnded = true;
    LevelSuccess.Raise(true, _levelEndDelay);
}

void EndGameBehaviour::RegisterSettings(ComponentTypeBuilder<EndGameBehaviour> type) {
    type.Field("_levelEndDelay", &EndGameBehaviour::_levelEndDelay);
}

}  // namespace Game::Scripts::Behaviours
