/*
 * Listens to the enemy controllers present when it is enabled and, each time one ends a phase,
 * checks whether enemies are left. When none are, it raises the level's success, once in the
 * component's life.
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
    _phaseList.clear();
    for (EnemyController* controller : FindObjectsOfType<EnemyController>()) {
        _phaseList.emplace_back(controller);
        controller->PhaseEnded.Add(this, &EndGameBehaviour::OnPhaseEnded);
    }
}

void EndGameBehaviour::OnDisable() {
    for (auto& controller : _phaseList) {
        // A controller may have been destroyed since OnEnable; its Ref is then empty and there is
        // nothing to unsubscribe from.
        if (controller) controller->PhaseEnded.Remove(this, &EndGameBehaviour::OnPhaseEnded);
    }
}

void EndGameBehaviour::OnPhaseEnded() {
    EnemyController* enemies = EnemyController::Instance();
    // A missing EnemyController instance counts as no enemies left. The flag is not cleared on
    // enable, so later phase ends stay silent.
    if ((enemies && !enemies->EnemyList.empty()) || _isGameEnded) return;
    _isGameEnded = true;
    LevelSuccess.Raise(true, _levelEndDelay);
}

void EndGameBehaviour::RegisterSettings(ComponentTypeBuilder<EndGameBehaviour> type) {
    type.Field("_levelEndDelay", &EndGameBehaviour::_levelEndDelay);
}

}  // namespace Game::Scripts::Behaviours
