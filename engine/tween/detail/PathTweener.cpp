/*
 * Moves a value along a path by distance, so the ease shapes travelled length rather than time per
 * segment. Startup must build the path before Render or Rewind can use it.
 */
#include "engine/tween/detail/PathTweener.h"

#include <utility>

#include "engine/platform/Guarded.h"

namespace Engine::TweenDetail {

PathTweener::PathTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                         std::vector<Vector3> waypoints, PathType type)
    : _getter(std::move(getter)),
      _setter(std::move(setter)),
      _waypoints(std::move(waypoints)),
      _type(type) {
    ease = Ease::Linear;
}

// The path is built here and not in the constructor because its first point is the position at the
// start, which may change during a delay.
void PathTweener::Startup() {
    std::vector<Vector3> points;
    points.reserve(_waypoints.size() + 1);
    points.push_back(_getter());
    points.insert(points.end(), _waypoints.begin(), _waypoints.end());
    _path = Path(_type, std::move(points));
}

void PathTweener::Render(double position) {
    if (_waypoints.empty()) return;
    const float progress = EasedAt(position);
    const float distance = progress * _path.Length();
    // The last point is set exactly, without rounding from the distance. An ease that overshoots 1
    // is held there too.
    _setter(progress >= 1 ? _path.points().back() : _path.PointAtDistance(distance));

    // Waypoint i is point i + 1 of the path, which starts where the tween started.
    const int count = static_cast<int>(_waypoints.size());
    // The time tolerance as a distance, so that float frame times reach a waypoint.
    const float slack = static_cast<float>(kTimeTolerance / duration) * _path.Length();
    int reached = -1;
    if (progress >= 1) {
        reached = count - 1;
    } else {
        // With `reached` at -1 this tests point 1, which is waypoint 0.
        while (reached + 1 < count && _path.DistanceAt(reached + 2) <= distance + slack)
            ++reached;
    }
    // Going back lowers the mark silently, so the waypoints are reported again on the next way
    // forward.
    if (reached < _lastReached) {
        _lastReached = reached;
        return;
    }
    // One large step can pass several waypoints; each is reported in order. If a callback disturbs
    // the tween, the remaining reports are stale and are dropped.
    const uint64_t mark = moves();
    while (_lastReached < reached) {
        ++_lastReached;
        if (_onWaypoint) {
            auto callback = _onWaypoint;
            Guarded([&] { callback(_lastReached); }, "A path tween's waypoint callback");
            if (!Undisturbed(mark)) return;
        }
    }
}

void PathTweener::Rewind() {
    _lastReached = -1;
    if (!_waypoints.empty()) _setter(_path.points().front());
}

}  // namespace Engine::TweenDetail
