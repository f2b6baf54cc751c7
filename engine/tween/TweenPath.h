#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Path.h"
#include "engine/tween/Tween.h"

namespace Engine {

// A path set on an object in level data: the waypoints it moves through, over how long,
// how they are joined and with which ease. The object's code starts the tween.
class TweenPath : public Component {
public:
    std::vector<Vector3> waypoints;
    float duration = 1;
    PathType pathType = PathType::Linear;
    Ease ease = Ease::Linear;
    // The waypoints are local positions (in the parent's space) rather than world ones.
    bool isLocal = false;

    // Starts moving this object from where it is through the waypoints; `onWaypoint` is
    // called with the index of each waypoint reached.
    Tween CreateTween(std::function<void(int)> onWaypoint = {});

    static void RegisterSettings(ComponentTypeBuilder<TweenPath> type);
};

}  // namespace Engine
