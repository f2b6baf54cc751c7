#pragma once

#include "engine/core/Component.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

// A perspective camera looking along its forward axis over the whole screen. Screen points
// are pixels from the bottom-left corner, with z the distance in front of the camera along
// its forward axis. The screen size is the platform's (Screen).
class Camera : public Component {
public:
    // The first enabled camera on an active object tagged "MainCamera"; null if none.
    static Camera* main();

    // The vertical field of view in degrees.
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }
    float nearClipPlane() const { return _nearClipPlane; }
    void SetNearClipPlane(float distance) { _nearClipPlane = distance; }
    float farClipPlane() const { return _farClipPlane; }
    void SetFarClipPlane(float distance) { _farClipPlane = distance; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // The ray from the near plane through the screen point.
    Ray ScreenPointToRay(Vector2 screenPoint) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The world point at screen position (x, y) and distance z in front of the camera.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<Camera> type);

private:
    // The direction through a screen point in camera space, with z = 1.
    Vector3 ViewDirection(Vector2 screenPoint) const;
    float TanHalfFov() const;

    float _fieldOfView = 60;
    float _nearClipPlane = 0.3f;
    float _farClipPlane = 1000;
};

}  // namespace Engine
