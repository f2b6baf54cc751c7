/*
 * Turns a collider's settings into a Bullet shape, an inner radius and a local pose.
 * ReadShapeParams takes a snapshot of the collider and its world scale, and the other functions
 * work from that snapshot alone. Sizes ignore the sign of the scale and are kept from reaching
 * zero, while the centre offset keeps the sign.
 */
#include "engine/physics/detail/Shapes.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"

namespace Engine::PhysicsDetail {

namespace {

// Bullet needs a little volume; a zero-size collider becomes a very thin one.
constexpr float kMinExtent = 1e-4f;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float At(Vector3 v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// An axis other than 0, 1 or 2 falls back to Y (MakeShape says so).
int CapsuleAxis(const ShapeParams& p) {
    int axis = static_cast<int>(p.dims.z);
    return axis >= 0 && axis <= 2 ? axis : 1;
}

float CapsuleRadius(const ShapeParams& p) {
    Vector3 s = Abs(p.scale);
    int axis = CapsuleAxis(p);
    // A capsule stays round, so the larger scale across its axis counts. For axis Y and a scale of
    // (2, 5, 3) this is 3, and a radius of 0.5 becomes 1.5.
    float across = std::max(At(s, (axis + 1) % 3), At(s, (axis + 2) % 3));
    return std::max(std::fabs(p.dims.x) * across, kMinExtent);
}

}  // namespace

// What dims holds depends on the shape: a box's full size, a sphere's radius in x, or a capsule's
// radius, height and direction.
ShapeParams ReadShapeParams(const Collider& c) {
    ShapeParams p;
    p.shape = c.shape();
    p.center = c.center;
    p.scale = c.transform().lossyScale();
    p.trigger = c.isTrigger;
    switch (c.shape()) {
        case Collider::Shape::Box:
            p.dims = static_cast<const BoxCollider&>(c).size;
            break;
        case Collider::Shape::Sphere:
            p.dims = {static_cast<const SphereCollider&>(c).radius, 0, 0};
            break;
        case Collider::Shape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(c);
            p.dims = {capsule.radius, capsule.height, static_cast<float>(capsule.direction)};
            break;
        }
    }
    return p;
}

std::unique_ptr<btConvexInternalShape> MakeShape(const ShapeParams& p, const std::string& owner) {
    Vector3 s = Abs(p.scale);
    switch (p.shape) {
        case Collider::Shape::Box: {
            Vector3 half = Vector3::Scale(Abs(p.dims), s) * 0.5f;
            half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent),
                    std::max(half.z, kMinExtent)};
            return std::make_unique<btBoxShape>(ToBt(half));
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot become an ellipsoid, so the largest scale applies to it.
            float radius = std::fabs(p.dims.x) * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(std::max(radius, kMinExtent));
        }
        case Collider::Shape::Capsule: {
            int axis = CapsuleAxis(p);
            if (axis != static_cast<int>(p.dims.z)) {
                Log::Warning("CapsuleCollider on '" + owner + "': direction " +
                             std::to_string(static_cast<int>(p.dims.z)) +
                             " is not 0 (X), 1 (Y) or 2 (Z); using Y");
            }
            float radius = CapsuleRadius(p);
            // Bullet wants the length between the cap centres, not the full height. Unscaled, a
            // height of 2 and a radius of 0.5 leave 1; a height of 0.5 would leave less than
            // nothing, so it becomes a ball.
            float between = std::max(std::fabs(p.dims.y) * At(s, axis) - 2 * radius, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, between);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(radius, between);
            return std::make_unique<btCapsuleShape>(radius, between);
        }
    }
    return nullptr;
}

// The radius of the largest ball that fits inside the shape: half the thinnest side for a box, so
// 0.5 for a box of 4 by 1 by 2.
float InnerRadius(const ShapeParams& p) {
    Vector3 s = Abs(p.scale);
    switch (p.shape) {
        case Collider::Shape::Box: {
            Vector3 size = Vector3::Scale(Abs(p.dims), s);
            return std::max(std::min({size.x, size.y, size.z}) * 0.5f, kMinExtent);
        }
        case Collider::Shape::Sphere:
            return std::max(std::fabs(p.dims.x) * std::max({s.x, s.y, s.z}), kMinExtent);
        case Collider::Shape::Capsule:
            return CapsuleRadius(p);
    }
    return kMinExtent;
}

Pose LocalPose(const ShapeParams& p) {
    // The signed scale mirrors the offset with its object: a centre x of 1 at a scale of -2 gives
    // -2. No rotation is needed, since MakeShape picks the capsule's axis.
    return {Vector3::Scale(p.center, p.scale), Quaternion::identity()};
}

}  // namespace Engine::PhysicsDetail
