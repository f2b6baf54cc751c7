#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Rigidbody;
}

namespace Game::Scripts::Behaviours {

// A bullet: flies straight at constant speed, moved once per physics step, and changes
// direction only at bumpers, each of which deflects it once.
class BulletBehaviour : public Engine::Component {
public:
    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    Engine::Vector3 Direction() const { return _direction; }

    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Engine::Collider& other) override;
    void OnDestroy() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<BulletBehaviour> type);

private:
    void Deflect(Engine::Transform& bumper);

    float _speed = 10;

    Engine::Vector3 _direction;
    Engine::Rigidbody* _rigidbody = nullptr;
    Engine::Transform* _transform = nullptr;
    std::vector<const Engine::Transform*> _reflectedBumpers;
};

// The punch of a bumper's visual part when a bullet bounces off it.
class BumperBehaviour : public Engine::Component {
public:
    void Start() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<BumperBehaviour> type);

private:
    Engine::Vector3 _initialScale = Engine::Vector3::one();

    Engine::Transform* _bumperTransform = nullptr;
    float _punch = 0.2f;
};

}  // namespace Game::Scripts::Behaviours
