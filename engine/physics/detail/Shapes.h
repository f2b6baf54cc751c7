#pragma once

// Collider shapes as Bullet shapes. Private to engine/physics sources.

#include <memory>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/Bridge.h"

class btConvexInternalShape;

namespace Engine::PhysicsDetail {

// What a collider's shape is built from; when any of it changes the shape is rebuilt.
struct ShapeParams {
    Collider::Shape shape = Collider::Shape::Box;
    Vector3 center;
    Vector3 dims;  // box: size; sphere: (radius, 0, 0); capsule: (radius, height, direction)
    Vector3 scale;
    bool trigger = false;

    bool operator==(const ShapeParams&) const = default;
};

ShapeParams ReadShapeParams(const Collider& c);
// The shape in world units (the object's scale applied). `owner` names the object in
// messages about settings that cannot be used as they are.
std::unique_ptr<btConvexInternalShape> MakeShape(const ShapeParams& p, const std::string& owner);
// The radius of the largest sphere the shape holds about its centre. The shape at the two
// ends of a shorter move covers the path between them, but for a sliver at the sides.
float InnerRadius(const ShapeParams& p);
// The collider's pose relative to its object.
Pose LocalPose(const ShapeParams& p);

}  // namespace Engine::PhysicsDetail
