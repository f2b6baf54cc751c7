#pragma once

#include <limits>
#include <optional>
#include <vector>

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    // The hit collider's rigid body and its transform, or the collider's own transform.
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
};

// Queries and settings of the current world's physics. Ray casts see colliders as of the
// last physics step (or SyncTransforms) and hit triggers too; they skip colliders that
// contain the ray's origin.
class Physics {
public:
    static constexpr int AllLayers = ~0;
    // Every layer but "Ignore Raycast".
    static constexpr int DefaultRaycastLayers = ~(1 << 2);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within maxDistance, on the layers of the mask.
    static std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Infinity,
                                             int layerMask = DefaultRaycastLayers);
    static std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction,
                                             float maxDistance = Infinity,
                                             int layerMask = DefaultRaycastLayers);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers);

    // Whether colliders on the two layers meet at all: an ignored pair gets no trigger contacts
    // and no collisions, in every world. Every pair meets until told otherwise. Ray casts go by
    // their layer mask alone.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);
    // Brings colliders and bodies in line with transforms moved since the last step.
    static void SyncTransforms();
};

}  // namespace Engine
