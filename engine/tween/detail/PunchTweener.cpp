/*
 * Precomputes the offset from the start value at the end of each swing, then interpolates between
 * neighbouring offsets as time passes. The constructor fixes the swing count from the duration,
 * Startup captures the start value, and Render adds the current offset to it.
 */
#include "engine/tween/detail/PunchTweener.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/tween/detail/ValueTweener.h"

namespace Engine::TweenDetail {

PunchTweener::PunchTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                           Vector3 punch, float seconds, int vibrato, float elasticity)
    : _getter(std::move(getter)), _setter(std::move(setter)) {
    duration = seconds;
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    // One second at vibrato 10 gives 10 swings; 0.05 seconds gives 0, raised to 2 so there is one
    // out and one back.
    const int swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    // Swing i (1-based) reaches a decaying fraction of the punch, alternately out and
    // back; the last swing returns to the start.
    _offsets.reserve(static_cast<size_t>(swings) + 1);
    _offsets.push_back(Vector3::zero());
    // With 5 swings and elasticity 1 the factors are 1, -0.75, 0.5 and -0.25, followed by the
    // closing zero. Elasticity 0 makes each swing back stop at the start.
    for (int i = 1; i < swings; ++i) {
        const float strength =
            1 - static_cast<float>(i - 1) / static_cast<float>(std::max(1, swings - 1));
        const float side = i % 2 == 1 ? 1.0f : -elasticity;
        _offsets.push_back(punch * (strength * side));
    }
    _offsets.push_back(Vector3::zero());
}

void PunchTweener::Startup() {
    _start = _getter();
}

void PunchTweener::Render(double position) {
    const int swings = static_cast<int>(_offsets.size()) - 1;
    // Returning early avoids dividing by a zero duration and lands exactly on the start value.
    if (duration <= 0 || position >= duration) {
        _setter(_start);
        return;
    }
    const double swingTime = duration / swings;
    // The clamp keeps swing + 1 a valid index if rounding pushes the quotient up to the swing
    // count.
    const int swing = std::min(swings - 1, static_cast<int>(position / swingTime));
    const double within = position - swing * swingTime;
    // The ease shapes each swing separately, not the punch as a whole.
    const float t = EvaluateEase(ease, static_cast<float>(within / swingTime), overshoot);
    const Vector3 offset = Interpolate(_offsets[static_cast<size_t>(swing)],
                                       _offsets[static_cast<size_t>(swing) + 1], t);
    _setter(_start + offset);
}

}  // namespace Engine::TweenDetail
