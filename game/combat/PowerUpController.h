#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Template;
}

namespace Game::Scripts::Behaviours {
class PowerUpBehaviour;
}

namespace Game::Scripts::Controllers {

// Replaces the used gates by fresh copies of the same value when a shot is over.
class PowerUpController : public Engine::Component {
public:
    static PowerUpController* Instance() { return _instance.get(); }

    void RespawnPowerUps();
    void RespawnPowerUp(Behaviours::PowerUpBehaviour& gate, int value);

    void Awake() override { _instance = this; }
    void OnEnable() override { RefreshList(); }

    static void RegisterSettings(Engine::ComponentTypeBuilder<PowerUpController> type);

private:
    void RefreshList();

    // The gate that respawns copy.
    const Engine::Template* _powerUpPrefab = nullptr;

    static inline Engine::Ref<PowerUpController> _instance;
    std::vector<Engine::Ref<Behaviours::PowerUpBehaviour>> _powerUpList;
};

}  // namespace Game::Scripts::Controllers
