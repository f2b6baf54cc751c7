#pragma once

#include <string>
#include <vector>

namespace Engine {

// A call made at a time in a clip: every AnimationEventReceiver on the animator's object
// gets `function` when playback passes `time` (seconds from the clip's start).
struct AnimationEvent {
    float time = 0;
    std::string function;
};

// A clip as data: how long it plays, whether it loops, the trigger that starts it, and
// the clip that follows when it ends (the animator's default clip when empty).
struct AnimationClip {
    std::string name;
    float duration = 1;
    bool loop = false;
    std::string trigger;
    std::string next;
    std::vector<AnimationEvent> events;
};

}  // namespace Engine
