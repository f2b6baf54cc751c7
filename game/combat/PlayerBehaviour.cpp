/*
 * Turns pointer input into aimed shots and moves the character from stop to stop. The path tween
 * pauses at a waypoint and starts ShootRoutine, which shows the aim and waits for ReadyToRun
 * before it resumes the tween. Meanwhile the pointer handlers, gated by InputAvailable, restart,
 * turn and release the aim. A release spends the bullet and stores the indicator's pose; the
 * bullet itself appears later, when the firing clip's event reaches Shoot. The follower class
 * copies the character's position each frame.
 */
#include "game/combat/PlayerBehaviour.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/IkChain.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenPath.h"
#include "game/combat/BulletController.h"
#include "game/combat/InputController.h"
#include "game/combat/MagazineController.h"
#include "game/model/RunningLevel.h"

namespace Game::Scripts::Behaviours {

using Controllers::BulletController;
using Controllers::InputController;
using Controllers::MagazineController;
using Engine::Animator;
using Engine::ComponentTypeBuilder;
using Engine::Ease;
using Engine::FindObjectOfType;
using Engine::Instantiate;
using Engine::Quaternion;
using Engine::Routine;
using Engine::TweenPath;
using Engine::Vector2;
using Engine::Vector3;
using Engine::Wait;

namespace {

// Having no current level counts as not finished.
bool LevelFinished() {
    Models::RunningLevel* level = Models::RunningLevel::Current();
    return level && level->Finished;
}

// Without a magazine the count is 0, which makes InputAvailable refuse input.
int RemainingBullets() {
    MagazineController* magazine = MagazineController::Instance();
    return magazine ? magazine->RemainingBullets : 0;
}

}  // namespace

PlayerBehaviour::PlayerBehaviour()
    : _runAnim(Animator::StringToHash("Run")),
      _aimingIdleAnim(Animator::StringToHash("AimingIdle")),
      _gunplayAnim(Animator::StringToHash("Gunplay")) {}

void PlayerBehaviour::Awake() {
    if (_rotationPoint) _rotationIkTarget = _rotationPoint->target();
    _path = gameObject().GetComponent<TweenPath>();
    _animator = gameObject().GetComponent<Animator>();
    _pointerDown = InputController::PointerDown.Connect(this, &PlayerBehaviour::OnPointerDown);
    _pointerUp = InputController::PointerUp.Connect(this, &PlayerBehaviour::OnPointerUp);
    _dragging = InputController::Dragging.Connect(this, &PlayerBehaviour::OnDrag);
}

void PlayerBehaviour::OnDisable() {
    Unsubscribe();
}
void PlayerBehaviour::OnDestroy() {
    Unsubscribe();
    // The path tween is left paused at each waypoint; it goes with the character.
    _pathTweener.Kill();
}

void PlayerBehaviour::Unsubscribe() {
    _pointerDown.Disconnect();
    _pointerUp.Disconnect();
    _dragging.Disconnect();
}

bool PlayerBehaviour::HasWaypoints() const {
    return _path && !_path->waypoints.empty();
}

void PlayerBehaviour::Start() {
    if (_path) {
        // The callback captures this, so the tween must not outlive the component; OnDestroy kills
        // it.
        _pathTweener =
            _path->CreateTween([this](int index) { ReachedWaypoint(index); }).SetEase(Ease::Linear);
    }
    // Without waypoints ReachedWaypoint is not called, so the aim has to start here.
    if (!HasWaypoints()) StartCoroutine(ShootRoutine());
}

void PlayerBehaviour::ReachedWaypoint(int /*index*/) {
    _pathTweener.Pause();
    StartCoroutine(ShootRoutine());
}

Routine PlayerBehaviour::ShootRoutine() {
    if (_animator) _animator->SetTrigger(_aimingIdleAnim);
    co_yield Wait::Seconds(0.5f);
    if (RemainingBullets() <= 0 || LevelFinished()) co_yield nullptr;
    ActivateIndicator();
    co_yield Wait::Until([this] { return ReadyToRun; });
    // Cleared before the run, so that the next waypoint waits for the flag to be set again instead
    // of passing straight through.
    ReadyToRun = false;
    co_yield Wait::Seconds(1);
    if (HasWaypoints()) {
        if (_rotationPoint) {
            _rotationPoint->SetEnabled(false);
            ResetAim();
        }
        _pathTweener.Play();
        if (_animator) _animator->SetTrigger(_runAnim);
    }
}

// Without a BulletController no bullet counts as in flight. A playing path tween means the
// character is running.
bool PlayerBehaviour::InputAvailable() const {
    BulletController* bullets = BulletController::Instance();
    return RemainingBullets() > 0 && !LevelFinished() &&
           (!bullets || bullets->ActiveBullets.empty()) && !_pathTweener.IsPlaying();
}

void PlayerBehaviour::OnPointerDown(Vector2 /*position*/) {
    if (InputAvailable()) ActivateIndicator();
}

void PlayerBehaviour::OnDrag(Vector2 /*position*/, Vector2 delta) {
    if (!InputAvailable()) return;
    // The press may have come while input was refused, for example with a bullet still in flight;
    // the aim then starts in the middle of the drag.
    if (!_indicatorActive) ActivateIndicator();
    if (!_rotationIkTarget) return;
    // A drag of 100 units to the right turns the aim by 100 * 0.2 = 20 degrees. Multiplying from
    // the left turns it about the world's up axis, whatever the target's own tilt.
    Quaternion turn = Quaternion::AngleAxis(delta.x * DegreesPerUnit, Vector3::up());
    _rotationIkTarget->SetRotation(turn * _rotationIkTarget->rotation());
}

void PlayerBehaviour::OnPointerUp() {
    if (InputAvailable()) DeactivateIndicator();
}

void PlayerBehaviour::ActivateIndicator() {
    _indicatorActive = true;
    if (_rotationPoint) {
        _rotationPoint->SetEnabled(true);
        // ResetAim hangs the target under the rotation point, so it has to run before the target
        // is handed to the character, or it would undo that.
        ResetAim();
        if (_rotationIkTarget) _rotationIkTarget->SetParent(&transform(), true);
    }
    if (_indicator) _indicator->SetActive(true);
}

void PlayerBehaviour::ResetAim() {
    if (!_rotationPoint || !_rotationIkTarget) return;
    _rotationIkTarget->SetParent(&_rotationPoint->transform(), false);
    _rotationIkTarget->SetLocalPosition(Vector3::zero());
    _rotationIkTarget->SetLocalRotation(Quaternion::identity());
}

// Despite its name this is the release of a shot: it spends the bullet and triggers the firing
// clip, even when there is no indicator to hide.
void PlayerBehaviour::DeactivateIndicator() {
    if (LevelFinished()) return;
    if (MagazineController* magazine = MagazineController::Instance()) magazine->DecreaseAmmo();
    if (_animator) _animator->SetTrigger(_gunplayAnim);
    _indicatorActive = false;
    if (!_indicator) return;
    _indicator->SetActive(false);
    // Shoot runs later, at the clip's firing frame, so the pose is stored now, before another aim
    // can change it.
    _bulletSpawnPosition = _indicator->transform().position();
    _bulletSpawnRotation = _indicator->transform().rotation();
}

void PlayerBehaviour::OnAnimationEvent(std::string_view function) {
    if (function == "Shoot") Shoot();
}

void PlayerBehaviour::Shoot() {
    Vector3 euler = _bulletSpawnRotation.eulerAngles();
    // Angles of (10, 30, 0) become (0, 30, 0), so the bullet flies level in the aimed direction.
    _bulletSpawnRotation = Quaternion::Euler(0, euler.y, euler.z);
    // Without a bullet template there is no sound either, and ShootFired is not raised.
    if (!_bullet) return;
    Instantiate(*_bullet, _bulletSpawnPosition, _bulletSpawnRotation, transform().parent());
    Engine::AudioSource::PlayCue(gameObject(), "shot");
    ShootFired.Raise();
}

void PlayerFollowerBehaviour::Start() {
    _player = FindObjectOfType<PlayerBehaviour>();
    if (_player) transform().SetPosition(_player->transform().position());
}

// Only the position is copied; the follower keeps its own rotation.
void PlayerFollowerBehaviour::Update() {
    if (_player) transform().SetPosition(_player->transform().position());
}

void PlayerBehaviour::RegisterSettings(ComponentTypeBuilder<PlayerBehaviour> type) {
    type.Field("_indicator", &PlayerBehaviour::_indicator)
        .Field("_bullet", &PlayerBehaviour::_bullet)
        .Field("_rotationPoint", &PlayerBehaviour::_rotationPoint);
}

}  // namespace Game::Scripts::Behaviours
