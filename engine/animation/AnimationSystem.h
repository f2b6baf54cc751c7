#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {

class Animator;

// Advances the enabled animators on active objects once per frame, after the routines,
// on game time. Animators enabled during the step first advance in the next frame.
class AnimationSystem : public System {
public:
    explicit AnimationSystem(World& world);

    void AfterRoutines() override;

    void Add(Animator& animator);
    void Remove(Animator& animator);

private:
    const TimeState& _time;
    std::vector<Ref<Animator>> _animators;  // null where one was removed
    bool _holes = false;
};

}  // namespace Engine
