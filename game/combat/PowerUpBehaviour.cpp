/*
 * Runs a gate's single use, from the trigger hit to the extra bullets. OnTriggerEnter speeds up
 * the bullet that entered, calls Use to close the gate and start its break-up, then starts one
 * SpawnBullet routine per extra bullet. These routines and Dissolve run on this component after
 * the handler has returned. _isUsed is set once and not cleared here, so a gate works a single
 * time.
 */
#include "game/combat/PowerUpBehaviour.h"

#include <algorithm>
#include <string>

#include "engine/audio/AudioSource.h"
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
using Engine::Collider;
using Engine::ComponentTypeBuilder;
using Engine::ForceMode;
using Engine::GameObject;
using Engine::Instantiate;
using Engine::Quaternion;
using Engine::Rigidbody;
using Engine::Routine;
using Engine::Vector3;
using Engine::Wait;
namespace Random = Engine::Random;

namespace {

// The wall dissolves by twice this step every this many seconds.
constexpr float kDissolveInterval = 0.03f;

}  // namespace

void PowerUpBehaviour::OnEnable() {
    _collider = gameObject().GetComponent<Collider>();
    // The label is written on enabling, so a value set later does not show until the next
    // enabling.
    if (_powerUpText) _powerUpText->SetText("+" + std::to_string(_powerUpValue));
}

void PowerUpBehaviour::OnTriggerEnter(Collider& other) {
    if (_isUsed || !other.gameObject().CompareTag(Tags::Bullet)) return;
    auto* bullet = other.gameObject().GetComponent<BulletBehaviour>();
    // The entering bullet is capped: with the default settings a speed of 34 plus a boost of 2
    // gives 35, not 36.
    if (bullet) bullet->SetSpeed(std::min(bullet->Speed() + Boost(), _maxBulletSpeed));
    Use();
    Engine::AudioSource::PlayCue(gameObject(), "pass");
    // The pose is copied here because the routines run after a delay, when the bullet may have
    // moved on or be gone.
    Vector3 position = other.transform().position();
    Quaternion rotation = other.transform().rotation();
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

// The parameters are taken by value, since the coroutine outlives the caller's variables. With the
// default delay, indexes 0, 1 and 2 spawn after 0.1, 0.2 and 0.3 seconds, so the copies follow one
// another instead of overlapping.
Routine PowerUpBehaviour::SpawnBullet(int index, Vector3 position, Quaternion rotation) {
    co_yield Wait::Seconds(_bulletInstantiateDelay * static_cast<float>(index + 1));
    if (_bullet) Instantiate(*_bullet, position, rotation, transform().parent());
    BulletController* bullets = BulletController::Instance();
    if (!bullets) co_return;
    // The clamp bounds the boost itself: a negative one adds nothing. A "+3" gate with the default
    // multiplier adds 2 * 3 = 6 for each copy it spawns.
    float boost = std::clamp(Boost(), 0.0f, _maxBulletSpeed);
    for (BulletBehaviour* flying : bullets->ActiveBullets) {
        flying->SetSpeed(flying->Speed() + boost);
    }
}

void PowerUpBehaviour::BreakSides() {
    // One random offset, at most 0.5 long, is shared by all sides.
    Vector3 r = Random::insideUnitSphere() / 2;
    for (GameObject* side : _sides) {
        if (!side) continue;
        auto& body = side->AddComponent<Rigidbody>();
        Vector3 l = side->transform().localPosition();
        // The push grows with the side's distance from its parent's origin: a side at (1, 0, 0)
        // gets an impulse of (2, 0, 0). The second, 0.85 times as strong, acts away from the
        // centre and so adds spin.
        body.AddForce(2 * l, ForceMode::Impulse);
        body.AddForceAtPosition(0.85f * (2 * l), side->transform().TransformPoint(l + r),
                                ForceMode::Impulse);
    }
}

Routine PowerUpBehaviour::Dissolve() {
    float level = 0;
    // Each step adds 0.06, so the loop takes 17 steps, about half a second, and ends at 1.02, just
    // past full.
    do {
        level += kDissolveInterval * 2;
        if (_wall && _wall->material()) _wall->material()->SetFloat(s_level, level);
        co_yield Wait::Seconds(kDissolveInterval);
    } while (level < 1);
}

void PowerUpBehaviour::RegisterSettings(ComponentTypeBuilder<PowerUpBehaviour> type) {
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
