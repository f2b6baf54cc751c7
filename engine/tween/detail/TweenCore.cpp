/*
 * Moves a tween along its timeline, turning time into loops, rendered positions and callbacks.
 * Update spends a frame's delta on the delay first and hands the rest to Goto, which Complete also
 * uses to jump to the end. Callbacks may kill or move the tween in the middle of a step, so Goto,
 * Kill, Restart and Die all advance _moves, and a Goto that finds its mark outdated returns at
 * once and leaves the newer state alone.
 */
#include "engine/tween/detail/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/Guarded.h"

namespace Engine::TweenDetail {

double TweenCore::TotalDuration() const {
    if (Infinite()) return duration > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return static_cast<double>(duration) * loops;
}

void TweenCore::Update(double dt) {
    // A tween whose target is gone dies whatever its state: paused, kept at its end, or on
    // frozen time.
    if (!LinkAlive()) {
        Die();
        return;
    }
    // Frozen time (time scale 0) leaves the tween and its target alone.
    if (!IsPlaying() || dt <= 0) return;
    if (_delayElapsed < delay) {
        _delayElapsed += dt;
        if (_delayElapsed + kTimeTolerance < delay) return;
        // With a delay of 1, 0.9 already waited and a delta of 0.25, the remaining 0.15 goes to
        // the timeline. The max covers a delay that ended slightly early within the tolerance.
        dt = std::max(0.0, _delayElapsed - delay);
        _delayElapsed = delay;
    }
    Goto(elapsed + dt);
}

void TweenCore::Goto(double time) {
    if (!active) return;
    if (!LinkAlive()) {
        Die();
        return;
    }
    const uint64_t mark = ++_moves;
    // ValueTweener's From sets started itself, so the ends it chose are not captured again here.
    if (!started) {
        started = true;
        Startup();
        if (!Undisturbed(mark)) return;
    }
    if (!_playedOnce) {
        _playedOnce = true;
        if (!Fire(onStart, mark)) return;
    }

    const double total = TotalDuration();
    time = std::clamp(time, 0.0, total);
    // An endless loop of no length plays once.
    const int64_t legs = Infinite() ? (duration > 0 ? -1 : 1) : loops;
    // A zero duration counts as the end, which also keeps the division below from dividing by
    // zero.
    const bool reachesEnd = legs >= 0 && (duration <= 0 || time + kTimeTolerance >= total);
    int64_t leg = legs;
    double position = duration;
    if (!reachesEnd) {
        // With a duration of 2, time 5 is leg 2 at position 1. Time 3.999995 also rounds up into
        // leg 2, where the position would be slightly negative without the max.
        leg = static_cast<int64_t>(std::floor((time + kTimeTolerance) / duration));
        position = std::max(0.0, time - static_cast<double>(leg) * duration);
    } else {
        time = total;
    }

    if (time < elapsed || leg < completedLoops) {
        // Backwards (a sequence rewinding or going back along a yoyo): no callbacks.
        elapsed = time;
        completedLoops = leg;
        complete = false;
        Render(LegPosition(leg, position));
        return;
    }

    const bool wasComplete = complete;
    // One large delta can cross several loops, and each gets its end rendered and its step
    // callback. The last loop's end is rendered here too, so a completed tween skips the render
    // below.
    while (completedLoops < leg) {
        // Finish the current loop, then start the next one.
        Render(LegPosition(completedLoops, duration));
        if (!Undisturbed(mark)) return;
        ++completedLoops;
        elapsed = static_cast<double>(completedLoops) * duration;
        if (!Fire(onStepComplete, mark)) return;
        // The last loop is not rewound, so the target stays at its end value. A yoyo needs no
        // rewind because the next leg starts where this one stopped.
        if ((legs < 0 || completedLoops < legs) && loopType == LoopType::Restart) {
            Rewind();
            if (!Undisturbed(mark)) return;
        }
    }
    elapsed = time;
    complete = reachesEnd;
    if (!complete) {
        Render(LegPosition(leg, position));
        if (!Undisturbed(mark)) return;
    }
    if (!Fire(onUpdate, mark)) return;
    if (complete && !wasComplete) {
        if (!Fire(onComplete, mark)) return;
        if (autoKill && !owner) Kill(false);
    }
}

void TweenCore::Complete() {
    if (!active || complete || Infinite()) return;
    _delayElapsed = delay;
    Goto(TotalDuration());
}

void TweenCore::Kill(bool withComplete) {
    if (!active) return;
    if (withComplete) {
        Complete();
        // Completing may already have killed the tween through autoKill or a callback; going on
        // would run onKill twice.
        if (!active) return;
    }
    active = false;
    ++_moves;
    OnKilled(false);
    if (onKill) {
        auto callback = onKill;
        Guarded(callback, "A tween's kill callback");
    }
}

void TweenCore::Restart() {
    if (!active) return;
    ++_moves;
    _delayElapsed = 0;
    RewindToStart();
    playing = true;
}

void TweenCore::RewindToStart() {
    if (started) Rewind();
    elapsed = 0;
    completedLoops = 0;
    complete = false;
}

void TweenCore::Die() {
    if (!active) return;
    active = false;
    ++_moves;
    OnKilled(true);
}

float TweenCore::EasedAt(double position) const {
    if (duration <= 0) return 1;
    return EvaluateEase(ease, static_cast<float>(position / duration), overshoot);
}

double TweenCore::LegPosition(int64_t leg, double position) const {
    // Odd legs run backwards: with a duration of 2, position 0.5 of leg 1 is rendered at 1.5.
    const bool back = loopType == LoopType::Yoyo && leg % 2 == 1;
    return back ? duration - position : position;
}

bool TweenCore::Fire(const std::function<void()>& callback, uint64_t mark) {
    if (callback) {
        // A copy, so that the callback may replace itself while it runs.
        auto run = callback;
        Guarded(run, "A tween callback");
    }
    return Undisturbed(mark);
}

}  // namespace Engine::TweenDetail
