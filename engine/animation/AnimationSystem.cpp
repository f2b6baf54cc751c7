/*
 * Steps the registered animators once per frame; Remove only empties a slot in the list, and
 * AfterRoutines drops the empty slots once its loop is done.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"

namespace Engine {

AnimationSystem::AnimationSystem(World& world) : _time(world.time()) {}

void AnimationSystem::AfterRoutines() {
    const float dt = _time.deltaTime;
    // The count is taken first and slots are reached by index, because an event may enable another
    // animator and grow the vector during the loop.
    const size_t count = _animators.size();
    for (size_t i = 0; i < count; ++i) {
        if (Animator* a = _animators[i].get())
            a->Advance(dt);
        else
            _holes = true;
    }
    if (_holes) {
        std::erase_if(_animators, [](const Ref<Animator>& a) { return !a; });
        _holes = false;
    }
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(_animators.begin(), _animators.end(), &animator) == _animators.end())
        _animators.emplace_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    for (Ref<Animator>& a : _animators) {
        if (a == &animator) {
            a = nullptr;
            _holes = true;
        }
    }
}

}  // namespace Engine
