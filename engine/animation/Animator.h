#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/core/Component.h"

namespace Engine {

// Plays clips on its object: the default clip from its first frame (and again whenever it
// is enabled), another when its trigger is set, and after a clip that does not loop, its
// next clip. Playback advances on game time times the speed, once per frame after the
// routines; events due in a frame go to the object's AnimationEventReceiver components in
// time order. A trigger that no clip uses is refused with a warning.
//
// A trigger set during a frame starts its clip (at time 0) in that frame's animation
// step; the clip's time then advances from the next frame on.
class Animator : public Component {
public:
    std::vector<AnimationClip> clips;
    std::string defaultClip;

    // The identifier of a trigger name, for SetTrigger(int).
    static int StringToHash(std::string_view name);

    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    // Starts a clip by name at once, from its start, as a trigger would.
    void Play(std::string_view clip);

    float speed() const { return _speed; }
    void SetSpeed(float speed);
    // The playing clip's name, empty when none plays.
    const std::string& CurrentStateName() const;
    // The time in the clip over its duration; a looping clip counts its loops (2.5 is
    // halfway through the third pass).
    float NormalizedTime() const;

    // One frame of `dt` seconds of game time (the animation system calls it).
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<Animator> type);

private:
    int FindClip(std::string_view name) const;
    int ClipForTrigger(int id) const;
    void Enter(int clip);
    void EnterDefault();
    void FinishClip();
    // Fires the current clip's events with from < time <= to (from < 0 includes time 0);
    // false when an event changed the clip or stopped the animator.
    bool FireEvents(double from, double to);
    // Calls every receiver on the object; false when a receiver destroyed the animator.
    bool Dispatch(const std::string& clip, const std::string& function);

    std::vector<int> _triggers;
    std::vector<int> _takenTriggers;
    int _current = -1;
    double _time = 0;
    int _loops = 0;
    bool _entered = false;       // entered in this frame: its time starts next frame
    bool _needsDefault = false;  // enabled, and the default clip has not been entered yet
    float _speed = 1;
    uint64_t _changes = 0;  // bumped at every clip change
};

}  // namespace Engine
