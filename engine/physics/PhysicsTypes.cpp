/*
 * Registers the rigid body and three collider types under their data file names; a static flag,
 * set before the first registration, makes later calls return at once.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

void RegisterPhysicsTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;

    RegisterComponent<Rigidbody>("Rigidbody");
    RegisterComponent<BoxCollider>("BoxCollider");
    RegisterComponent<SphereCollider>("SphereCollider");
    RegisterComponent<CapsuleCollider>("CapsuleCollider");
}

}  // namespace Engine
