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
    using TweenList = std::vector<std::shared_ptr<TweenDetail::TweenCore>>;
    // The tweens that are alive and not nested in a sequence, at the time of the call, in a
    // list the caller may go through while it starts or kills tweens; handing it back with
    // Reuse keeps its storage for the next call, so a kill by target does not allocate.
    TweenList TopLevel();
    void Reuse(TweenList list);
    size_t TopLevelCount() const;

private:
    const TimeState& _time;
    TweenList _tweens;
    std::vector<TweenList> _spareLists;  // a callback may list tweens while a list is out
};

}  // namespace Engine
