#pragma once

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

// A 4x4 matrix in column-major order, as OpenGL reads it: m[column * 4 + row]. Built for
// the engine's left-handed space (+z forward); clip space is OpenGL's (z from -1 to 1).
struct Matrix4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& operator()(int row, int column) { return m[column * 4 + row]; }
    float operator()(int row, int column) const { return m[column * 4 + row]; }

    static Matrix4 Identity() { return {}; }
    // Translation, rotation and scale: scale first, then rotate, then move.
    static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    // The view of a camera at a pose: world to camera space (x right, y up, z forward).
    static Matrix4 View(Vector3 position, Quaternion rotation);
    // A perspective projection of camera space looking along +z; fov is vertical, in degrees.
    static Matrix4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);
    // An orthographic projection of the box [left, right] x [bottom, top] x [near, far].
    static Matrix4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                                float farPlane);
    // The inverse; the identity when the matrix is singular.
    Matrix4 Inverse() const;

    Matrix4 operator*(const Matrix4& o) const;
    // The point times the matrix, divided by w.
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
};

}  // namespace Engine
