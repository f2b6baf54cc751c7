#pragma once

#include <functional>
#include <vector>

#include "engine/tween/Path.h"
#include "engine/tween/detail/TweenCore.h"

namespace Engine::TweenDetail {

// Moves a position along a path from where it is at the start through the waypoints, and
// reports each waypoint as it is reached going forward.
class PathTweener : public TweenCore {
public:
    PathTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                std::vector<Vector3> waypoints, PathType type);

    bool SupportsWaypoints() const override { return true; }
    void SetWaypointCallback(std::function<void(int)> callback) override {
        _onWaypoint = std::move(callback);
    }

protected:
    void Startup() override;
    void Render(double position) override;
    void Rewind() override;

private:
    std::function<Vector3()> _getter;
    std::function<void(Vector3)> _setter;
    std::vector<Vector3> _waypoints;
    PathType _type;
    Path _path;
    std::function<void(int)> _onWaypoint;
    int _lastReached = -1;  // the waypoint reached last, -1 before the first
};

}  // namespace Engine::TweenDetail
