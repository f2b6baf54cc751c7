#include "game/combat/PowerUpBehaviour.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/effects/Renderer.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "generated/TagsAndLayers.h"

namespace Game::Scripts::Behaviours {

using Controllers::BulletController;

namespace {

// The wall dissolves by twice this step every this many seconds.
constexpr float kDissolveInterval = 0.03f;

}  // namespace

void PowerUpBehaviour::OnEnable() {
    _collider = gameObject().GetComponent<Engine::Collider>();
    if (_powerUpText) _powerUpText->SetText("+" + std::to_string(_powerUpValue));
}

void PowerUpBehaviour::OnTriggerEnter(Engine::Collider& other) {
    if (_isUsed || !other.gameObject().CompareTag(Tags::Bullet)) return;
    auto* bullet = other.gameObject().GetComponent<BulletBehaviour>();
    if (bullet) bullet->SetSpeed(std::min(bullet->Speed() + Boost(), _maxBulletSpeed));
    Use();
    Engine::Vector3 position = other.transform().position();
    Engine::Quaternion rotation = other.transform().rotation();
    for (int i = 0; i < _powerUpValue; ++i) {
        StartCoroutine(SpawnBullet(i, position, rotation));
    }
}

void PowerUpBehaviour::Use() {
    if (_collider) _collider->SetEnabled(false);
    if (_powerUpText) _powerUpText->gameObject().SetActive(false);
    _isUsed = true;
    BreakSides();
    StartCoroutine(Dissolve());
}

Engine::Routine PowerUpBehaviour::SpawnBullet(int index, Engine::Vector3 position,
                                              Engine::Quaternion rotation) {
    co_yield Engine::Wait::Seconds(_bulletInstantiateDelay * static_cast<float>(index + 1));
    if (_bullet) Engine::Instantiate(*_bullet, position, rotation, transform().parent());
    BulletController* bullets = BulletController::Instance();
    if (!bullets) co_return;
    float boost = std::clamp(Boost(), 0.0f, _maxBulletSpeed);
    for (BulletBehaviour* flying : bullets->ActiveBullets) {
        flying->SetSpeed(flying->Speed() + boost);
    }
}

void PowerUpBehaviour::BreakSides() {
    Engine::Vector3 r = Engine::Random::insideUnitSphere() / 2;
    for (Engine::GameObject* side : _sides) {
        if (!side) continue;
        auto& body = side->AddComponent<Engine::Rigidbody>();
        Engine::Vector3 l = side->transform().localPosition();
        body.AddForce(2 * l, Engine::ForceMode::Impulse);
        body.AddForceAtPosition(0.85f * (2 * l), side->transform().TransformPoint(l + r),
                                Engine::ForceMode::Impulse);
    }
}

Engine::Routine PowerUpBehaviour::Dissolve() {
    float level = 0;
    do {
        level += kDissolveInterval * 2;
        if (_wall && _wall->material()) _wall->material()->SetFloat(s_level, level);
        co_yield Engine::Wait::Seconds(kDissolveInterval);
    } while (level < 1);
}

void PowerUpBehaviour::RegisterSettings(Engine::ComponentTypeBuilder<PowerUpBehaviour> type) {
    type.Field("_powerUpValue", &PowerUpBehaviour::_powerUpValue)
        .Field("_powerUpText", &PowerUpBehaviour::_powerUpText)
        .Field("_sides", &PowerUpBehaviour::_sides)
        .Field("_wall", &PowerUpBehaviour::_wall)
        .Field("_bulletInstantiateDelay", &PowerUpBehaviour::_bulletInstantiateDelay)
        .Field("_bullet", &PowerUpBehaviour::_bullet)
        .Field("_bulletSpeedMultiplier", &PowerUpBehaviour::_bulletSpeedMultiplier)
        .Field("_maxBulletSpeed", &PowerUpBehaviour::_maxBulletSpeed);
}

}  // namespace Game::Scripts::Behaviours
