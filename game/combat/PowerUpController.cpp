/*
 * Replaces gates marked as used with new instances of one prefab that carry the old gate's value.
 * It works from a list of gates gathered by a scene search, taken on enable and again shortly
 * after each respawn pass. Between two searches the list is only a snapshot, so its entries are
 * checked before use.
 */
#include "game/combat/PowerUpController.h"

#include <vector>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "foundation/routines/CoroutineController.h"
#include "game/combat/PowerUpBehaviour.h"

namespace Game::Scripts::Controllers {

using Behaviours::PowerUpBehaviour;
using Engine::ComponentBlueprint;
using Engine::ComponentTypeBuilder;
using Engine::Destroy;
using Engine::FindObjectsOfType;
using Engine::Instantiate;
using Engine::Ref;
using Engine::Template;
using Engine::Value;

namespace {

// The gate template with its value setting replaced.
Template WithValue(const Template& gate, int value) {
    Template copy = gate;
    for (ComponentBlueprint& component : copy.root().components) {
        if (component.type != "PowerUpBehaviour") continue;
        // The old entry goes first, so the copied settings hold the value under this name once and
        // the appended one is the only one to read.
        std::erase_if(component.settings,
                      [](const Value::Member& m) { return m.first == "_powerUpValue"; });
        component.settings.emplace_back("_powerUpValue", value);
    }
    return copy;
}

}  // namespace

void PowerUpController::RefreshList() {
    _powerUpList.clear();
    for (PowerUpBehaviour* gate : FindObjectsOfType<PowerUpBehaviour>()) {
        _powerUpList.emplace_back(gate);
    }
}

void PowerUpController::RespawnPowerUps() {
    for (auto& ref : _powerUpList) {
        PowerUpBehaviour* gate = ref.get();
        // A gate already being destroyed was replaced by an earlier pass. Without this test a
        // second call before the list is rebuilt would spawn another copy of it.
        if (!gate || gate->gameObject().IsDestroying() || !gate->IsUsed()) continue;
        RespawnPowerUp(*gate, gate->PowerUpValue());
        Destroy(gate->gameObject());
    }
    // The search waits 0.1 seconds, so that it finds the new gates and no longer the destroyed
    // ones. The controller may itself be gone by then, hence the Ref instead of a plain this.
    Ref<PowerUpController> self(this);
    KorvexCoroutine::CoroutineController::DoAfterGivenTime(
        0.1f,
        [self] {
            if (self) self->RefreshList();
        },
        std::nullopt, false, true);
}

void PowerUpController::RespawnPowerUp(PowerUpBehaviour& gate, int value) {
    if (!_powerUpPrefab) return;
    Template fresh = WithValue(*_powerUpPrefab, value);
    Instantiate(fresh, gate.transform().position(), gate.transform().rotation(), &transform());
}

void PowerUpController::RegisterSettings(ComponentTypeBuilder<PowerUpController> type) {
    type.Field("_powerUpPrefab", &PowerUpController::_powerUpPrefab);
}

}  // namespace Game::Scripts::Controllers
