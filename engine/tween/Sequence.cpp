/*
 * Forwards the building calls of a sequence handle to the shared core that holds the timeline. The
 * public methods all go through Edit, which finds the core, applies the change and logs what went
 * wrong. Failures are not thrown, and the handle is returned either way, so a chain of calls
 * carries on after a failed one.
 */
#include "engine/tween/Sequence.h"

#include <string>

#include "engine/platform/Log.h"
#include "engine/tween/detail/SequenceCore.h"

namespace Engine {

template <class F>
Sequence& Sequence::Edit(const char* action, F edit) {
    // The cast gives null when there is no core and also when the core is not a sequence's. The
    // shared pointer keeps the core alive during the edit.
    auto c = std::dynamic_pointer_cast<TweenDetail::SequenceCore>(core());
    if (!c) {
        Log::Error(std::string("Sequence.") + action + ": the sequence is no longer active");
        return *this;
    }
    // An edit returns its error text; an empty string means success.
    std::string problem = edit(*c);
    if (!problem.empty()) Log::Error(std::string("Sequence.") + action + ": " + problem);
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    return Edit("Append", [&](TweenDetail::SequenceCore& s) { return s.Append(tween.core()); });
}

Sequence& Sequence::Join(const Tween& tween) {
    return Edit("Join", [&](TweenDetail::SequenceCore& s) { return s.Join(tween.core()); });
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    return Edit("Insert",
                [&](TweenDetail::SequenceCore& s) { return s.Insert(time, tween.core()); });
}

Sequence& Sequence::AppendInterval(float seconds) {
    return Edit("AppendInterval",
                [&](TweenDetail::SequenceCore& s) { return s.AppendInterval(seconds); });
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return Edit("AppendCallback", [&](TweenDetail::SequenceCore& s) {
        // The end is read when the edit runs: with a duration of 2 the callback lands at 2, and
        // tweens appended later do not move it.
        return s.InsertCallback(s.duration, std::move(callback));
    });
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    return Edit("InsertCallback", [&](TweenDetail::SequenceCore& s) {
        return s.InsertCallback(time, std::move(callback));
    });
}

}  // namespace Engine
