/*
 * Keeps lists of a world's enabled cameras and, once per frame, copies the pose of the live
 * virtual camera to the main camera. UpdateCameras first moves the virtual cameras after their
 * targets, then picks the live one, starts a blend if it changed, and writes the result.
 * Components enter and leave the lists through Add and Remove, but the selection still checks
 * entries for null and for being active.
 */
#include "engine/camera/CameraSystem.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"

namespace Engine {

namespace {

template <class T>
void Erase(std::vector<Ref<T>>& list, T& item) {
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

}  // namespace

Camera* CameraSystem::mainCamera() const {
    for (const Ref<Camera>& ref : _cameras) {
        Camera* c = ref.get();
        if (c && c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

VirtualCamera* CameraSystem::liveVirtualCamera() const {
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& ref : _virtualCameras) {
        VirtualCamera* v = ref.get();
        if (!v || !v->isActiveAndEnabled()) continue;
        if (!best || v->_priority > best->_priority ||
            (v->_priority == best->_priority && v->_enabledOrder > best->_enabledOrder)) {
            best = v;
        }
    }
    return best;
}

void CameraSystem::UpdateCameras() {
    // An explicit call and Render may both arrive in one frame; a second pass would advance the
    // blend twice.
    if (_updatedFrame == _world.time().frameCount) return;
    _updatedFrame = _world.time().frameCount;

    for (size_t i = 0; i < _virtualCameras.size(); ++i) {
        VirtualCamera* v = _virtualCameras[i].get();
        if (v && v->isActiveAndEnabled()) v->UpdatePose();
    }
    VirtualCamera* live = liveVirtualCamera();
    Camera* camera = mainCamera();
    if (!live) {
        // _hadLive stays set, so a virtual camera that goes live later can blend from wherever the
        // main camera then is.
        _live = nullptr;
        return;
    }
    if (live != _live.get()) {
        _blendElapsed = _blendDuration = 0;
        // The first live camera cuts. Later changes start from the main camera's present pose, so
        // one that interrupts a blend does not jump.
        if (_hadLive && camera && _defaultBlend > 0) {
            const Transform& t = camera->transform();
            _blendFrom = {t.position(), t.rotation(), camera->fieldOfView()};
            _blendDuration = _defaultBlend;
        }
        _live = live;
        _hadLive = true;
    }
    if (!camera) return;

    const Transform& target = live->transform();
    Pose pose{target.position(), target.rotation(), live->fieldOfView()};
    if (isBlending()) {
        _blendElapsed += _world.time().deltaTime;
        float x = Mathf::Clamp01(_blendElapsed / _blendDuration);
        // Smoothstep: a quarter of the way through, x = 0.25 gives t = 0.15625.
        float t = x * x * (3 - 2 * x);
        pose = {Vector3::Lerp(_blendFrom.position, pose.position, t),
                Quaternion::Slerp(_blendFrom.rotation, pose.rotation, t),
                Mathf::Lerp(_blendFrom.fieldOfView, pose.fieldOfView, t)};
    }
    camera->transform().SetPositionAndRotation(pose.position, pose.rotation);
    camera->SetFieldOfView(pose.fieldOfView);
}

void CameraSystem::Add(Camera& camera) {
    Erase(_cameras, camera);
    _cameras.emplace_back(&camera);
}

void CameraSystem::Remove(Camera& camera) {
    Erase(_cameras, camera);
}

void CameraSystem::Add(VirtualCamera& camera) {
    Erase(_virtualCameras, camera);
    // Enabling again gives a higher number, so the camera enabled last wins a tie.
    camera._enabledOrder = ++_enabledCount;
    _virtualCameras.emplace_back(&camera);
}

void CameraSystem::Remove(VirtualCamera& camera) {
    Erase(_virtualCameras, camera);
}

}  // namespace Engine
