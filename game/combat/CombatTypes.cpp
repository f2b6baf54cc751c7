/*
 * Registers the combat component types under the names that data files use for them. There are two
 * routes: RegisterComponent takes types such as BulletBehaviour and EnemyBehaviour, which declare
 * RegisterSettings, and ComponentTypes::Register takes types such as BulletController and
 * EnemyController, which declare none. The function keeps no state of its own.
 */
#include "game/combat/CombatTypes.h"

#include "engine/core/ComponentTypes.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/combat/CameraController.h"
#include "game/combat/EnemyBehaviour.h"
#include "game/combat/EnemyController.h"
#include "game/combat/IndicatorBehaviour.h"
#include "game/combat/InputController.h"
#include "game/combat/MagazineController.h"
#include "game/combat/PlayerBehaviour.h"
#include "game/combat/PowerUpBehaviour.h"
#include "game/combat/PowerUpController.h"
#include "game/combat/ShopLooks.h"

namespace Game {

using namespace Scripts::Behaviours;
using namespace Scripts::Controllers;
using Engine::ComponentTypes;
using Engine::RegisterComponent;

// The strings match the class names but are separate literals: renaming a class leaves the data
// files' name as it is, while editing a string breaks data that still uses the old one.
void RegisterCombatTypes() {
    RegisterComponent<InputController>("InputController");
    RegisterComponent<PlayerBehaviour>("PlayerBehaviour");
    ComponentTypes::Register<PlayerFollowerBehaviour>("PlayerFollowerBehaviour");
    ComponentTypes::Register<MagazineController>("MagazineController");
    ComponentTypes::Register<BulletController>("BulletController");
    RegisterComponent<BulletBehaviour>("BulletBehaviour");
    RegisterComponent<BumperBehaviour>("BumperBehaviour");
    RegisterComponent<IndicatorBehaviour>("IndicatorBehaviour");
    RegisterComponent<IndicatorPartBehaviour>("IndicatorPartBehaviour");
    ComponentTypes::Register<EnemyController>("EnemyController");
    RegisterComponent<EnemyBehaviour>("EnemyBehaviour");
    ComponentTypes::Register<EnemyHealthUIBehaviour>("EnemyHealthUIBehaviour");
    RegisterComponent<PowerUpBehaviour>("PowerUpBehaviour");
    RegisterComponent<PowerUpController>("PowerUpController");
    RegisterComponent<CameraController>("CameraController");
    RegisterComponent<CharacterLook>("CharacterLook");
    RegisterComponent<TrailLook>("TrailLook");
}

}  // namespace Game
