/*
 * Holds a camera pose that can follow one object and face another, and keeps itself listed in its
 * world's CameraSystem while enabled. The system calls UpdatePose on active virtual cameras and
 * then reads this object's transform and field of view. Targets are kept as references to their
 * game objects, and a null one simply skips its step.
 */
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraSystem.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Scene.h"

namespace Engine {

Transform* VirtualCamera::Follow() const {
    GameObject* o = _follow.get();
    return o ? &o->transform() : nullptr;
}

void VirtualCamera::SetFollow(Transform* target) {
    _follow = target ? &target->gameObject() : nullptr;
}

Transform* VirtualCamera::LookAt() const {
    GameObject* o = _lookAt.get();
    return o ? &o->transform() : nullptr;
}

void VirtualCamera::SetLookAt(Transform* target) {
    _lookAt = target ? &target->gameObject() : nullptr;
}

bool VirtualCamera::isLive() const {
    // Picks the live camera afresh, so this can be true before UpdateCameras has moved the main
    // camera.
    return CameraSystem::Of(gameObject().scene().world()).liveVirtualCamera() == this;
}

void VirtualCamera::UpdatePose() {
    // The move must come before LookAt, which works out the facing from the new position.
    if (Transform* follow = Follow()) transform().SetPosition(follow->position() + _followOffset);
    if (Transform* lookAt = LookAt()) transform().LookAt(lookAt->position());
}

void VirtualCamera::OnEnable() {
    CameraSystem::Of(gameObject().scene().world()).Add(*this);
}

void VirtualCamera::OnDisable() {
    CameraSystem::Of(gameObject().scene().world()).Remove(*this);
}

void VirtualCamera::RegisterSettings(ComponentTypeBuilder<VirtualCamera> type) {
    type.Setter("Priority", &VirtualCamera::SetPriority)
        .Setter("Follow", &VirtualCamera::SetFollow)
        .Setter("LookAt", &VirtualCamera::SetLookAt)
        .Setter("followOffset", &VirtualCamera::SetFollowOffset)
        .Setter("fieldOfView", &VirtualCamera::SetFieldOfView);
}

}  // namespace Engine
