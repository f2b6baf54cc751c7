#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Game::Scripts::Models {

// The running level as the combat pieces see it, beneath the level rules that implement it
// (flow's LevelBehaviour): whether its end is decided, and deciding it.
class RunningLevel : public Engine::Component {
public:
    // The level that woke last; null before one wakes and once it is destroyed.
    static RunningLevel* Current() { return _current.get(); }

    // True from the moment the level's end is decided.
    bool Finished = false;

    // The first decision wins; the level's end follows after delayTime seconds of real time.
    virtual void Complete(bool isSuccess, float delayTime = 0) = 0;

protected:
    // The level's root calls it when it wakes.
    void MakeCurrent() { _current = this; }

private:
    static inline Engine::Ref<RunningLevel> _current;
};

}  // namespace Game::Scripts::Models
