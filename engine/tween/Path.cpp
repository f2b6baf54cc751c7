/*
 * Makes a list of points samplable by distance travelled. The constructor steps through each
 * segment at equal parameter steps and records the running length in a table. PointAtDistance
 * searches that table to turn a distance back into a segment and a parameter, which PointInSegment
 * evaluates. The table's layout depends on the path type, so building and reading must agree on
 * the samples per segment.
 */
#include "engine/tween/Path.h"

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

// Samples per segment for measuring a curved path (straight segments need only one).
constexpr int kCurveSamples = 16;

int SamplesPerSegment(PathType type) {
    return type == PathType::Linear ? 1 : kCurveSamples;
}

// The curve runs from p1 at u = 0 to p2 at u = 1; p0 and p3 only bend it. At u = 1 the terms sum
// to 2 * p2, which the final half reduces to p2.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float u) {
    const float u2 = u * u, u3 = u2 * u;
    return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * u3) *
           0.5f;
}

}  // namespace

Path::Path(PathType type, std::vector<Vector3> points) : _type(type), _points(std::move(points)) {
    if (_points.empty()) return;
    const int samples = SamplesPerSegment(_type);
    const int segments = static_cast<int>(_points.size()) - 1;
    // Three points on a curved path need 2 * 16 + 1 = 33 entries. A single point has no segments
    // and leaves just the starting 0.
    _lengths.reserve(static_cast<size_t>(segments * samples + 1));
    _lengths.push_back(0);
    for (int s = 0; s < segments; ++s) {
        Vector3 previous = _points[static_cast<size_t>(s)];
        for (int i = 1; i <= samples; ++i) {
            Vector3 p = PointInSegment(s, static_cast<float>(i) / static_cast<float>(samples));
            // Lengths are straight chords between samples, so a bend measures slightly short.
            _lengths.push_back(_lengths.back() + Vector3::Distance(previous, p));
            previous = p;
        }
    }
}

float Path::DistanceAt(int index) const {
    if (_lengths.empty()) return 0;
    const int last = static_cast<int>(_points.size()) - 1;
    index = std::clamp(index, 0, last);
    // Point i sits at every 16th entry on a curve and at every entry on a straight path.
    return _lengths[static_cast<size_t>(index * SamplesPerSegment(_type))];
}

Vector3 Path::PointAtDistance(float distance) const {
    if (_points.size() < 2) return _points.empty() ? Vector3::zero() : _points.front();
    // These two tests must come before the search: with the distance strictly inside the path, the
    // search cannot return the first entry or the end, so i - 1 and i are both valid.
    if (distance >= Length()) return _points.back();
    if (distance <= 0) return _points.front();
    // The first sample at or beyond the distance, and the sample before it.
    auto it = std::lower_bound(_lengths.begin(), _lengths.end(), distance);
    const size_t i = static_cast<size_t>(it - _lengths.begin());
    const float before = _lengths[i - 1], after = _lengths[i];
    const float within = after > before ? (distance - before) / (after - before) : 1;
    const int samples = SamplesPerSegment(_type);
    // Entry i closes step i - 1. On a curve, i = 18 gives 17, which is segment 1, sample 1.
    const int segment = static_cast<int>(i - 1) / samples;
    const int sample = static_cast<int>(i - 1) % samples;
    return PointInSegment(segment,
                          (static_cast<float>(sample) + within) / static_cast<float>(samples));
}

Vector3 Path::PointInSegment(int segment, float u) const {
    if (_type == PathType::Linear) {
        return Vector3::Lerp(Control(segment), Control(segment + 1), u);
    }
    return CatmullRom(Control(segment - 1), Control(segment), Control(segment + 1),
                      Control(segment + 2), u);
}

// Points by index, with the end points repeated beyond the ends.
Vector3 Path::Control(int index) const {
    // Needs at least one point, or the upper bound would be -1. The first and last curve segments
    // ask for a neighbour outside the list and get the end point again.
    const int last = static_cast<int>(_points.size()) - 1;
    return _points[static_cast<size_t>(std::clamp(index, 0, last))];
}

}  // namespace Engine
