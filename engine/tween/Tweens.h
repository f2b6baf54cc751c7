#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Path.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Transform;

// The value types a tween can animate.
template <class T>
concept Tweenable = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, Vector2> ||
    std::same_as<T, Vector3> || std::same_as<T, Color>;

// How a rotation tween turns: the shortest way to the end angles, or by the full
// difference of the angles (so 360 turns once around).
enum class RotateMode { Fast, FastBeyond360 };

// Creating tweens on the current world, and controlling them by target. Transform tweens
// target their transform and die with its object.
namespace Tweens {

// A tween of any value through a getter and a setter, from the value at its start to `end`.
template <Tweenable T>
Tween To(std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, T end, float duration);
// A colour's alpha alone.
Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
              float duration);
// Swings a vector out by `punch` and back around its start, ending at the start.
// `vibrato`: swings per second; `elasticity` 0..1: how far the swings back go.
Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
            float duration, int vibrato = 10, float elasticity = 1);

Tween DOMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
Tween DOMoveX(Transform& transform, float end, float duration, bool snapping = false);
Tween DOMoveY(Transform& transform, float end, float duration, bool snapping = false);
Tween DOMoveZ(Transform& transform, float end, float duration, bool snapping = false);
Tween DOLocalMove(Transform& transform, Vector3 end, float duration, bool snapping = false);
Tween DOLocalMoveX(Transform& transform, float end, float duration, bool snapping = false);
Tween DOLocalMoveY(Transform& transform, float end, float duration, bool snapping = false);
Tween DOLocalMoveZ(Transform& transform, float end, float duration, bool snapping = false);
// Rotations to Euler angles in degrees.
Tween DORotate(Transform& transform, Vector3 end, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& transform, Vector3 end, float duration,
                    RotateMode mode = RotateMode::Fast);
// Local scale.
Tween DOScale(Transform& transform, Vector3 end, float duration);
Tween DOScale(Transform& transform, float end, float duration);
Tween DOPunchScale(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                   float elasticity = 1);
Tween DOPunchPosition(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                      float elasticity = 1);
// Local Euler angles.
Tween DOPunchRotation(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                      float elasticity = 1);
// Moves from the current position through the waypoints at an even speed, linear ease
// unless set. OnWaypointChange reports each waypoint reached (0 = the first listed).
Tween DOPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
             PathType type = PathType::Linear);
Tween DOLocalPath(Transform& transform, std::vector<Vector3> waypoints, float duration,
                  PathType type = PathType::Linear);

// An empty sequence to fill.
Engine::Sequence Sequence();

// The tweens whose target is `target`, not nested in a sequence. Each returns how many it
// acted on.
int Kill(const void* target, bool complete = false);
int Complete(const void* target);
int Pause(const void* target);
int Play(const void* target);
bool IsTweening(const void* target);
int KillAll(bool complete = false);
// Tweens alive and not nested in a sequence.
int TotalActiveTweens();

}  // namespace Tweens
}  // namespace Engine
