/*
 * Provides the 3D value type used for positions, directions and velocities. Its operators work
 * component by component and return new vectors, and the compound assignments are built on them.
 * Lengths, distances and normalizing all derive from sqrMagnitude.
 */
#pragma once

#include <cmath>

namespace Engine {

// A 3D vector in the engine's left-handed space: +X right, +Y up, +Z forward.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison without tolerance, so rounding alone can make two vectors unequal.
    constexpr bool operator==(const Vector3&) const = default;

    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Takes no square root, so it is the cheaper way to compare lengths, provided the limit is
    // squared too.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    // The unit vector in this direction; the zero vector for a (near-)zero vector.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: right with up gives forward, up with right gives
    // back.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // t is not clamped, so values outside 0 to 1 extrapolate along the line.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // The direction reflected off a surface with the given normal.
    static constexpr Vector3 Reflect(Vector3 direction, Vector3 normal) {
        // The normal must have unit length for a true reflection. For (1, -1, 0) on a floor facing
        // up the dot product is -1, which gives (1, 1, 0).
        return direction - normal * (2 * Dot(direction, normal));
    }
    // Unsigned angle in degrees between two directions.
    static float Angle(Vector3 from, Vector3 to);
};

// A free function because a member operator cannot take the scalar on its left.
constexpr Vector3 operator*(float s, Vector3 v) {
    return v * s;
}

}  // namespace Engine
