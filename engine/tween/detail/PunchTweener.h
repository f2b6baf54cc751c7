#pragma once

#include <functional>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/tween/detail/TweenCore.h"

namespace Engine::TweenDetail {

// Swings a vector out by `punch` and back around its start value, each swing smaller than
// the one before, and ends exactly at the start value.
class PunchTweener : public TweenCore {
public:
    // `vibrato`: swings per second (at least out and back); `elasticity` 0..1: how far
    // the swings back go past the start, relative to the swings out.
    PunchTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                 Vector3 punch, float duration, int vibrato, float elasticity);

protected:
    void Startup() override;
    void Render(double position) override;

private:
    std::function<Vector3()> _getter;
    std::function<void(Vector3)> _setter;
    Vector3 _start;
    std::vector<Vector3> _offsets;  // from the start at the end of every swing
};

}  // namespace Engine::TweenDetail
