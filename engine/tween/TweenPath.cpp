#include "engine/tween/TweenPath.h"

#include <utility>

#include "engine/tween/Tweens.h"

namespace Engine {

Tween TweenPath::CreateTween(std::function<void(int)> onWaypoint) {
    Tween t = isLocal ? Tweens::DOLocalPath(transform(), waypoints, duration, pathType)
                      : Tweens::DOPath(transform(), waypoints, duration, pathType);
    t.SetEase(ease);
    if (onWaypoint) t.OnWaypointChange(std::move(onWaypoint));
    return t;
}

}  // namespace Engine
