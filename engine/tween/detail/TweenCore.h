#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/LoopType.h"

namespace Engine::TweenDetail {

// Time differences below this count as equal, so float frame deltas that add up to a
// duration reach it.
inline constexpr double kTimeTolerance = 1e-5;

// The timeline of one tween: delay, loops, play state, callbacks and the link to its
// target. Subclasses render a position of one loop onto their target.
//
// Callbacks may create, kill, complete or restart any tween, this one included: after each
// callback the tween checks whether it is still alive and still on the same move.
class TweenCore {
public:
    TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;
    virtual ~TweenCore() = default;

    // Settings.
    float duration = 0;  // one loop
    int loops = 1;       // -1: forever
    LoopType loopType = LoopType::Restart;
    float delay = 0;
    Ease ease = kDefaultEase;
    float overshoot = kDefaultOvershoot;
    bool independentUpdate = false;
    bool autoKill = true;
    const void* target = nullptr;
    std::weak_ptr<const void> link;
    bool linked = false;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

    // State.
    bool active = true;
    bool playing = true;
    bool started = false;  // start values captured
    bool complete = false;
    double elapsed = 0;  // on the whole timeline (all loops), delay excluded
    int64_t completedLoops = 0;
    TweenCore* owner = nullptr;  // the sequence this tween is nested in

    bool Infinite() const { return loops < 0; }
    // The timeline's length: one loop times the loops, infinite for endless loops.
    double TotalDuration() const;
    bool LinkAlive() const { return !linked || !link.expired(); }
    bool IsPlaying() const { return active && playing && !complete; }
    // True once the tween has first moved (after its delay); its settings are then fixed.
    bool HasPlayed() const { return _playedOnce; }

    // Advances a tween that is not nested by a frame's delta: its delay first, then its
    // timeline. A tween whose linked object is gone dies here, playing or not.
    void Update(double dt);
    // Moves to `time` on the timeline: renders, fires the callbacks of a forward move, and
    // completes at the end.
    void Goto(double time);
    // Jumps to the end and completes (not for endless loops).
    void Complete();
    void Kill(bool withComplete);
    // Back to the start of the delay, playing.
    void Restart();
    // Back to the start of the timeline for a new pass (sequences rewind their tweens).
    void RewindToStart();
    // Dies silently: the target is gone, so no callback may run.
    void Die();

    // Variants of values, paths and sequences.
    virtual bool SupportsWaypoints() const { return false; }
    virtual void SetWaypointCallback(std::function<void(int)>) {}

protected:
    // Captures start values at the first move.
    virtual void Startup() {}
    // Shows the timeline at `position` within one loop (0..duration, already mirrored on
    // the way back of a yoyo loop).
    virtual void Render(double position) = 0;
    // Puts the target back at the start for a new pass.
    virtual void Rewind() { Render(0); }
    virtual void OnKilled(bool /*silently*/) {}

    // The eased progress of `position` within one loop.
    float EasedAt(double position) const;
    // True while nothing has killed, moved or restarted this tween since `mark` was taken.
    bool Undisturbed(uint64_t mark) const { return active && _moves == mark; }
    uint64_t moves() const { return _moves; }

private:
    double LegPosition(int64_t leg, double position) const;
    bool Fire(const std::function<void()>& callback, uint64_t mark);

    uint64_t _moves = 0;
    bool _playedOnce = false;  // OnStart has run
    double _delayElapsed = 0;
};

}  // namespace Engine::TweenDetail
