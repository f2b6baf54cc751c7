#pragma once

#include <string_view>

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Animator;
class IkChain;
class Template;
class TweenPath;
}  // namespace Engine

namespace Game::Scripts::Behaviours {

// The shooter: runs along its waypoint path, stops at each waypoint to aim, turns the aim
// with horizontal drags and fires on release. The firing clip calls Shoot at its firing
// frame, which spawns the bullet where the indicator pointed.
class PlayerBehaviour : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    static inline Engine::Event<> ShootFired;
    // Degrees of aim per unit of horizontal finger movement, in the input canvas's units (a
    // pixel at its reference resolution).
    static constexpr float DegreesPerUnit = 0.2f;

    PlayerBehaviour();

    // Set when a run-trigger enemy dies; the character then runs on.
    bool ReadyToRun = false;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnAnimationEvent(std::string_view function) override;

    // Spawns the bullet at the pose captured at release, without pitch.
    void Shoot();
    // True while the character stands at a waypoint with bullets left, the level running
    // and no bullet in flight: a press now starts an aim.
    bool InputAvailable() const;

    Engine::IkChain* RotationPoint() const { return _rotationPoint; }
    static void RegisterSettings(Engine::ComponentTypeBuilder<PlayerBehaviour> type);

private:
    void OnPointerDown(Engine::Vector2 position);
    void OnDrag(Engine::Vector2 position, Engine::Vector2 delta);
    void OnPointerUp();
    void ReachedWaypoint(int index);
    Engine::Routine ShootRoutine();
    void ActivateIndicator();
    // Puts the aim's IK target back on the rotation point, straight ahead.
    void ResetAim();
    void DeactivateIndicator();
    bool HasWaypoints() const;
    void Unsubscribe();

    Engine::GameObject* _indicator = nullptr;
    const Engine::Template* _bullet = nullptr;
    Engine::IkChain* _rotationPoint = nullptr;

    int _runAnim;
    int _aimingIdleAnim;
    int _gunplayAnim;
    Engine::Transform* _rotationIkTarget = nullptr;
    Engine::Animator* _animator = nullptr;
    Engine::TweenPath* _path = nullptr;
    Engine::Tween _pathTweener;
    // The input it listens to from Awake until it is disabled or destroyed.
    Engine::ScopedConnection _pointerDown, _pointerUp, _dragging;
    bool _indicatorActive = false;
    Engine::Vector3 _bulletSpawnPosition;
    Engine::Quaternion _bulletSpawnRotation;
};

// Keeps its object at the character's position (a camera anchor).
class PlayerFollowerBehaviour : public Engine::Component {
public:
    void Start() override;
    void Update() override;

private:
    Engine::Ref<PlayerBehaviour> _player;
};

}  // namespace Game::Scripts::Behaviours
