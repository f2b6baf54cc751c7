#pragma once

namespace Engine {

// Makes the physics components known to data files: "Rigidbody" (mass, isKinematic,
// useGravity, drag, angularDrag), "BoxCollider" (isTrigger, center, size), "SphereCollider"
// (isTrigger, center, radius) and "CapsuleCollider" (isTrigger, center, radius, height,
// direction). Calling it again changes nothing.
void RegisterPhysicsTypes();

}  // namespace Engine
