/*
 * Builds the core of each tween, hands it to the current world's TweenSystem and returns a weak
 * handle to it. Transform tweens wrap the transform in a getter and a setter, pass through
 * StartValue, Punch or FollowPath, and are then tagged with the transform as their target. That
 * target is the key by which Kill, Complete, Pause and Play find tweens again, walking a snapshot
 * of the system's top-level list. Value and punch tweens read their start value at the first move
 * rather than at creation, so a delayed tween starts from wherever the object is by then.
 */
#include "engine/tween/Tweens.h"

#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/PathTweener.h"
#include "engine/tween/detail/PunchTweener.h"
#include "engine/tween/detail/SequenceCore.h"
#include "engine/tween/detail/ValueTweener.h"

namespace Engine::Tweens {

namespace {

using TweenDetail::TweenCore;

// Looked up on every call, so a new tween joins the world that is current at that moment, and the
// control functions reach the tweens of that world alone.
TweenSystem& System() {
    return World::Current().GetSystem<TweenSystem>();
}

// A negative duration becomes 0. The weak handle has to be taken before the core is moved into the
// system, which then holds the owning reference; the handle itself does not keep the tween alive.
Tween Start(std::shared_ptr<TweenCore> core, float duration) {
    core->duration = std::max(0.0f, duration);
    std::weak_ptr<TweenCore> handle = core;
    System().Add(std::move(core));
    return Tween(std::move(handle));
}

template <class T>
Tween StartValue(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                 bool snapping = false,
                 typename TweenDetail::ValueTweener<T>::Adjust adjust = nullptr) {
    // The getter is stored, not called. Snapping and the adjust function are set before Start
    // gives the core away, and adjust first runs in Startup, when the start value is known.
    auto core =
        std::make_shared<TweenDetail::ValueTweener<T>>(std::move(getter), std::move(setter), end);
    core->snapping = snapping;
    core->adjust = adjust;
    return Start(std::move(core), duration);
}

// The getters and setters hold the transform by reference, so its tweens must not run after it is
// gone. The control functions compare addresses: to reach these tweens, pass the transform's own
// address, not that of its object.
Tween OnTransform(Tween tween, Transform& transform) {
    return tween.SetTarget(&transform);
}

// One axis of a position: the other axes are read again at every move, so that other
// tweens or code may move them meanwhile.
Tween MoveAxis(Transform& t, int axis, float end, float duration, bool snapping, bool local) {
    auto get = [&t, axis, local] {
        Vector3 p = local ? t.localPosition() : t.position();
        // Axis 0 is x, 1 is y and any other number is z; the setter below must keep the same
        // mapping.
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    auto set = [&t, axis, local](float v) {
        Vector3 p = local ? t.localPosition() : t.position();
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        local ? t.SetLocalPosition(p) : t.SetPosition(p);
    };
    return OnTransform(StartValue<float>(get, set, end, duration, snapping), t);
}

// Rewrites the end as the start plus the signed smallest difference on each axis, so that plain
// interpolation takes the short way. From 350 to 10 the difference is 20 and the end becomes 370:
// the object turns 20 degrees forward instead of 340 back.
void ShortestTurn(const Vector3& start, Vector3& end) {
    end = {start.x + Mathf::DeltaAngle(start.x, end.x), start.y + Mathf::DeltaAngle(start.y, end.y),
           start.z + Mathf::DeltaAngle(start.z, end.z)};
}

Tween Rotate(Transform& t, Vector3 end, float duration, RotateMode mode, bool local) {
    auto get = [&t, local] { return local ? t.localEulerAngles() : t.eulerAngles(); };
    auto set = [&t, local](Vector3 e) { local ? t.SetLocalEulerAngles(e) : t.SetEulerAngles(e); };
    // Without the adjust function the angles are interpolated as given, so a tween from 0 to 360
    // makes a full turn; ShortestTurn would reduce that difference to 0.
    return OnTransform(StartValue<Vector3>(get, set, end, duration, false,
                                           mode == RotateMode::Fast ? ShortestTurn : nullptr),
                       t);
}

// The one flag picks the space for both reading and writing, which must be the space the waypoints
// are given in, because the path begins at the position read.
Tween FollowPath(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type,
                 bool local) {
    auto get = [&t, local] { return local ? t.localPosition() : t.position(); };
    auto set = [&t, local](Vector3 p) { local ? t.SetLocalPosition(p) : t.SetPosition(p); };
    auto core = std::make_shared<TweenDetail::PathTweener>(get, set, std::move(waypoints), type);
    return OnTransform(Start(std::move(core), duration), t);
}

// Calls f on each live top-level tween for which `pick` holds; the count of them.
template <class Pick, class F>
int ForEachTopLevel(Pick pick, F f) {
    TweenSystem& system = System();
    // The snapshot shares ownership of its tweens, so one that is killed inside f is not destroyed
    // while its own code is still running.
    TweenSystem::TweenList list = system.TopLevel();
    int n = 0;
    for (const auto& t : list) {
        // Checked again because f may run callbacks that kill tweens further down the snapshot;
        // those are neither touched nor counted.
        if (t->active && pick(*t)) {
            f(*t);
            ++n;
        }
    }
    system.Reuse(std::move(list));
    return n;
}

// Matches by pointer equality. A null target therefore selects the tweens that have no target set,
// such as those from To that were never given one.
template <class F>
int ForTarget(const void* target, F f) {
    return ForEachTopLevel([target](const TweenCore& t) { return t.target == target; }, f);
}

}  // namespace

// The type_identity_t wrappers keep the getter and setter out of template deduction, so lambdas
// can be passed and T comes from the end value alone: 1.0f makes a float tween, 1 an int tween.
template <Tweenable T>
Tween To(std::type_identity_t<std::function<T()>> getter,
         std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    return StartValue<T>(std::move(getter), std::move(setter), end, duration);
}

// The template's body is in this source file, so other files can link only to the types
// instantiated here. A new Tweenable type needs a line here as well as its own Interpolate, Add
// and Snap overloads.
template Tween To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween To<int>(std::function<int()>, std::function<void(int)>, int, float);
template Tween To<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween To<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween To<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);

Tween ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float alpha,
              float duration) {
    auto get = [getter] { return getter().a; };
    // Reads the whole colour again at each step and replaces just the alpha, so changes made to
    // red, green or blue while the tween runs are kept. The getter is copied into both lambdas
    // because each needs it.
    auto set = [getter, setter = std::move(setter)](float a) {
        Color c = getter();
        c.a = a;
        setter(c);
    };
    return StartValue<float>(get, set, alpha, duration);
}

Tween Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
            float duration, int vibrato, float elasticity) {
    // The duration is clamped here too, because the constructor works out the number of swings
    // from it before Start sets it.
    auto core = std::make_shared<TweenDetail::PunchTweener>(
        std::move(getter), std::move(setter), punch, std::max(0.0f, duration), vibrato, elasticity);
    return Start(std::move(core), duration);
}

// Writes all three axes at every step, so it overrides a single-axis tween running on the same
// transform, unlike two MoveAxis tweens on different axes, which combine.
Tween DOMove(Transform& t, Vector3 end, float duration, bool snapping) {
    return OnTransform(
        StartValue<Vector3>([&t] { return t.position(); }, [&t](Vector3 p) { t.SetPosition(p); },
                            end, duration, snapping),
        t);
}
Tween DOMoveX(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, 0, end, duration, snapping, false);
}
Tween DOMoveY(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, 1, end, duration, snapping, false);
}
Tween DOMoveZ(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, 2, end, duration, snapping, false);
}

Tween DOLocalMove(Transform& t, Vector3 end, float duration, bool snapping) {
    return OnTransform(
        StartValue<Vector3>([&t] { return t.localPosition(); },
                            [&t](Vector3 p) { t.SetLocalPosition(p); }, end, duration, snapping),
        t);
}
Tween DOLocalMoveX(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, 0, end, duration, snapping, true);
}
Tween DOLocalMoveY(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, 1, end, duration, snapping, true);
}
Tween DOLocalMoveZ(Transform& t, float end, float duration, bool snapping) {
    return MoveAxis(t, 2, end, duration, snapping, true);
}

Tween DORotate(Transform& t, Vector3 end, float duration, RotateMode mode) {
    return Rotate(t, end, duration, mode, false);
}
Tween DOLocalRotate(Transform& t, Vector3 end, float duration, RotateMode mode) {
    return Rotate(t, end, duration, mode, true);
}

Tween DOScale(Transform& t, Vector3 end, float duration) {
    return OnTransform(StartValue<Vector3>([&t] { return t.localScale(); },
                                           [&t](Vector3 s) { t.SetLocalScale(s); }, end, duration),
                       t);
}
Tween DOScale(Transform& t, float end, float duration) {
    return DOScale(t, Vector3(end, end, end), duration);
}

// The punch is added to the scale, not multiplied with it: a scale of 1 with a punch of 0.2 first
// swings to 1.2.
Tween DOPunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return OnTransform(
        Punch([&t] { return t.localScale(); }, [&t](Vector3 s) { t.SetLocalScale(s); }, punch,
              duration, vibrato, elasticity),
        t);
}
Tween DOPunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return OnTransform(
        Punch([&t] { return t.localPosition(); }, [&t](Vector3 p) { t.SetLocalPosition(p); }, punch,
              duration, vibrato, elasticity),
        t);
}
Tween DOPunchRotation(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return OnTransform(
        Punch([&t] { return t.localEulerAngles(); }, [&t](Vector3 e) { t.SetLocalEulerAngles(e); },
              punch, duration, vibrato, elasticity),
        t);
}

Tween DOPath(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type) {
    return FollowPath(t, std::move(waypoints), duration, type, false);
}
Tween DOLocalPath(Transform& t, std::vector<Vector3> waypoints, float duration, PathType type) {
    return FollowPath(t, std::move(waypoints), duration, type, true);
}

// Start is not used, as there is no duration to give: it stays 0 until items are added. The return
// type is qualified because inside this namespace the function's name hides the class.
Engine::Sequence Sequence() {
    auto core = std::make_shared<TweenDetail::SequenceCore>();
    std::weak_ptr<TweenCore> handle = core;
    System().Add(std::move(core));
    return Engine::Sequence(std::move(handle));
}

int Kill(const void* target, bool complete) {
    return ForTarget(target, [complete](TweenCore& t) { t.Kill(complete); });
}

int Complete(const void* target) {
    return ForTarget(target, [](TweenCore& t) { t.Complete(); });
}

// Clears just the flag; elapsed time is untouched, so Play resumes from the same point. Tweens
// that were already paused are counted as well.
int Pause(const void* target) {
    return ForTarget(target, [](TweenCore& t) { t.playing = false; });
}

int Play(const void* target) {
    return ForTarget(target, [](TweenCore& t) { t.playing = true; });
}

// Counts matches with an action that does nothing. A paused tween still counts, since being active
// is the test, not playing.
bool IsTweening(const void* target) {
    return ForTarget(target, [](TweenCore&) {}) > 0;
}

int KillAll(bool complete) {
    return ForEachTopLevel([](const TweenCore&) { return true; },
                           [complete](TweenCore& t) { t.Kill(complete); });
}

int TotalActiveTweens() {
    return static_cast<int>(System().TopLevelCount());
}

}  // namespace Engine::Tweens
