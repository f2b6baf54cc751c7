#include "engine/animation/AnimationTypes.h"

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentTypes.h"

namespace Engine {

namespace {

// Reads the members of a map through `read(key, value)`, which answers an error, or
// "unknown" for a key it does not know.
template <class F>
SettingError ReadMembers(const Value& v, F read) {
    if (!v.IsMap()) return ExpectedKind("a map", v);
    for (const auto& [key, value] : v.AsMap()) {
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

void RegisterAnimationTypes() {
    static const bool registered = [] {
        ComponentTypes::Register<Animator>("Animator")
            .Custom("clips", ReadClips)
            .Field("defaultClip", &Animator::defaultClip)
            .Custom("speed", ReadSpeed);
        return true;
    }();
    (void)registered;
}

}  // namespace Engine
