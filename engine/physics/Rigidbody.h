#pragma once

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

namespace PhysicsDetail {
struct BodyEntry;
class WorldImpl;
}  // namespace PhysicsDetail

// How AddForce is applied: a force or an acceleration acts over the next physics step; an
// impulse or a velocity change acts at once. Acceleration and VelocityChange ignore mass.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A body moved by the physics step, together with the colliders on its object and on
// descendants that have no body of their own. A kinematic body goes where it is told
// (MovePosition, MoveRotation, or its transform) and pushes dynamic bodies; a dynamic one
// is moved by gravity, forces and contacts, and its pose is written to the transform after
// each step. Its centre of mass is the object's origin.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool kinematic);
    float mass() const { return _mass; }
    void SetMass(float mass);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    // Velocity lost per second, as a rate (0: none).
    float drag() const { return _drag; }
    void SetDrag(float drag);
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);
    // Radians per second about each world axis.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);
    // The body's pose as the physics world has it.
    Vector3 position() const;
    Quaternion rotation() const;
    // True while a dynamic body rests and is left out of the simulation.
    bool IsSleeping() const;

    // Places the body there in the next physics step; a kinematic body travels there, and
    // what it passes through on the way is reported.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // Forces move only dynamic bodies; kinematic and disabled ones ignore them.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    // A force at a world point, which also turns the body about its centre.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<Rigidbody> type);

private:
    friend class PhysicsDetail::WorldImpl;

    PhysicsDetail::BodyEntry* _entry = nullptr;
    float _mass = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    bool _isKinematic = false;
    bool _useGravity = true;
    // Kept while the body is not in a physics world.
    Vector3 _velocity;
    Vector3 _angularVelocity;
};

}  // namespace Engine
