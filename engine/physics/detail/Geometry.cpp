#include "engine/physics/detail/Geometry.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace Engine::PhysicsDetail {

namespace {

// Below this (squared sine of the angle, or a component of a move) a move counts as parallel.
constexpr btScalar kParallel = 1e-6f;

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    if (len2 <= 0) return a;
    btScalar t = std::clamp((p - a).dot(ab) / len2, btScalar(0), btScalar(1));
    return a + ab * t;
}

btVector3 ClosestOnBox(const btVector3& p, const btVector3& half) {
    return {std::clamp(p.x(), -half.x(), half.x()), std::clamp(p.y(), -half.y(), half.y()),
            std::clamp(p.z(), -half.z(), half.z())};
}

// The entry time in 0..1 of o + t d into the ball (c, r); o lies outside it.
bool EnterBall(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r,
               btScalar& t) {
    btVector3 m = o - c;
    btScalar b = m.dot(d);
    btScalar cc = m.length2() - r * r;
    btScalar a = d.length2();
    if (b >= 0 || a <= 0) return false;  // moving away, or not moving
    btScalar disc = b * b - a * cc;
    if (disc < 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t >= 0 && t <= 1;
}

// The entry time in 0..1 of o + t d into the capsule (a, b, r); o lies outside it.
bool EnterCapsule(const btVector3& o, const btVector3& d, const btVector3& a, const btVector3& b,
                  btScalar r, btScalar& t) {
    btScalar best = 2;
    btVector3 ab = b - a, ao = o - a;
    btScalar abab = ab.dot(ab), abd = ab.dot(d), abao = ab.dot(ao);
    // The side: the distance to the axis, with the part along the axis taken out.
    btScalar qa = abab * d.dot(d) - abd * abd;
    if (qa > kParallel * abab * d.dot(d)) {
        btScalar qb = abab * ao.dot(d) - abao * abd;
        btScalar qc = abab * ao.dot(ao) - abao * abao - r * r * abab;
        btScalar disc = qb * qb - qa * qc;
        if (disc >= 0) {
            btScalar ts = (-qb - std::sqrt(disc)) / qa;
            btScalar along = abao + ts * abd;
            if (ts >= 0 && ts <= 1 && along >= 0 && along <= abab) best = ts;
        }
    }
    btScalar te;
    if (EnterBall(o, d, a, r, te)) best = std::min(best, te);
    if (EnterBall(o, d, b, r, te)) best = std::min(best, te);
    if (best > 1) return false;
    t = best;
    return true;
}

btVector3 Corner(const btVector3& half, int bits) {
    return {bits & 1 ? half.x() : -half.x(), bits & 2 ? half.y() : -half.y(),
            bits & 4 ? half.z() : -half.z()};
}

// The entry of o + t d into the box `half` grown by r (rounded edges and corners); o lies
// outside it. After Ericson, Real-Time Collision Detection, 5.5.7: the entry into the box
// grown square is right unless it lies beside an edge or a corner; there the edges' capsules
// decide.
bool EnterRoundedBox(const btVector3& o, const btVector3& d, const btVector3& half, btScalar r,
                     btScalar& t, btVector3& normal) {
    btScalar tmin = 0, tmax = 1;
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        btScalar e = half[i] + r;
        if (d[i] == 0) {
            if (o[i] < -e || o[i] > e) return false;
            continue;
        }
        btScalar t1 = (-e - o[i]) / d[i], t2 = (e - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tmin) {
            tmin = t1;
            enterAxis = i;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    btVector3 p = o + d * tmin;
    int below = 0, above = 0;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < -half[i]) below |= 1 << i;
        if (p[i] > half[i]) above |= 1 << i;
    }
    int outside = below | above;
    if ((outside & (outside - 1)) == 0 && enterAxis >= 0) {
        t = tmin;
        normal = btVector3(0, 0, 0);
        normal[enterAxis] = d[enterAxis] < 0 ? 1 : -1;
        return true;
    }
    btVector3 from(0, 0, 0), to(0, 0, 0);
    btScalar best = 2;
    auto edge = [&](const btVector3& a, const btVector3& b) {
        btScalar te;
        if (EnterCapsule(o, d, a, b, r, te) && te < best) {
            best = te;
            from = a;
            to = b;
        }
    };
    if (outside == 7) {
        // A corner: the three edges that meet there.
        for (int i = 0; i < 3; ++i)
            edge(Corner(half, above), Corner(half, above ^ (1 << i)));
    } else {
        int free = 7 ^ outside;
        edge(Corner(half, above), Corner(half, above | free));
    }
    if (best > 1) return false;
    t = best;
    btVector3 hit = o + d * t;
    normal = (hit - ClosestOnSegment(hit, from, to)).normalized();
    return true;
}

btScalar DistanceSquared(const Core& core, const btVector3& p) {
    switch (core.kind) {
        case Core::Point:
            return p.length2();
        case Core::Segment:
            return (p - ClosestOnSegment(p, -core.half, core.half)).length2();
        case Core::Box:
            return (p - ClosestOnBox(p, core.half)).length2();
    }
    return p.length2();
}

}  // namespace

Core CoreOf(const btConvexShape& shape) {
    Core core;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            core.kind = Core::Box;
            core.half = box.getHalfExtentsWithoutMargin();
            core.half.setMax(btVector3(0, 0, 0));
            core.radius = box.getMargin();
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            core.kind = Core::Segment;
            core.half[capsule.getUpAxis()] = capsule.getHalfHeight();
            core.radius = capsule.getRadius();
            break;
        }
        default:
            core.kind = Core::Point;
            core.radius = static_cast<const btSphereShape&>(shape).getRadius();
            break;
    }
    return core;
}

std::optional<CastHit> Cast(const Core& core, const btTransform& pose, const btVector3& from,
                            const btVector3& delta, btScalar inflate) {
    btVector3 o = pose.invXform(from);
    btVector3 d = delta * pose.getBasis();  // the inverse rotation
    btScalar r = core.radius + inflate;
    if (DistanceSquared(core, o) <= r * r) return CastHit{0, btVector3(0, 0, 0), true};
    btScalar t = 0;
    btVector3 normal;
    switch (core.kind) {
        case Core::Point:
            if (!EnterBall(o, d, btVector3(0, 0, 0), r, t)) return std::nullopt;
            normal = (o + d * t).normalized();
            break;
        case Core::Segment: {
            if (!EnterCapsule(o, d, -core.half, core.half, r, t)) return std::nullopt;
            btVector3 hit = o + d * t;
            normal = (hit - ClosestOnSegment(hit, -core.half, core.half)).normalized();
            break;
        }
        case Core::Box:
            if (!EnterRoundedBox(o, d, core.half, r, t, normal)) return std::nullopt;
            break;
    }
    return CastHit{t, pose.getBasis() * normal, false};
}

bool Touches(const Core& core, const btTransform& pose, const btVector3& centre, btScalar radius) {
    btScalar r = core.radius + radius;
    return DistanceSquared(core, pose.invXform(centre)) <= r * r;
}

}  // namespace Engine::PhysicsDetail
