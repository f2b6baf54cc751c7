#include "game/combat/CombatTypes.h"

#include "engine/camera/IkChain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentTypes.h"
#include "engine/effects/Renderer.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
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

namespace Game {

using namespace Scripts::Behaviours;
using namespace Scripts::Controllers;
using Engine::ComponentTypes;

void RegisterCombatTypes() {
    ComponentTypes::Register<InputController>("InputController")
        .Field("InputType", &InputController::InputType)
        .Field("_raycastCatcher", &InputController::_raycastCatcher);
    ComponentTypes::Register<PlayerBehaviour>("PlayerBehaviour")
        .Field("_indicator", &PlayerBehaviour::_indicator)
        .Field("_bullet", &PlayerBehaviour::_bullet)
        .Field("_rotationPoint", &PlayerBehaviour::_rotationPoint);
    ComponentTypes::Register<PlayerFollowerBehaviour>("PlayerFollowerBehaviour");
    ComponentTypes::Register<MagazineController>("MagazineController");
    ComponentTypes::Register<BulletController>("BulletController");
    ComponentTypes::Register<BulletBehaviour>("BulletBehaviour")
        .Field("_speed", &BulletBehaviour::_speed);
    ComponentTypes::Register<BumperBehaviour>("BumperBehaviour")
        .Field("_bumperTransform", &BumperBehaviour::_bumperTransform)
        .Field("_punch", &BumperBehaviour::_punch);
    ComponentTypes::Register<IndicatorBehaviour>("IndicatorBehaviour")
        .Field("_ignoreLayer", &IndicatorBehaviour::_ignoreLayer)
        .Field("_ignoreLayerForColor", &IndicatorBehaviour::_ignoreLayerForColor)
        .Field("_firstLine", &IndicatorBehaviour::_firstLine)
        .Field("_reflectLine", &IndicatorBehaviour::_reflectLine)
        .Field("_defaultColor", &IndicatorBehaviour::_defaultColor)
        .Field("_indicatorGap", &IndicatorBehaviour::_indicatorGap);
    ComponentTypes::Register<IndicatorPartBehaviour>("IndicatorPartBehaviour")
        .Field("_colorTransitionDelay", &IndicatorPartBehaviour::_colorTransitionDelay);
    ComponentTypes::Register<EnemyController>("EnemyController");
    ComponentTypes::Register<EnemyBehaviour>("EnemyBehaviour")
        .Field("IsRunTrigger", &EnemyBehaviour::IsRunTrigger)
        .Field("_health", &EnemyBehaviour::_health)
        .Field("_receivedBulletForce", &EnemyBehaviour::_receivedBulletForce)
        .Field("_chestRigidbody", &EnemyBehaviour::_chestRigidbody)
        .Field("_healthObject", &EnemyBehaviour::_healthObject);
    ComponentTypes::Register<EnemyHealthUIBehaviour>("EnemyHealthUIBehaviour");
    ComponentTypes::Register<PowerUpBehaviour>("PowerUpBehaviour")
        .Field("_powerUpValue", &PowerUpBehaviour::_powerUpValue)
        .Field("_powerUpText", &PowerUpBehaviour::_powerUpText)
        .Field("_sides", &PowerUpBehaviour::_sides)
        .Field("_wall", &PowerUpBehaviour::_wall)
        .Field("_bulletInstantiateDelay", &PowerUpBehaviour::_bulletInstantiateDelay)
        .Field("_bullet", &PowerUpBehaviour::_bullet)
        .Field("_bulletSpeedMultiplier", &PowerUpBehaviour::_bulletSpeedMultiplier)
        .Field("_maxBulletSpeed", &PowerUpBehaviour::_maxBulletSpeed);
    ComponentTypes::Register<PowerUpController>("PowerUpController")
        .Field("_powerUpPrefab", &PowerUpController::_powerUpPrefab);
    ComponentTypes::Register<CameraController>("CameraController")
        .Field("_playerCam", &CameraController::_playerCam)
        .Field("_bulletCam", &CameraController::_bulletCam)
        .Field("_secondCam", &CameraController::_secondCam)
        .Field("_lowPriority", &CameraController::_lowPriority)
        .Field("_highPriority", &CameraController::_highPriority);
}

}  // namespace Game
