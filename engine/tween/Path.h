#pragma once

#include <vector>

#include "engine/math/Vector3.h"

namespace Engine {

// How a path joins its points: straight lines, or a Catmull-Rom spline through them.
enum class PathType { Linear, CatmullRom };

// A path through points, measured by length so that a tween along it moves at an even
// speed.
class Path {
public:
    Path() = default;
    Path(PathType type, std::vector<Vector3> points);

    PathType type() const { return _type; }
    const std::vector<Vector3>& points() const { return _points; }
    float Length() const { return _lengths.empty() ? 0 : _lengths.back(); }
    // The distance from the start at which point `index` is reached.
    float DistanceAt(int index) const;
    // The point `distance` along the path (clamped to the path).
    Vector3 PointAtDistance(float distance) const;

private:
    Vector3 PointInSegment(int segment, float u) const;
    Vector3 Control(int index) const;

    PathType _type = PathType::Linear;
    std::vector<Vector3> _points;
    // The distance along the path at every sample, kSamples per segment plus the start.
    std::vector<float> _lengths;
};

}  // namespace Engine
