/*
 * Builds each built-in primitive and checks its geometry without drawing it. The parameterised
 * test first gathers the extent of the vertices and checks their normals, then walks the index
 * list three at a time to compare each triangle's winding with those normals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Meshes.h"

namespace {

using namespace Engine;

struct Case {
    PrimitiveType type;
    Vector3 min, max;
    bool convex;  // every normal points away from the centre
};

class Primitives : public ::testing::TestWithParam<Case> {};

TEST_P(Primitives, FillTheirBoundsFaceOutwardsAndWindCounterClockwiseSeenFromOutside) {
    const Case& c = GetParam();
    MeshData m = BuildPrimitive(c.type);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(0u, m.indices.size() % 3);
    // The extremes start inverted so that the first vertex replaces them all.
    Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (const MeshVertex& v : m.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
        EXPECT_NEAR(1, v.normal.magnitude(), 1e-4f);
        if (c.convex) {
            // The shapes are centred on the origin, so a position doubles as the direction out
            // from the centre.
            EXPECT_GE(Vector3::Dot(v.normal, v.position), -1e-4f);
        }
    }
    for (float Vector3::*axis : {&Vector3::x, &Vector3::y, &Vector3::z}) {
        EXPECT_NEAR(c.min.*axis, lo.*axis, 1e-3f);
        EXPECT_NEAR(c.max.*axis, hi.*axis, 1e-3f);
    }
    // Seen from the side the normals point to, a triangle runs counter-clockwise on screen;
    // in a left-handed space its right-handed edge cross product then points away.
    int facing = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices.at(m.indices[i]);
        const MeshVertex& b = m.vertices.at(m.indices[i + 1]);
        const MeshVertex& d = m.vertices.at(m.indices[i + 2]);
        // Corners (0,0,0), (1,0,0), (0,1,0) give the cross product (0,0,1), so their normals must
        // lean towards -z for the dot product to be negative.
        Vector3 face = Vector3::Cross(b.position - a.position, d.position - a.position);
        // A triangle with coinciding corners has no area and so no facing to test.
        if (face.magnitude() < 1e-7f) continue;
        EXPECT_LT(Vector3::Dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
        ++facing;
    }
    // Without this the loop would also pass if it had skipped every triangle.
    EXPECT_GT(facing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Builtin, Primitives,
    ::testing::Values(Case{PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      Case{PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      Case{PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      Case{PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      Case{PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}, false},
                      Case{PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false}),
    [](const auto& info) { return std::string(PrimitiveName(info.param.type)); });

}  // namespace
