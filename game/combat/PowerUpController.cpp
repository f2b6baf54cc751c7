#include "game/combat/PowerUpController.h"

#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "foundation/routines/CoroutineController.h"
#include "game/combat/PowerUpBehaviour.h"

namespace Game::Scripts::Controllers {

using Behaviours::PowerUpBehaviour;

namespace {

// The gate template with its value setting replaced.
Engine::Template WithValue(const Engine::Template& gate, int value) {
    Engine::Template copy = gate;
    for (Engine::ComponentBlueprint& component : copy.root().components) {
        if (component.type != "PowerUpBehaviour") continue;
        std::erase_if(component.settings,
                      [](const Engine::Value::Member& m) { return m.first == "_powerUpValue"; });
        component.settings.emplace_back("_powerUpValue", value);
    }
    return copy;
}

}  // namespace

void PowerUpController::RefreshList() {
    _powerUpList.clear();
    for (PowerUpBehaviour* gate : Engine::FindObjectsOfType<PowerUpBehaviour>()) {
        _powerUpList.emplace_back(gate);
    }
}

void PowerUpController::RespawnPowerUps() {
    for (auto& ref : _powerUpList) {
        PowerUpBehaviour* gate = ref.get();
        if (!gate || gate->gameObject().IsDestroying() || !gate->IsUsed()) continue;
        RespawnPowerUp(*gate, gate->PowerUpValue());
        Engine::Destroy(gate->gameObject());
    }
    Engine::Ref<PowerUpController> self(this);
    KorvexCoroutine::CoroutineController::DoAfterGivenTime(
        0.1f,
        [self] {
            if (self) self->RefreshList();
        },
        std::nullopt, false, true);
}

void PowerUpController::RespawnPowerUp(PowerUpBehaviour& gate, int value) {
    if (!_powerUpPrefab) return;
    Engine::Template fresh = WithValue(*_powerUpPrefab, value);
    Engine::Instantiate(fresh, gate.transform().position(), gate.transform().rotation(),
                        &transform());
}

void PowerUpController::RegisterSettings(Engine::ComponentTypeBuilder<PowerUpController> type) {
    type.Field("_powerUpPrefab", &PowerUpController::_powerUpPrefab);
}

}  // namespace Game::Scripts::Controllers
