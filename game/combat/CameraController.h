#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/combat/SlowMotion.h"

namespace Engine {
class VirtualCamera;
}

namespace Game::Scripts::Controllers {

// Puts the player camera above the bullet camera, toggles a second camera with the C key,
// and ends a shot by respawning the used power-up gates. The level's last kill plays in slow
// motion with a punch of the camera towards the shot.
class CameraController : public Engine::Component {
public:
    static CameraController* Instance() { return _instance.get(); }

    // The last bullet in flight has ended.
    void OnShootEnded();
    // The level's last enemy has died from a bullet flying along `direction`.
    void OnLastKill(Engine::Vector3 direction);
    bool InSlowMotion() const { return _slowMotion.running(); }

    void Awake() override { _instance = this; }
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<CameraController> type);

private:
    Engine::VirtualCamera* _playerCam = nullptr;
    Engine::VirtualCamera* _bulletCam = nullptr;
    Engine::VirtualCamera* _secondCam = nullptr;
    int _lowPriority = 1;
    int _highPriority = 10;

    static inline Engine::Ref<CameraController> _instance;
    bool _firstCamEnabled = false;
    SlowMotion _slowMotion;
};

}  // namespace Game::Scripts::Controllers
