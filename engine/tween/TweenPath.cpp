/*
 * Checks the path settings read from level data and turns them into a running tween. Each reader
 * returns nullopt on success or an error text, and writes to the component only after the value
 * has passed, so a refused value leaves the default in place. CreateTween then hands the stored
 * settings to the path tweens of Tweens.
 */
#include "engine/tween/TweenPath.h"

#include <string>
#include <utility>

#include "engine/core/ComponentTypes.h"
#include "engine/tween/Tweens.h"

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

// The float reader reports a wrong kind of value first; the range check runs only on a real
// number. 0 is accepted, -0.5 is refused.
SettingError ReadDuration(TweenPath& path, const Value& v, const BuildContext& ctx) {
    float seconds = 0;
    if (auto e = SettingReader<float>::Read(v, ctx, seconds)) return e;
    if (seconds < 0)
        return "expected a duration of 0 seconds or more, got " + std::to_string(seconds);
    path.duration = seconds;
    return std::nullopt;
}

}  // namespace

void TweenPath::RegisterSettings(ComponentTypeBuilder<TweenPath> type) {
    type.Field("waypoints", &TweenPath::waypoints)
        .Custom("duration", ReadDuration)
        .Custom("pathType", ReadPathType)
        .Custom("ease", ReadEase)
        .Field("isLocal", &TweenPath::isLocal);
}

// The waypoints are copied into the tween, so editing the component later does not bend a path
// already running. The component keeps no handle: each call creates another tween on the same
// transform, and the caller must kill the earlier one if they should not compete.
Tween TweenPath::CreateTween(std::function<void(int)> onWaypoint) {
    Tween t = isLocal ? Tweens::DOLocalPath(transform(), waypoints, duration, pathType)
                      : Tweens::DOPath(transform(), waypoints, duration, pathType);
    t.SetEase(ease);
    if (onWaypoint) t.OnWaypointChange(std::move(onWaypoint));
    return t;
}

}  // namespace Engine
