#pragma once

// Exact tests on collider shapes, without Bullet's iterative solvers. Private to
// engine/physics sources.

#include <LinearMath/btTransform.h>

#include <optional>

class btConvexShape;

namespace Engine::PhysicsDetail {

// A collider's shape as a core (a point, a segment or a box) with a radius around it. Spheres
// (a point), capsules (a segment) and Bullet's boxes (a smaller box whose margin rounds the
// edges) all have this form, so every test below sees the shape exactly as Bullet does.
struct Core {
    enum Kind { Point, Segment, Box };
    Kind kind = Point;
    btVector3 half{0, 0, 0};  // box: half extents; segment: its upper end
    btScalar radius = 0;
};

// The core of a sphere, capsule or box shape.
Core CoreOf(const btConvexShape& shape);

struct CastHit {
    btScalar fraction = 0;  // of the cast, 0..1
    btVector3 normal{0, 0, 0};
    bool inside = false;  // the cast started in the shape (fraction 0, no normal)
};

// The first contact of a point moving from `from` by `delta` with the shape (at `pose`) grown
// by `inflate`: a ray for 0, a moving sphere of that radius otherwise.
std::optional<CastHit> Cast(const Core& core, const btTransform& pose, const btVector3& from,
                            const btVector3& delta, btScalar inflate);

// Whether a ball at `centre` touches or overlaps the shape.
bool Touches(const Core& core, const btTransform& pose, const btVector3& centre, btScalar radius);

}  // namespace Engine::PhysicsDetail
