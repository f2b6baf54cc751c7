/*
 * Ties the names used in data files to the camera component types, one registration for each type.
 */
#include "engine/camera/CameraTypes.h"

#include "engine/camera/Camera.h"
#include "engine/camera/IkChain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/ComponentTypes.h"

namespace Engine {

void RegisterCameraTypes() {
    RegisterComponent<Camera>("Camera");
    RegisterComponent<VirtualCamera>("VirtualCamera");
    RegisterComponent<IkChain>("IkChain");
}

}  // namespace Engine
