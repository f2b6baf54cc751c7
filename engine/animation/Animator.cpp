#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

// Time differences below this count as equal, as for the engine's waits.
constexpr double kTolerance = 1e-5;
// A looping clip far shorter than a frame fires its events at most this often per frame.
constexpr int kMaxPassesPerFrame = 64;

}  // namespace

int Animator::StringToHash(std::string_view name) {
    // FNV-1a.
    uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetTrigger(std::string_view name) {
    if (ClipForTrigger(StringToHash(name)) < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "': no clip starts on trigger '" +
                     std::string(name) + "'");
        return;
    }
    SetTrigger(StringToHash(name));
}

void Animator::SetTrigger(int id) {
    if (ClipForTrigger(id) < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "': no clip starts on trigger #" +
                     std::to_string(id));
        return;
    }
    if (std::find(_triggers.begin(), _triggers.end(), id) == _triggers.end())
        _triggers.push_back(id);
}

void Animator::ResetTrigger(std::string_view name) {
    ResetTrigger(StringToHash(name));
}

void Animator::ResetTrigger(int id) {
    std::erase(_triggers, id);
}

void Animator::Play(std::string_view clip) {
    int index = FindClip(clip);
    if (index < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "': no clip named '" +
                     std::string(clip) + "'");
        return;
    }
    Enter(index);
}

void Animator::SetSpeed(float speed) {
    if (speed < 0) {
        Log::Warning("Animator on '" + gameObject().name() +
                     "': a negative speed is not supported; using 0");
        speed = 0;
    }
    _speed = speed;
}

const std::string& Animator::CurrentStateName() const {
    static const std::string none;
    return _current >= 0 ? clips[static_cast<size_t>(_current)].name : none;
}

float Animator::NormalizedTime() const {
    if (_current < 0) return 0;
    const float duration = clips[static_cast<size_t>(_current)].duration;
    if (duration <= 0) return 1;
    return static_cast<float>((_loops * static_cast<double>(duration) + _time) / duration);
}

void Animator::Advance(float dt) {
    std::vector<int> triggers;
    triggers.swap(_triggers);
    for (int id : triggers) {
        if (int clip = ClipForTrigger(id); clip >= 0) Enter(clip);
    }
    if (_needsDefault) EnterDefault();
    if (_current < 0 || _current >= static_cast<int>(clips.size())) return;
    if (_entered) {
        _entered = false;
        FireEvents(-1, 0);
        return;
    }

    const AnimationClip& clip = clips[static_cast<size_t>(_current)];
    const double duration = clip.duration;
    double from = _time;
    _time += static_cast<double>(dt) * _speed;
    if (_time + kTolerance < duration) {
        FireEvents(from, _time);
        return;
    }
    if (!clip.loop || duration <= 0) {
        _time = std::max(0.0, duration);
        if (FireEvents(from, _time)) FinishClip();
        return;
    }
    int passes = 0;
    while (_time + kTolerance >= duration && passes < kMaxPassesPerFrame) {
        if (!FireEvents(from, duration)) return;
        _time = std::max(0.0, _time - duration);
        ++_loops;
        ++passes;
        from = -1;
    }
    if (_time + kTolerance >= duration) {
        const double skipped = std::floor(_time / duration);
        _loops += static_cast<int>(skipped);
        _time -= skipped * duration;
    }
    FireEvents(from, _time);
}

void Animator::OnEnable() {
    gameObject().scene().world().GetSystem<AnimationSystem>().Add(*this);
    _current = -1;
    _needsDefault = true;
}

void Animator::EnterDefault() {
    _needsDefault = false;
    if (_current >= 0 || defaultClip.empty()) return;
    int index = FindClip(defaultClip);
    if (index < 0) {
        Log::Error("Animator on '" + gameObject().name() + "': the default clip '" + defaultClip +
                   "' does not exist");
        return;
    }
    Enter(index);
}

void Animator::OnDisable() {
    gameObject().scene().world().GetSystem<AnimationSystem>().Remove(*this);
}

int Animator::FindClip(std::string_view name) const {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int Animator::ClipForTrigger(int id) const {
    for (size_t i = 0; i < clips.size(); ++i) {
        if (!clips[i].trigger.empty() && StringToHash(clips[i].trigger) == id)
            return static_cast<int>(i);
    }
    return -1;
}

void Animator::Enter(int clip) {
    _needsDefault = false;
    _current = clip;
    _time = 0;
    _loops = 0;
    _entered = true;
    ++_changes;
}

void Animator::FinishClip() {
    if (_current < 0 || _current >= static_cast<int>(clips.size())) return;
    const AnimationClip& clip = clips[static_cast<size_t>(_current)];
    const std::string& nextName = clip.next.empty() ? defaultClip : clip.next;
    const int next = nextName.empty() ? -1 : FindClip(nextName);
    if (next < 0 || next == _current) return;  // holds its last frame
    Enter(next);
    _entered = false;
    FireEvents(-1, 0);
}

bool Animator::FireEvents(double from, double to) {
    if (_current < 0 || _current >= static_cast<int>(clips.size())) return false;
    // Copies: a receiver may change the clips, the clip or the object.
    const AnimationClip& clip = clips[static_cast<size_t>(_current)];
    std::vector<AnimationEvent> due;
    for (const AnimationEvent& e : clip.events) {
        if (e.time > from + kTolerance && e.time <= to + kTolerance) due.push_back(e);
    }
    if (due.empty()) return true;
    std::stable_sort(due.begin(), due.end(), [](const AnimationEvent& a, const AnimationEvent& b) {
        return a.time < b.time;
    });
    const std::string clipName = clip.name;
    const uint64_t mark = _changes;
    Ref<Animator> self(this);
    for (const AnimationEvent& e : due) {
        if (!Dispatch(clipName, e.function)) return false;
        if (!self || _changes != mark || !isActiveAndEnabled()) return false;
    }
    return true;
}

bool Animator::Dispatch(const std::string& clip, const std::string& function) {
    std::vector<Ref<Component>> components;
    for (Component* c : gameObject().GetComponents<Component>())
        components.emplace_back(c);
    Ref<Animator> self(this);
    bool received = false;
    for (const Ref<Component>& ref : components) {
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(ref.get());
        if (!receiver) continue;
        received = true;
        receiver->OnAnimationEvent(function);
        if (!self) return false;
    }
    if (!received) {
        Log::Error("Animator on '" + gameObject().name() + "': event '" + function + "' of clip '" +
                   clip + "' has no receiver");
    }
    return true;
}

}  // namespace Engine
