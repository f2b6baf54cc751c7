/*
 * Flies bullets through the physics step and bounces them off bumpers, while the bumper plays its
 * own reaction to the contact. Enabling a bullet puts it on BulletController's list and takes its
 * heading from the transform; destroying it takes it off again, which can end the level. In
 * between, the stored direction drives the movement until a bumper contact replaces it. The bumper
 * side changes no bullet state.
 */
#include "game/combat/BulletBehaviour.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tweens.h"
#include "game/combat/BulletController.h"
#include "generated/TagsAndLayers.h"

namespace Game::Scripts::Behaviours {

using Controllers::BulletController;
using Engine::Collider;
using Engine::ComponentTypeBuilder;
using Engine::Rigidbody;
using Engine::Transform;
using Engine::Vector3;
namespace Time = Engine::Time;
namespace Tweens = Engine::Tweens;

void BulletBehaviour::OnEnable() {
    if (BulletController* bullets = BulletController::Instance()) bullets->Activate(*this, true);
    _rigidbody = gameObject().GetComponent<Rigidbody>();
    _transform = &transform();
    _direction = _transform->forward();
}

void BulletBehaviour::FixedUpdate() {
    if (!_rigidbody) return;
    _rigidbody->MovePosition(_rigidbody->position() + _direction * _speed * Time::fixedDeltaTime());
}

void BulletBehaviour::OnTriggerEnter(Collider& other) {
    if (other.gameObject().CompareTag(Tags::Bumper)) Deflect(other.transform());
}

void BulletBehaviour::Deflect(Transform& bumper) {
    // A bumper already in the list is ignored from then on, so touching it again cannot turn the
    // bullet a second time.
    if (std::find(_reflectedBumpers.begin(), _reflectedBumpers.end(), &bumper) !=
        _reflectedBumpers.end()) {
        return;
    }
    _reflectedBumpers.push_back(&bumper);
    // Mirrors the flight with the bumper's forward as the normal: (0, 0, 1) against (0.707, 0,
    // -0.707) becomes (1, 0, 0).
    _direction = Vector3::Reflect(_direction, bumper.forward());
    _transform->LookAt(_transform->position() + _direction);
}

void BulletBehaviour::OnDestroy() {
    if (BulletController* bullets = BulletController::Instance()) bullets->Activate(*this, false);
}

void BumperBehaviour::Start() {
    if (_bumperTransform) _initialScale = _bumperTransform->localScale();
}

void BumperBehaviour::OnTriggerEnter(Collider& other) {
    if (!_bumperTransform || !other.gameObject().CompareTag(Tags::Bullet)) return;
    Engine::AudioSource::PlayCue(gameObject(), "bounce");
    // A punch cut off midway leaves the scale where it was, so it is reset before the next one;
    // otherwise quick hits would start from a distorted size.
    Tweens::Kill(_bumperTransform);
    _bumperTransform->SetLocalScale(_initialScale);
    Transform* visual = _bumperTransform;
    Vector3 rest = _initialScale;
    Tweens::DOPunchScale(*visual, {_punch, _punch, _punch}, 0.5f, 1, 0.5f)
        .OnComplete([visual, rest] { visual->SetLocalScale(rest); });
}

void BulletBehaviour::RegisterSettings(ComponentTypeBuilder<BulletBehaviour> type) {
    type.Field("_speed", &BulletBehaviour::_speed);
}

void BumperBehaviour::RegisterSettings(ComponentTypeBuilder<BumperBehaviour> type) {
    type.Field("_bumperTransform", &BumperBehaviour::_bumperTransform)
        .Field("_punch", &BumperBehaviour::_punch);
}

}  // namespace Game::Scripts::Behaviours
