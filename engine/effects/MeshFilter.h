#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Component.h"

namespace Engine {

// The built-in meshes. Each fits a unit box centred on its origin, as the engine's own
// primitives do: the cube, the sphere (radius 0.5), the capsule and the cylinder (radius 0.5,
// 2 tall along y), the plane (10 x 10 on x and z, facing up) and the quad (1 x 1 on x and
// y, facing -z).
enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

// The primitive's name as data files write it ("Cube"), and back.
std::string_view PrimitiveName(PrimitiveType type);
std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);

// The mesh its object's MeshRenderer draws.
class MeshFilter : public Component {
public:
    PrimitiveType mesh() const { return _mesh; }
    void SetMesh(PrimitiveType mesh) { _mesh = mesh; }

    // "mesh": the primitive's name.
    static void RegisterSettings(ComponentTypeBuilder<MeshFilter> type);

private:
    PrimitiveType _mesh = PrimitiveType::Cube;
};

}  // namespace Engine
