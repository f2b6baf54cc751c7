#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace Engine {

namespace TweenDetail {
class TweenCore;
}

// The world's running tweens, advanced once per frame after the routines: on game time,
// or on real time for independent tweens. Tweens created during the update (by a
// callback) first move in the next frame's update; killed tweens are dropped after it.
class TweenSystem : public System {
public:
    explicit TweenSystem(World& world);
    ~TweenSystem() override;

    void AfterRoutines() override;

    void Add(std::shared_ptr<TweenDetail::TweenCore> tween);
    // The tweens that are alive and not nested in a sequence, at the time of the call.
    std::vector<std::shared_ptr<TweenDetail::TweenCore>> TopLevel() const;

private:
    const TimeState& _time;
    std::vector<std::shared_ptr<TweenDetail::TweenCore>> _tweens;
};

}  // namespace Engine
