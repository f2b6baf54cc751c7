#pragma once

#include <cstdint>
#include <vector>

#include "engine/effects/MeshFilter.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

// A triangle list. Triangles wind counter-clockwise as seen on screen from outside (in the
// engine's left-handed space), so the renderer can cull back faces.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// The geometry of a built-in primitive (see PrimitiveType for sizes).
MeshData BuildPrimitive(PrimitiveType type);

}  // namespace Engine
