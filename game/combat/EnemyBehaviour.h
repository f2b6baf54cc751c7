#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace Engine {
class Animator;
class Rigidbody;
class Template;
class Text;
}  // namespace Engine

namespace Game::Scripts::Behaviours {

// An enemy with hit points shown on a floating label. Each bullet contact costs one; a
// killed enemy bursts and becomes a ragdoll thrown along the bullet's flight and up, tumbling.
class EnemyBehaviour : public Engine::Component {
public:
    static const int TakenHit;

    bool IsDead = false;
    bool IsRunTrigger = false;

    void Start() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    int Health() const { return _health; }
    static void RegisterSettings(Engine::ComponentTypeBuilder<EnemyBehaviour> type);

private:
    void ApplyHit(Engine::Vector3 direction);
    void Die();
    void Fling(Engine::Vector3 direction);

    int _health = 1;
    float _receivedBulletForce = 50;  // metres per second along the shot
    float _receivedBulletLift = 0;    // and up
    float _receivedSpin = 0;          // radians per second, about the axis across the shot
    Engine::Rigidbody* _chestRigidbody = nullptr;
    Engine::GameObject* _healthObject = nullptr;
    const Engine::Template* _deathBurst = nullptr;  // an effect placed at the chest on death

    Engine::Text* _healthText = nullptr;
    Engine::Animator* _animator = nullptr;
    Engine::Collider* _hitCollider = nullptr;
    std::vector<Engine::Rigidbody*> _rigidbodyList;
};

// Keeps a health label turned towards the main camera.
class EnemyHealthUIBehaviour : public Engine::Component {
public:
    void Awake() override;
    void Update() override;

private:
    Engine::Ref<Engine::GameObject> _cam;
};

}  // namespace Game::Scripts::Behaviours
