/*
 * Turns bullet contacts into lost health and, at zero, into a death. The trigger handler finds the
 * bullet's flight direction and passes it to ApplyHit, which updates label, sound and vibration
 * and then branches: a survivor turns and plays its hit animation, while a killed enemy goes
 * through Die and then Fling. Die reports to EnemyController, whose shrinking list tells ApplyHit
 * whether this was the last kill. A separate component turns the health label to the camera.
 */
#include "game/combat/EnemyBehaviour.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/combat/BulletBehaviour.h"
#include "game/combat/BulletController.h"
#include "game/combat/CameraController.h"
#include "game/combat/EnemyController.h"
#include "game/model/Vibrations.h"
#include "generated/TagsAndLayers.h"

namespace Game::Scripts::Behaviours {

using Controllers::BulletController;
using Controllers::CameraController;
using Controllers::EnemyController;
using Engine::Animator;
using Engine::Camera;
using Engine::Collider;
using Engine::ComponentTypeBuilder;
using Engine::Destroy;
using Engine::ForceMode;
using Engine::GameObject;
using Engine::Instantiate;
using Engine::Rigidbody;
using Engine::Text;
using Engine::Vector3;

const int EnemyBehaviour::TakenHit = Animator::StringToHash("takenHit");

namespace {

// How long the death burst's object stays, in game time.
constexpr float kDeathBurstSeconds = 2;

}  // namespace

void EnemyBehaviour::Start() {
    // The text is expected on the first child of the health object; without it the enemy still
    // takes hits, just with no number shown.
    if (_healthObject && _healthObject->transform().childCount() > 0) {
        _healthText = _healthObject->transform().GetChild(0)->gameObject().GetComponent<Text>();
    }
    _animator = gameObject().GetComponentInChildren<Animator>();
    _hitCollider = gameObject().GetComponent<Collider>();
    _rigidbodyList = gameObject().GetComponentsInChildren<Rigidbody>();
    if (_healthText) _healthText->SetText(std::to_string(_health));
}

void EnemyBehaviour::OnTriggerEnter(Collider& other) {
    GameObject& bullet = other.gameObject();
    if (!bullet.CompareTag(Tags::Bullet)) return;
    EnemyController* enemies = EnemyController::Instance();
    // With one enemy left the bullet ends at this contact, whatever health remains; with more it
    // flies on and can hit others. The bullet is still read below, so this relies on Destroy
    // taking effect after the handler.
    if (enemies && enemies->EnemyList.size() == 1) Destroy(bullet);
    auto* flight = bullet.GetComponent<BulletBehaviour>();
    ApplyHit(flight ? flight->Direction() : bullet.transform().forward());
}

void EnemyBehaviour::ApplyHit(Vector3 direction) {
    --_health;
    if (_healthText) _healthText->SetText(std::to_string(_health));
    Engine::AudioSource::PlayCue(gameObject(), _health <= 0 ? "death" : "hit");
    Helpers::Vibrate(_health <= 0 ? Helpers::VibrationMoment::Kill : Helpers::VibrationMoment::Hit);
    if (_health <= 0) {
        // Die comes first: it frees the ragdoll bodies, since a kinematic body ignores the force
        // that Fling adds, and it takes this enemy off the list, which the emptiness test below
        // depends on.
        Die();
        Fling(direction);
        EnemyController* enemies = EnemyController::Instance();
        CameraController* camera = CameraController::Instance();
        if (enemies && enemies->EnemyList.empty() && camera) camera->OnLastKill(direction);
        return;
    }
    transform().LookAt(transform().position() + direction);
    if (_animator) _animator->SetTrigger(TakenHit);
    BulletController* bullets = BulletController::Instance();
    CameraController* camera = CameraController::Instance();
    // A bullet leaves ActiveBullets in its OnDestroy, so the one that hit is normally still
    // counted: 1 means that no other is in flight.
    if (bullets && camera && bullets->ActiveBullets.size() <= 1) camera->OnShootEnded();
}

void EnemyBehaviour::Fling(Vector3 direction) {
    if (!_chestRigidbody) return;
    if (_deathBurst) {
        Vector3 at = _chestRigidbody->transform().position();
        if (GameObject* burst = Instantiate(*_deathBurst, at, Engine::Quaternion::identity(),
                                            transform().parent())) {
            Destroy(*burst, kDeathBurstSeconds);
        }
    }
    // Away along the shot and up, tumbling about the axis across it.
    Vector3 along = Vector3(direction.x, 0, direction.z).normalized();
    // VelocityChange ignores mass, so the settings act as speeds: the defaults of 50 and 0 throw
    // the chest level at 50 metres per second.
    _chestRigidbody->AddForce(along * _receivedBulletForce + Vector3::up() * _receivedBulletLift,
                              ForceMode::VelocityChange);
    // For a shot along (0, 0, 1) the axis is (1, 0, 0), which carries the top of the body forwards
    // with the shot.
    _chestRigidbody->SetAngularVelocity(Vector3::Cross(Vector3::up(), along) * _receivedSpin);
}

void EnemyBehaviour::Die() {
    if (EnemyController* enemies = EnemyController::Instance()) enemies->ApplyDeath(*this);
    if (_hitCollider) _hitCollider->SetEnabled(false);
    // An enabled animator would keep posing the bones against the physics.
    if (_animator) _animator->SetEnabled(false);
    for (Rigidbody* body : _rigidbodyList) {
        body->SetIsKinematic(false);
    }
    IsDead = true;
    if (_healthObject) _healthObject->SetActive(false);
}

void EnemyHealthUIBehaviour::Awake() {
    // The camera is looked up once, so a later change of main camera is not followed.
    if (Camera* main = Camera::main()) _cam = &main->gameObject();
}

void EnemyHealthUIBehaviour::Update() {
    if (_cam) transform().LookAt(_cam->transform().position());
}

void EnemyBehaviour::RegisterSettings(ComponentTypeBuilder<EnemyBehaviour> type) {
    type.Field("IsRunTrigger", &EnemyBehaviour::IsRunTrigger)
        .Field("_health", &EnemyBehaviour::_health)
        .Field("_receivedBulletForce", &EnemyBehaviour::_receivedBulletForce)
        .Field("_receivedBulletLift", &EnemyBehaviour::_receivedBulletLift)
        .Field("_receivedSpin", &EnemyBehaviour::_receivedSpin)
        .Field("_chestRigidbody", &EnemyBehaviour::_chestRigidbody)
        .Field("_healthObject", &EnemyBehaviour::_healthObject)
        .Field("_deathBurst", &EnemyBehaviour::_deathBurst);
}

}  // namespace Game::Scripts::Behaviours
