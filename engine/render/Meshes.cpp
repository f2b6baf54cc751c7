/*
 * Generates the vertices and triangles of the built-in shapes around the origin. The builders
 * append vertices with normals and join them by index without regard to winding, since
 * BuildPrimitive then runs FixWinding over the whole mesh; that step relies on the normals
 * pointing outward. Vertices are shared where the surface should shade smoothly and repeated where
 * normals differ, as at cube edges and cylinder rims.
 */
#include "engine/render/Meshes.h"

#include <cmath>
#include <utility>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kSegments = 24;

uint32_t Add(MeshData& m, Vector3 p, Vector3 n) {
    m.vertices.push_back({p, n});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

void Quad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// Makes every triangle wind the way the renderer expects: seen from the side its vertex
// normals point to, counter-clockwise on screen, which in a left-handed space means the
// right-handed cross product of its edges points away from the normals.
void FixWinding(MeshData& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const MeshVertex& a = m.vertices[m.indices[i]];
        const MeshVertex& b = m.vertices[m.indices[i + 1]];
        const MeshVertex& c = m.vertices[m.indices[i + 2]];
        Vector3 face = Vector3::Cross(b.position - a.position, c.position - a.position);
        Vector3 normal = a.normal + b.normal + c.normal;
        // For the first triangle of the plane, face is (0, -100, 0) and the normals sum to (0, 3,
        // 0): the dot product is -300 and the order stays. A triangle with no area gives 0 and is
        // left alone too.
        if (Vector3::Dot(face, normal) > 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

MeshData Cube() {
    MeshData m;
    const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vector3 n : axes) {
        // Picks an axis at right angles to n, so that the cross product is a full-length second
        // edge.
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = Vector3::Cross(n, u);
        Vector3 c = n * 0.5f;
        uint32_t a = Add(m, c - u * 0.5f - v * 0.5f, n);
        uint32_t b = Add(m, c + u * 0.5f - v * 0.5f, n);
        uint32_t d = Add(m, c + u * 0.5f + v * 0.5f, n);
        uint32_t e = Add(m, c - u * 0.5f + v * 0.5f, n);
        Quad(m, a, b, d, e);
    }
    return m;
}

// Rings of a sphere of radius 0.5 from the top pole down; with `stretch` the upper half
// moves up and the lower half down by it (a capsule).
MeshData RoundBody(int rings, float stretch) {
    MeshData m;
    for (int r = 0; r <= rings; ++r) {
        float polar = kPi * r / rings;
        float y = std::cos(polar), radius = std::sin(polar);
        // The ring count must be even for the middle row to fall on the equator: with 16 it is row
        // 8.
        float shift = r <= rings / 2 ? stretch : -stretch;
        // The last step repeats the first direction, giving 25 vertices per row, so the index loop
        // below needs no wrap-around.
        for (int s = 0; s <= kSegments; ++s) {
            float a = 2 * kPi * s / kSegments;
            Vector3 n(radius * std::cos(a), y, radius * std::sin(a));
            Add(m, n * 0.5f + Vector3(0, shift, 0), n);
        }
    }
    // With a stretch, the equator ring is doubled so that the straight side gets its own band.
    if (stretch > 0) {
        MeshData body;
        int mid = rings / 2;
        for (int r = 0; r <= rings + 1; ++r) {
            // With 16 rings, rows 8 and 9 both read row 8 and later rows read one back, so 17 rows
            // become 18.
            int source = r <= mid ? r : r - 1;
            float shift = r <= mid ? stretch : -stretch;
            for (int s = 0; s <= kSegments; ++s) {
                MeshVertex v = m.vertices[source * (kSegments + 1) + s];
                // Rebuilt from the normal, because the copied position already carries the first
                // pass's shift, which is upward for both copies of the equator.
                v.position.y = v.normal.y * 0.5f + shift;
                body.vertices.push_back(v);
            }
        }
        m = std::move(body);
        ++rings;
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            uint32_t a = r * (kSegments + 1) + s, b = a + kSegments + 1;
            Quad(m, a, b, b + 1, a + 1);
        }
    }
    return m;
}

MeshData Cylinder() {
    MeshData m;
    for (int s = 0; s <= kSegments; ++s) {
        float a = 2 * kPi * s / kSegments;
        Vector3 n(std::cos(a), 0, std::sin(a));
        Add(m, n * 0.5f + Vector3(0, 1, 0), n);
        Add(m, n * 0.5f - Vector3(0, 1, 0), n);
    }
    for (int s = 0; s < kSegments; ++s) {
        // Even vertices are the top rim, odd ones the bottom: s = 3 joins 6, 7, 9, 8.
        uint32_t a = 2 * s;
        Quad(m, a, a + 1, a + 3, a + 2);
    }
    for (float side : {1.0f, -1.0f}) {
        Vector3 n(0, side, 0);
        // The caps sit at y = 1 and y = -1, so the unit normal doubles as the centre's position.
        uint32_t centre = Add(m, n, n);
        for (int s = 0; s < kSegments; ++s) {
            float a0 = 2 * kPi * s / kSegments, a1 = 2 * kPi * (s + 1) / kSegments;
            uint32_t p = Add(m, Vector3(0.5f * std::cos(a0), side, 0.5f * std::sin(a0)), n);
            uint32_t q = Add(m, Vector3(0.5f * std::cos(a1), side, 0.5f * std::sin(a1)), n);
            m.indices.insert(m.indices.end(), {centre, p, q});
        }
    }
    return m;
}

// u and v are half extents: (5, 0, 0) and (0, 0, 5) give a 10 by 10 plane.
MeshData Flat(Vector3 u, Vector3 v, Vector3 n) {
    MeshData m;
    uint32_t a = Add(m, -u - v, n), b = Add(m, u - v, n), c = Add(m, u + v, n),
             d = Add(m, v - u, n);
    Quad(m, a, b, c, d);
    return m;
}

}  // namespace

MeshData BuildPrimitive(PrimitiveType type) {
    MeshData m;
    switch (type) {
        case PrimitiveType::Cube:
            m = Cube();
            break;
        case PrimitiveType::Sphere:
            m = RoundBody(16, 0);
            break;
        case PrimitiveType::Capsule:
            m = RoundBody(16, 0.5f);
            break;
        case PrimitiveType::Cylinder:
            m = Cylinder();
            break;
        case PrimitiveType::Plane:
            m = Flat({5, 0, 0}, {0, 0, 5}, {0, 1, 0});
            break;
        case PrimitiveType::Quad:
            m = Flat({0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
            break;
    }
    FixWinding(m);
    return m;
}

}  // namespace Engine
