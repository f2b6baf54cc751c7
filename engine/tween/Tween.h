#pragma once

#include <functional>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

namespace Engine {

class Object;
class Transform;
namespace TweenDetail {
class TweenCore;
}

// A handle on a running tween (a tweener or a sequence). It stays safe to use after the
// tween has ended or been killed: calls then do nothing and queries answer as for a dead
// tween. Tweens start playing on their own at the next tween update of the frame.
//
// The settings return the handle so that they chain:
//   Tweens::DOMove(transform, target, 0.5f).SetEase(Ease::OutBack).OnComplete(done);
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<TweenDetail::TweenCore> core) : _core(std::move(core)) {}

    // Settings. Delay, loops, From and SetRelative act only before the tween starts.
    Tween& SetEase(Ease ease);
    // `overshoot` shapes the back eases.
    Tween& SetEase(Ease ease, float overshoot);
    Tween& SetDelay(float seconds);
    // `loops` -1 loops forever; in a yoyo loop each loop is one way.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Independent updates run on unscaled time, unaffected by the time scale.
    Tween& SetUpdate(bool independentUpdate);
    // With auto-kill off a completed tween stays, at its end, until killed.
    Tween& SetAutoKill(bool autoKill);
    // The end value counts from the start value.
    Tween& SetRelative(bool relative = true);
    // Values are rounded to whole units.
    Tween& SetSnapping(bool snapping);
    // Starts from the end value (applied at once) back to the current value.
    Tween& From();
    // Starts from `value`, applied at once. The type must be the tween's value type.
    Tween& From(float value);
    Tween& From(int value);
    Tween& From(Vector2 value);
    Tween& From(Vector3 value);
    Tween& From(Color value);
    // The identity that Tweens::Kill(target) finds. An object or a transform also links
    // the tween to its life: when it is destroyed the tween dies without any callback.
    Tween& SetTarget(const void* target);
    Tween& SetTarget(const Object* target);
    Tween& SetTarget(const Transform* target);
    // Links the tween to an object's life without changing its target.
    Tween& SetLink(const Object* object);
    Tween& SetLink(const Transform* transform);

    // Callbacks: OnStart when it first plays (after its delay); OnUpdate after every move;
    // OnStepComplete at the end of every loop; OnComplete at the end; OnKill when it dies
    // (after completing, or when killed).
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);
    // Path tweens: called with the index of each waypoint reached going forward.
    Tween& OnWaypointChange(std::function<void(int)> callback);

    // Control. A tween nested in a sequence is controlled through its sequence.
    void Play();
    void Pause();
    void TogglePause();
    void Restart();
    // Stops where it is; with `complete` first jumps to the end and completes.
    void Kill(bool complete = false);
    // Jumps to the end and completes (tweens with endless loops are left as they are).
    void Complete();

    // State.
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // One loop's duration, or the whole timeline's (infinite for endless loops).
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const;

private:
    friend class Sequence;

    std::shared_ptr<TweenDetail::TweenCore> core() const { return _core.lock(); }
    // The tween when it is alive and may be controlled, else null (with an error for a
    // nested one, naming `action`).
    std::shared_ptr<TweenDetail::TweenCore> Controllable(const char* action) const;
    template <class T>
    Tween& FromValue(T value);

    std::weak_ptr<TweenDetail::TweenCore> _core;
};

}  // namespace Engine
