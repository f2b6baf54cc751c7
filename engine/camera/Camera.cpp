/*
 * Converts between screen pixels and world space for a perspective camera, and keeps the camera
 * listed in its world's CameraSystem while it is enabled. Screen to world goes through
 * ViewDirection, whose result has z = 1, so scaling it by a depth gives a point at that forward
 * distance. WorldToScreenPoint runs the same steps backwards, so the two must change together.
 */
#include "engine/camera/Camera.h"

#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"

namespace Engine {

Camera* Camera::main() {
    return CameraSystem::current().mainCamera();
}

int Camera::pixelWidth() const {
    return Screen::Width();
}

int Camera::pixelHeight() const {
    return Screen::Height();
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

float Camera::TanHalfFov() const {
    return std::tan(_fieldOfView * 0.5f * Mathf::Deg2Rad);
}

// Maps 0..width and 0..height to -1..1, then scales by the half extents of the view at depth 1. At
// 60 degrees on a 1920x1080 screen, the point (1920, 540) gives nx = 1 and ny = 0, so about (1.03,
// 0, 1).
Vector3 Camera::ViewDirection(Vector2 screenPoint) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    float nx = w > 0 ? screenPoint.x / w * 2 - 1 : 0;
    float ny = h > 0 ? screenPoint.y / h * 2 - 1 : 0;
    float t = TanHalfFov();
    return {nx * t * aspect(), ny * t, 1};
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint) const {
    Vector3 view = ViewDirection(screenPoint);
    Quaternion r = transform().rotation();
    // Because view has z = 1, this start lies on the near plane for off-centre points too.
    return Ray(transform().position() + r * (view * _nearClipPlane), r * view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    Vector3 view = ViewDirection({screen.x, screen.y});
    return transform().position() + transform().rotation() * (view * screen.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 local = Quaternion::Inverse(transform().rotation()) * (world - transform().position());
    // A point in the camera's own plane has no screen position; keep the numbers finite.
    float z = std::fabs(local.z) < 1e-6f ? std::copysign(1e-6f, local.z) : local.z;
    float t = TanHalfFov();
    float nx = local.x / (z * t * aspect());
    float ny = local.y / (z * t);
    // The returned z is the true depth, not the adjusted one, so a negative value marks a point
    // behind the camera.
    return {(nx + 1) * 0.5f * static_cast<float>(pixelWidth()),
            (ny + 1) * 0.5f * static_cast<float>(pixelHeight()), local.z};
}

void Camera::OnEnable() {
    CameraSystem::Of(gameObject().scene().world()).Add(*this);
}

void Camera::OnDisable() {
    CameraSystem::Of(gameObject().scene().world()).Remove(*this);
}

void Camera::RegisterSettings(ComponentTypeBuilder<Camera> type) {
    type.Setter("fieldOfView", &Camera::SetFieldOfView)
        .Setter("nearClipPlane", &Camera::SetNearClipPlane)
        .Setter("farClipPlane", &Camera::SetFarClipPlane);
}

}  // namespace Engine
