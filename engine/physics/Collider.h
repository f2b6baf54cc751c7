#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Rigidbody;
namespace PhysicsDetail {
struct ColliderEntry;
class WorldImpl;
}  // namespace PhysicsDetail

// A collision shape on an object. With a rigid body on its object or on an ancestor it
// moves with that body; without one it is a static collider that follows its transform at
// each physics step. A trigger does not collide: it reports overlaps (OnTriggerEnter) with
// colliders when a rigid body is on at least one side. Enabling and disabling the
// component adds it to and removes it from the physics world.
class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    bool isTrigger = false;
    Vector3 center;  // in the object's local space

    Shape shape() const { return _shape; }
    // The rigid body this collider moves with; null for a static or disabled collider.
    Rigidbody* attachedRigidbody() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;
    int layer() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Shape shape) : _shape(shape) {}
    // isTrigger and center, for each kind of collider.
    static void RegisterSettings(ComponentTypeBuilder<Collider> type);

private:
    friend class PhysicsDetail::WorldImpl;

    Shape _shape;
    PhysicsDetail::ColliderEntry* _entry = nullptr;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vector3 size = Vector3::one();

    static void RegisterSettings(ComponentTypeBuilder<BoxCollider> type);
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f;

    static void RegisterSettings(ComponentTypeBuilder<SphereCollider> type);
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f;
    float height = 2;   // end to end, caps included
    int direction = 1;  // the axis it lies along: 0 X, 1 Y, 2 Z

    static void RegisterSettings(ComponentTypeBuilder<CapsuleCollider> type);
};

}  // namespace Engine
