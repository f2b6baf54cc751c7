#include "engine/tween/TweenTypes.h"

#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/tween/TweenPath.h"

namespace Engine {

namespace {

SettingError ReadPathType(TweenPath& path, const Value& v, const BuildContext&) {
    if (v.IsString() && v.AsString() == "Linear")
        path.pathType = PathType::Linear;
    else if (v.IsString() && v.AsString() == "CatmullRom")
        path.pathType = PathType::CatmullRom;
    else if (v.IsString())
        return "expected \"Linear\" or \"CatmullRom\", got \"" + v.AsString() + "\"";
    else
        return ExpectedKind("a path type name", v);
    return std::nullopt;
}

SettingError ReadEase(TweenPath& path, const Value& v, const BuildContext&) {
    if (!v.IsString()) return ExpectedKind("an ease name", v);
    auto ease = EaseFromName(v.AsString());
    if (!ease) return "unknown ease \"" + v.AsString() + "\"";
    path.ease = *ease;
    return std::nullopt;
}

SettingError ReadDuration(TweenPath& path, const Value& v, const BuildContext& ctx) {
    float seconds = 0;
    if (auto e = SettingReader<float>::Read(v, ctx, seconds)) return e;
    if (seconds < 0)
        return "expected a duration of 0 seconds or more, got " + std::to_string(seconds);
    path.duration = seconds;
    return std::nullopt;
}

}  // namespace

void RegisterTweenTypes() {
    static const bool registered = [] {
        ComponentTypes::Register<TweenPath>("TweenPath")
            .Field("waypoints", &TweenPath::waypoints)
            .Custom("duration", ReadDuration)
            .Custom("pathType", ReadPathType)
            .Custom("ease", ReadEase)
            .Field("isLocal", &TweenPath::isLocal);
        return true;
    }();
    (void)registered;
}

}  // namespace Engine
