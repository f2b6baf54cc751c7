#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/animation/AnimationEventReceiver.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/ComponentTypes.h"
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
        // The cast keeps bytes above 127 from being sign-extended, so the hash is the same whether
        // char is signed or not.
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

// Only queues the id; the clip starts in the next Advance. An id already waiting is not added
// again, so setting a trigger twice before that starts its clip once.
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

// Changes the clip at once, but its events at time 0 wait for the next Advance, which sees
// _entered. A trigger still in the queue is handled there first and replaces this clip.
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
    // Triggers set while these are taken wait for the next advance; both lists keep their
    // storage.
    _takenTriggers.swap(_triggers);
    for (int id : _takenTriggers) {
        if (int clip = ClipForTrigger(id); clip >= 0) Enter(clip);
    }
    _takenTriggers.clear();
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

// The default clip is not entered here but in the next Advance, so a trigger or Play that comes
// first takes its place.
void Animator::OnEnable() {
    gameObject().scene().world().GetSystem<AnimationSystem>().Add(*this);
    _current = -1;
    _needsDefault = true;
}

void Animator::EnterDefault() {
    // Cleared before the lookup, so a missing default clip is reported once per enabling and not
    // every frame.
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

// When clips share a trigger, the first in the list wins.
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
    // Counts a restart of the same clip too, which a comparison of _current would miss; FireEvents
    // relies on this to drop the old pass's remaining events.
    ++_changes;
}

void Animator::FinishClip() {
    if (_current < 0 || _current >= static_cast<int>(clips.size())) return;
    const AnimationClip& clip = clips[static_cast<size_t>(_current)];
    const std::string& nextName = clip.next.empty() ? defaultClip : clip.next;
    const int next = nextName.empty() ? -1 : FindClip(nextName);
    // A clip that is its own successor, such as a default clip without a next, stops at its end
    // instead of restarting. Advance comes back here each frame while it holds, without firing its
    // events again.
    if (next < 0 || next == _current) return;  // holds its last frame
    Enter(next);
    // The events at time 0 fire right here, so the next Advance must move the time on instead of
    // firing them again. Time left over from the finished clip is dropped.
    _entered = false;
    FireEvents(-1, 0);
}

bool Animator::FireEvents(double from, double to) {
    if (_current < 0 || _current >= static_cast<int>(clips.size())) return false;
    // Copies: a receiver may change the clips, the clip or the object.
    const AnimationClip& clip = clips[static_cast<size_t>(_current)];
    std::vector<AnimationEvent> due;
    for (const AnimationEvent& e : clip.events) {
        // Both bounds shift by the same tolerance, so neighbouring ranges neither overlap nor
        // leave a gap. An event at 0.15 fires in a frame ending at 0.149995, and the next frame,
        // starting there, leaves it out.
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
        // The check of self comes first, as the other two read members of an animator that may be
        // gone.
        if (!self || _changes != mark || !isActiveAndEnabled()) return false;
    }
    return true;
}

// Collects the components before calling any, since a receiver may add or destroy some; a
// destroyed one gives a null pointer and is passed over. If a receiver changes the clip, the
// others still get this event, and FireEvents stops afterwards.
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
        CallGuarded(*ref.get(), "OnAnimationEvent", [&] { receiver->OnAnimationEvent(function); });
        if (!self) return false;
    }
    if (!received) {
        Log::Error("Animator on '" + gameObject().name() + "': event '" + function + "' of clip '" +
                   clip + "' has no receiver");
    }
    return true;
}

// The settings as data files write them.

namespace {

// Reads the members of a map through `read(key, value)`, which answers an error, or
// "unknown" for a key it does not know.
template <class F>
SettingError ReadMembers(const Value& v, F read) {
    if (!v.IsMap()) return ExpectedKind("a map", v);
    for (const auto& [key, value] : v.AsMap()) {
        // Each level puts its place in front, giving for example "clip 0: 'events': event 1:
        // 'time': expected 0 seconds or more, got -0.500000".
        if (auto e = read(key, value)) return "'" + key + "': " + *e;
    }
    return std::nullopt;
}

SettingError ReadTime(const Value& v, const BuildContext& ctx, float& out) {
    if (auto e = SettingReader<float>::Read(v, ctx, out)) return e;
    if (out < 0) return "expected 0 seconds or more, got " + std::to_string(out);
    return std::nullopt;
}

SettingError ReadEvent(const Value& v, const BuildContext& ctx, AnimationEvent& out) {
    if (auto e = ReadMembers(v, [&](const std::string& key, const Value& value) -> SettingError {
            if (key == "time") return ReadTime(value, ctx, out.time);
            if (key == "function")
                return SettingReader<std::string>::Read(value, ctx, out.function);
            return "unknown event setting";
        })) {
        return e;
    }
    if (out.function.empty()) return "an event needs a function";
    return std::nullopt;
}

SettingError ReadClip(const Value& v, const BuildContext& ctx, AnimationClip& out) {
    if (auto e = ReadMembers(v, [&](const std::string& key, const Value& value) -> SettingError {
            if (key == "name") return SettingReader<std::string>::Read(value, ctx, out.name);
            if (key == "duration") return ReadTime(value, ctx, out.duration);
            if (key == "loop") return SettingReader<bool>::Read(value, ctx, out.loop);
            if (key == "trigger") return SettingReader<std::string>::Read(value, ctx, out.trigger);
            if (key == "next") return SettingReader<std::string>::Read(value, ctx, out.next);
            if (key == "events") {
                if (!value.IsList()) return ExpectedKind("a list", value);
                out.events.clear();
                for (size_t i = 0; i < value.AsList().size(); ++i) {
                    AnimationEvent event;
                    if (auto e = ReadEvent(value.AsList()[i], ctx, event))
                        return "event " + std::to_string(i) + ": " + *e;
                    out.events.push_back(std::move(event));
                }
                return std::nullopt;
            }
            return "unknown clip setting";
        })) {
        return e;
    }
    if (out.name.empty()) return "a clip needs a name";
    // Checked after all members are read, as the events may come before the duration in the map.
    // An event exactly at the end is allowed and fires as the clip finishes.
    for (const AnimationEvent& e : out.events) {
        if (e.time > out.duration) {
            return "event '" + e.function + "' at " + std::to_string(e.time) +
                   " s is past the end of the clip (" + std::to_string(out.duration) + " s)";
        }
    }
    return std::nullopt;
}

SettingError ReadClips(Animator& animator, const Value& v, const BuildContext& ctx) {
    if (!v.IsList()) return ExpectedKind("a list of clips", v);
    // Read into a local list and moved over at the end, so refused data leaves the animator's
    // clips as they were.
    std::vector<AnimationClip> clips;
    for (size_t i = 0; i < v.AsList().size(); ++i) {
        AnimationClip clip;
        if (auto e = ReadClip(v.AsList()[i], ctx, clip))
            return "clip " + std::to_string(i) + ": " + *e;
        for (const AnimationClip& other : clips) {
            if (other.name == clip.name)
                return "clip " + std::to_string(i) + ": a second clip named '" + clip.name + "'";
        }
        clips.push_back(std::move(clip));
    }
    // Needs the whole list, because a clip may name one that comes later.
    for (const AnimationClip& clip : clips) {
        if (clip.next.empty()) continue;
        bool found = false;
        for (const AnimationClip& other : clips)
            found = found || other.name == clip.next;
        if (!found) return "clip '" + clip.name + "': next clip '" + clip.next + "' does not exist";
    }
    animator.clips = std::move(clips);
    return std::nullopt;
}

SettingError ReadSpeed(Animator& animator, const Value& v, const BuildContext& ctx) {
    float speed = 1;
    if (auto e = SettingReader<float>::Read(v, ctx, speed)) return e;
    if (speed < 0) return "expected a speed of 0 or more, got " + std::to_string(speed);
    animator.SetSpeed(speed);
    return std::nullopt;
}

}  // namespace

// A member function, so that the check can use the private FindClip.
void Animator::RegisterSettings(ComponentTypeBuilder<Animator> type) {
    type.Custom("clips", ReadClips)
        .Field("defaultClip", &Animator::defaultClip)
        .Custom("speed", ReadSpeed)
        .Check([](const Animator& animator) -> SettingError {
            if (animator.defaultClip.empty() || animator.FindClip(animator.defaultClip) >= 0)
                return std::nullopt;
            return "the default clip '" + animator.defaultClip + "' is not one of its clips";
        });
}

}  // namespace Engine
