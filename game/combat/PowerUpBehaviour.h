#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"

namespace Engine {
class Renderer;
class Template;
class Text;
}  // namespace Engine

namespace Game::Scripts::Behaviours {

class BulletBehaviour;

// A gate labelled "+N": the first bullet through it speeds up, then N more bullets follow
// from where it entered, each speeding up every bullet in flight. A used gate breaks apart
// and its wall dissolves.
class PowerUpBehaviour : public Engine::Component {
public:
    static constexpr const char* s_level = "_Level";

    int PowerUpValue() const { return _powerUpValue; }
    void SetPowerUpValue(int value) { _powerUpValue = value; }
    bool IsUsed() const { return _isUsed; }

    void OnEnable() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<PowerUpBehaviour> type);

private:
    float Boost() const { return _bulletSpeedMultiplier * static_cast<float>(_powerUpValue); }
    void Use();
    void BreakSides();
    Engine::Routine SpawnBullet(int index, Engine::Vector3 position, Engine::Quaternion rotation);
    Engine::Routine Dissolve();

    int _powerUpValue = 1;
    Engine::Text* _powerUpText = nullptr;
    std::vector<Engine::GameObject*> _sides;
    Engine::Renderer* _wall = nullptr;
    float _bulletInstantiateDelay = 0.1f;
    const Engine::Template* _bullet = nullptr;
    float _bulletSpeedMultiplier = 2;
    float _maxBulletSpeed = 35;

    Engine::Collider* _collider = nullptr;
    bool _isUsed = false;
};

}  // namespace Game::Scripts::Behaviours
