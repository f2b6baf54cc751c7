#pragma once

namespace Engine {

// Registers the camera component types that data files may name, with their settings:
// Camera (fieldOfView, nearClipPlane, farClipPlane), VirtualCamera (Priority, Follow,
// LookAt, followOffset, fieldOfView) and IkChain (target, weight, solver as "Rotation",
// "Aim" or "TwoBone", bones, pole). Calling it again changes nothing.
void RegisterCameraTypes();

}  // namespace Engine
