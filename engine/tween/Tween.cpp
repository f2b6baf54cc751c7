/*
 * Implements the settings, callbacks, controls and queries of a tween handle. The handle fetches
 * its core afresh in each call, so once the core is gone, setters and controls do nothing and
 * queries return false or zero. Settings that must precede the first play pass through Unstarted,
 * and playback controls pass through Controllable, which refuses tweens nested in a sequence.
 * Settings that depend on the animated type search for the matching value tweener. Setters return
 * the handle so that calls can be chained.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/tween/detail/ValueTweener.h"

namespace Engine {

namespace {

using TweenDetail::TweenCore;

// The tween when it is alive and has not started, else null with a warning naming the
// setting that cannot apply.
std::shared_ptr<TweenCore> Unstarted(std::shared_ptr<TweenCore> core, const char* setting) {
    // A missing or dead tween is skipped silently; the warning is kept for live tweens.
    if (!core || !core->active) return nullptr;
    // Having an owner is enough to be refused, even if the tween has not played yet.
    if (core->HasPlayed() || core->owner) {
        Log::Warning(std::string("Tween.") + setting + ": the tween has already " +
                     (core->owner ? "been put in a sequence" : "started") +
                     "; the setting is ignored");
        return nullptr;
    }
    return core;
}

// An empty token and an expired one both lock to null, so the separate flag is what tells a tween
// without a link from one whose object is gone. Passing null removes the link.
void LinkTo(TweenCore& core, const Object* object) {
    core.linked = object != nullptr;
    core.link = object ? object->LifeToken() : std::weak_ptr<const void>();
}

// Null when the tween animates another type, is not a value tween, or is itself null.
template <class T>
TweenDetail::ValueTweener<T>* AsValue(TweenCore* c) {
    return dynamic_cast<TweenDetail::ValueTweener<T>*>(c);
}

// Calls `f` on the tween as a value tweener of whichever type it has; false when it is not
// one.
template <class F, class T, class... Rest>
bool WithValueTweenerOf(TweenCore* c, F& f) {
    if (auto* v = AsValue<T>(c)) {
        f(*v);
        return true;
    }
    // The check is made at compile time because, with no types left, the recursive call would have
    // no T to deduce and would not compile.
    if constexpr (sizeof...(Rest) > 0)
        return WithValueTweenerOf<F, Rest...>(c, f);
    else
        return false;
}

// The types listed here are the ones that type-dependent settings can reach; a value tweener of
// another type would be reported as not being one. The callable must compile for each of them.
template <class F>
bool WithValueTweener(TweenCore* c, F f) {
    return WithValueTweenerOf<F, float, int, Vector2, Vector3, Color>(c, f);
}

}  // namespace

// Leaves an overshoot set earlier in place. Unlike the delay and loops, the ease may be changed
// while the tween plays.
Tween& Tween::SetEase(Ease ease) {
    if (auto c = core()) c->ease = ease;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (auto c = core()) {
        c->ease = ease;
        c->overshoot = overshoot;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Negative delays become 0.
    if (auto c = Unstarted(core(), "SetDelay")) c->delay = std::max(0.0f, seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = Unstarted(core(), "SetLoops")) {
        // Any negative count is stored as -1, and 0 is raised to 1: -3 becomes -1, 0 becomes 1, 4
        // stays 4.
        c->loops = loops < 0 ? -1 : std::max(1, loops);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool independentUpdate) {
    if (auto c = core()) c->independentUpdate = independentUpdate;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto c = core()) c->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (auto c = Unstarted(core(), "SetRelative")) {
        if (!WithValueTweener(c.get(), [relative](auto& v) { v.relative = relative; }))
            Log::Warning("Tween.SetRelative: only value tweens can be relative");
    }
    return *this;
}

// Not restricted to unstarted tweens, so snapping can be switched during play.
Tween& Tween::SetSnapping(bool snapping) {
    if (auto c = core()) {
        if (!WithValueTweener(c.get(), [snapping](auto& v) { v.snapping = snapping; }))
            Log::Warning("Tween.SetSnapping: only value tweens can snap");
    }
    return *this;
}

Tween& Tween::From() {
    if (auto c = Unstarted(core(), "From")) {
        if (!WithValueTweener(c.get(), [](auto& v) { v.From(); }))
            Log::Warning("Tween.From: only value tweens can start from their end");
    }
    return *this;
}

// The value's type must match the animated type exactly, with no conversion. From(1) picks the int
// overload and logs an error on a float tween, which needs From(1.0f).
template <class T>
Tween& Tween::FromValue(T value) {
    if (auto c = Unstarted(core(), "From")) {
        if (auto* v = AsValue<T>(c.get()))
            v->From(value);
        else
            Log::Error("Tween.From: the value's type is not the type the tween animates");
    }
    return *this;
}

Tween& Tween::From(float value) {
    return FromValue(value);
}
Tween& Tween::From(int value) {
    return FromValue(value);
}
Tween& Tween::From(Vector2 value) {
    return FromValue(value);
}
Tween& Tween::From(Vector3 value) {
    return FromValue(value);
}
Tween& Tween::From(Color value) {
    return FromValue(value);
}

// Changes only the target and leaves any link as it was; the typed overloads replace the link too.
Tween& Tween::SetTarget(const void* target) {
    if (auto c = core()) c->target = target;
    return *this;
}

// A null target clears the link along with the target.
Tween& Tween::SetTarget(const Object* target) {
    if (auto c = core()) {
        c->target = target;
        LinkTo(*c, target);
    }
    return *this;
}

// The target is the transform's own address, while the link follows its game object. A lookup by
// the game object's address would therefore not match this target.
Tween& Tween::SetTarget(const Transform* target) {
    if (auto c = core()) {
        c->target = target;
        LinkTo(*c, target ? &target->gameObject() : nullptr);
    }
    return *this;
}

Tween& Tween::SetLink(const Object* object) {
    if (auto c = core()) LinkTo(*c, object);
    return *this;
}

Tween& Tween::SetLink(const Transform* transform) {
    return SetLink(transform ? &transform->gameObject() : nullptr);
}

// As with the other callbacks below, a new one replaces the one set before.
Tween& Tween::OnStart(std::function<void()> callback) {
    if (auto c = core()) c->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto c = core()) c->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (auto c = core()) c->onStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto c = core()) c->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (auto c = core()) c->onKill = std::move(callback);
    return *this;
}

Tween& Tween::OnWaypointChange(std::function<void(int)> callback) {
    if (auto c = core()) {
        if (c->SupportsWaypoints())
            c->SetWaypointCallback(std::move(callback));
        else
            Log::Warning("Tween.OnWaypointChange: only path tweens have waypoints");
    }
    return *this;
}

// Returns null silently for a missing or dead tween, but logs an error for a nested one, since its
// time is driven by the sequence. Callers need only test the result.
std::shared_ptr<TweenCore> Tween::Controllable(const char* action) const {
    auto c = core();
    if (!c || !c->active) return nullptr;
    if (c->owner) {
        Log::Error(std::string("Tween.") + action +
                   ": the tween is nested in a sequence; control the sequence instead");
        return nullptr;
    }
    return c;
}

void Tween::Play() {
    if (auto c = Controllable("Play")) c->playing = true;
}

void Tween::Pause() {
    if (auto c = Controllable("Pause")) c->playing = false;
}

void Tween::TogglePause() {
    if (auto c = Controllable("TogglePause")) c->playing = !c->playing;
}

void Tween::Restart() {
    if (auto c = Controllable("Restart")) c->Restart();
}

void Tween::Kill(bool complete) {
    if (auto c = Controllable("Kill")) c->Kill(complete);
}

void Tween::Complete() {
    if (auto c = Controllable("Complete")) c->Complete();
}

bool Tween::IsActive() const {
    auto c = core();
    return c && c->active;
}

bool Tween::IsPlaying() const {
    auto c = core();
    return c && c->IsPlaying();
}

bool Tween::IsComplete() const {
    auto c = core();
    // A killed tween reads false even if it had completed, because it must still be active.
    return c && c->active && c->complete;
}

float Tween::Duration(bool includeLoops) const {
    auto c = core();
    if (!c) return 0;
    return includeLoops ? static_cast<float>(c->TotalDuration()) : c->duration;
}

float Tween::Elapsed(bool includeLoops) const {
    auto c = core();
    if (!c) return 0;
    if (includeLoops) return static_cast<float>(c->elapsed);
    // A finished tween reports its full duration. With three loops of 2 s done at 6 s, the
    // subtraction below would give 0 instead of 2.
    if (c->complete || c->duration <= 0) return c->duration;
    // Time within the current loop: 7 s elapsed with three loops of 2 s done leaves 1. The product
    // is taken in double so that long runs keep their precision.
    return static_cast<float>(c->elapsed - static_cast<double>(c->completedLoops) * c->duration);
}

int Tween::CompletedLoops() const {
    auto c = core();
    if (!c) return 0;
    // The count is 64-bit and is capped before narrowing, so a very large one reads as the int
    // maximum instead of wrapping.
    return static_cast<int>(std::min<int64_t>(c->completedLoops, std::numeric_limits<int>::max()));
}

}  // namespace Engine
