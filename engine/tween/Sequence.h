#pragma once

#include <functional>

#include "engine/tween/Tween.h"

namespace Engine {

// A handle on a sequence: tweens and callbacks on one timeline. Build it before it starts
// (at the next tween update); the nested tweens then play as the sequence's time reaches
// them and are controlled only through the sequence. A sequence's own ease is linear
// unless set.
//
//   Sequence s = Tweens::Sequence();
//   s.Append(Tweens::DOScale(label, 1, 0.5f).SetEase(Ease::OutBack)).AppendInterval(1);
//   s.Append(Tweens::DOScale(label, 0, 0.5f)).OnComplete(hide);
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<TweenDetail::TweenCore> core) : Tween(std::move(core)) {}

    // Adds the tween at the end of the timeline.
    Sequence& Append(const Tween& tween);
    // Adds the tween at the same time as the tween added last.
    Sequence& Join(const Tween& tween);
    // Adds the tween at `time` seconds from the start.
    Sequence& Insert(float time, const Tween& tween);
    // Adds an empty stretch at the end.
    Sequence& AppendInterval(float seconds);
    // A callback at the end, or at `time`.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

private:
    template <class F>
    Sequence& Edit(const char* action, F edit);
};

}  // namespace Engine
