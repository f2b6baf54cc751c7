#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Behaviours {
class EnemyBehaviour;
class PlayerBehaviour;
}  // namespace Game::Scripts::Behaviours

namespace Game::Scripts::Controllers {

// The living enemies of a level, found among its children when it wakes. PhaseEnded is
// raised when the last of them dies.
class EnemyController : public Engine::Component {
public:
    static EnemyController* Instance() { return _instance.get(); }

    Engine::Event<> PhaseEnded;
    std::vector<Behaviours::EnemyBehaviour*> EnemyList;

    // Removes a dead enemy; a run trigger lets the player run on.
    void ApplyDeath(Behaviours::EnemyBehaviour& enemy);

    void Awake() override;

private:
    static inline Engine::Ref<EnemyController> _instance;
    Engine::Ref<Behaviours::PlayerBehaviour> _player;
};

}  // namespace Game::Scripts::Controllers
