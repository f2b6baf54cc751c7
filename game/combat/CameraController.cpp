/*
 * Sets the camera priorities and drives the response to last kills and ended shots. OnLastKill
 * starts the slow motion, Update advances it on unscaled time and OnDisable stops it.
 * EnemyBehaviour makes both calls: one for the kill that empties the enemy list, the other for a
 * survived hit with no other bullet in flight.
 */
#include "game/combat/CameraController.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Input.h"
#include "game/combat/PowerUpController.h"

namespace Game::Scripts::Controllers {

using Engine::ComponentTypeBuilder;
using Engine::Input;
using Engine::KeyCode;

void CameraController::OnEnable() {
    if (_playerCam) _playerCam->SetPriority(_highPriority);
    if (_bulletCam) _bulletCam->SetPriority(_lowPriority);
}

void CameraController::OnDisable() {
    // Update does not run on a disabled component, so nothing would advance the slow motion to its
    // end.
    _slowMotion.Stop();
}

void CameraController::OnLastKill(Engine::Vector3 direction) {
    _slowMotion.Start();
    if (!_playerCam || !_playerCam->isLive()) return;
    // A short kick forwards and along the shot, on real time like the slow motion.
    Engine::Transform& cam = _playerCam->transform();
    // A shot straight along the view gives a kick of 1.2 + 0.3 = 1.5, one straight at the camera
    // 0.9.
    Engine::Vector3 kick = cam.forward() * 1.2f + direction.normalized() * 0.3f;
    Engine::Tweens::DOPunchPosition(cam, kick, 0.4f, 8, 0.5f).SetUpdate(true).SetLink(&cam);
}

void CameraController::Update() {
    // The game's pause holds the slow motion where it is, for the resume.
    if (!Engine::Time::paused()) _slowMotion.Advance(Engine::Time::unscaledDeltaTime());
    if (!Input::GetKeyDown(KeyCode::C)) return;
    // The flag starts false, so the first press switches the second camera off and the player
    // camera on; the next press swaps them.
    if (_secondCam) _secondCam->gameObject().SetActive(_firstCamEnabled);
    if (_playerCam) _playerCam->gameObject().SetActive(!_firstCamEnabled);
    _firstCamEnabled = !_firstCamEnabled;
}

void CameraController::OnShootEnded() {
    if (PowerUpController* powerUps = PowerUpController::Instance()) powerUps->RespawnPowerUps();
}

void CameraController::RegisterSettings(ComponentTypeBuilder<CameraController> type) {
    type.Field("_playerCam", &CameraController::_playerCam)
        .Field("_bulletCam", &CameraController::_bulletCam)
        .Field("_secondCam", &CameraController::_secondCam)
        .Field("_lowPriority", &CameraController::_lowPriority)
        .Field("_highPriority", &CameraController::_highPriority);
}

}  // namespace Game::Scripts::Controllers
