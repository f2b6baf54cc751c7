/*
 * Plays tweens and callbacks on one timeline. Insertion is open only until the sequence first
 * plays; it takes over each tween and stretches the duration to fit. Render turns the position
 * into an eased time and sends each entry to its own local time, while Rewind and OnKilled pass
 * the sequence's fate on to the nested tweens.
 */
#include "engine/tween/detail/SequenceCore.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Guarded.h"

namespace Engine::TweenDetail {

std::string SequenceCore::CheckOpen() const {
    if (!active) return "the sequence has been killed";
    if (HasPlayed()) return "the sequence has already started";
    return {};
}

// A refusal returns before anything changes. The endless-loop text is different: it is returned
// after the tween has been inserted. An endless tween must be cut to one loop, or the sequence's
// duration would be infinite.
std::string SequenceCore::Insert(double at, const std::shared_ptr<TweenCore>& tween) {
    if (auto error = CheckOpen(); !error.empty()) return error;
    if (!tween || !tween->active) return "the tween is not active";
    if (tween.get() == this) return "a sequence cannot contain itself";
    if (tween->owner) return "the tween is already in a sequence";
    if (tween->HasPlayed()) return "the tween has already started";
    std::string warning;
    if (tween->Infinite()) {
        tween->loops = 1;
        warning = "a tween with endless loops plays once in a sequence";
    }
    at = std::max(0.0, at);
    // From here the TweenSystem drops the tween from its list, and the shared pointer in the entry
    // keeps it alive.
    tween->owner = this;
    // A nested tween's delay becomes part of its place on the timeline.
    const double start = at + tween->delay;
    tween->delay = 0;
    _entries.push_back({start, tween, {}, false});
    _lastStart = at;
    duration = static_cast<float>(std::max<double>(duration, start + tween->TotalDuration()));
    return warning;
}

// Adds no entry: the gap is simply a longer duration.
std::string SequenceCore::AppendInterval(double seconds) {
    if (auto error = CheckOpen(); !error.empty()) return error;
    duration += static_cast<float>(std::max(0.0, seconds));
    return {};
}

std::string SequenceCore::InsertCallback(double at, std::function<void()> callback) {
    if (auto error = CheckOpen(); !error.empty()) return error;
    at = std::max(0.0, at);
    _entries.push_back({at, nullptr, std::move(callback), false});
    duration = static_cast<float>(std::max<double>(duration, at));
    return {};
}

void SequenceCore::Render(double position) {
    const double time = duration > 0 ? EasedAt(position) * static_cast<double>(duration) : 0;
    const bool forward = time >= _time;
    _time = time;
    const uint64_t mark = moves();
    const size_t count = _entries.size();
    for (size_t n = 0; n < count; ++n) {
        // Entries run in insertion order going forward and in reverse going back, so overlapping
        // tweens on one value are undone last to first.
        Entry& e = _entries[forward ? n : count - 1 - n];
        if (!e.tween) {
            // Callbacks fire once per forward pass, when the time reaches them.
            if (forward && !e.fired && time + kTimeTolerance >= e.at) {
                // Marked before the call, so a callback that moves the sequence does not fire
                // itself again.
                e.fired = true;
                auto callback = e.callback;
                if (callback) Guarded(callback, "A sequence callback");
                if (!Undisturbed(mark)) return;
            }
            continue;
        }
        TweenCore& t = *e.tween;
        // A tween not reached in this pass stays as it is, unless it must go back.
        const bool reached = time + kTimeTolerance >= e.at;
        // With an entry at 1 and the time back at 0.4, a tween that had elapsed 0.3 is still sent
        // to 0; one that never moved is left alone.
        if (!t.active || (!reached && (!t.started || t.elapsed == 0))) continue;
        const double local = std::clamp(time - e.at, 0.0, t.TotalDuration());
        // Already there, so nothing to do. A tween at 0 that is not complete still goes through.
        if (t.started && local == t.elapsed && (t.complete || local > 0)) continue;
        t.Goto(local);
        if (!Undisturbed(mark)) return;
    }
}

// Reverse order lets the entry inserted first restore its start value last, which decides the
// result when several tweens share a value. Clearing `fired` lets callbacks fire again.
void SequenceCore::Rewind() {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        it->fired = false;
        if (it->tween && it->tween->active) it->tween->RewindToStart();
    }
    _time = 0;
}

// Nested tweens are no longer in the system's list, so they must be ended here. A silent death
// stays silent for them; otherwise they are killed without being completed.
void SequenceCore::OnKilled(bool silently) {
    for (Entry& e : _entries) {
        if (!e.tween) continue;
        if (silently)
            e.tween->Die();
        else
            e.tween->Kill(false);
    }
}

}  // namespace Engine::TweenDetail
