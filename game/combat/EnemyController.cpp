/*
 * Keeps the level's list of living enemies and announces when a death empties it.
 */
#include "game/combat/EnemyController.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/PlayerBehaviour.h"

namespace Game::Scripts::Controllers {

using Engine::FindObjectOfType;

void EnemyController::Awake() {
    _instance = this;
    // Enemies added as children after this point are not counted.
    EnemyList = gameObject().GetComponentsInChildren<Behaviours::EnemyBehaviour>();
    _player = FindObjectOfType<Behaviours::PlayerBehaviour>();
}

void EnemyController::ApplyDeath(Behaviours::EnemyBehaviour& enemy) {
    // Erased before the event is raised, so PhaseEnded listeners already see an empty list.
    std::erase(EnemyList, &enemy);
    if (enemy.IsRunTrigger && _player) _player->ReadyToRun = true;
    if (EnemyList.empty()) PhaseEnded.Raise();
}

}  // namespace Game::Scripts::Controllers
