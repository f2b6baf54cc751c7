#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Camera;
class VirtualCamera;

// The cameras of one world, and the rig that drives the main camera from the live virtual
// camera. It runs in the frame's render phase, after LateUpdate, once per frame; a renderer
// that draws in that phase calls UpdateCameras() first. When the live virtual camera
// changes, the main camera cuts to it, or blends there over defaultBlend() seconds of game
// time (eased in and out).
class CameraSystem : public System {
public:
    explicit CameraSystem(World& world) : _world(world) {}

    static CameraSystem& Of(World& world) { return world.GetSystem<CameraSystem>(); }
    static CameraSystem& current() { return Of(World::Current()); }

    Camera* mainCamera() const;
    // The highest-priority active virtual camera; null when there is none.
    VirtualCamera* liveVirtualCamera() const;

    float defaultBlend() const { return _defaultBlend; }
    void SetDefaultBlend(float seconds) { _defaultBlend = seconds; }
    bool isBlending() const { return _blendElapsed < _blendDuration; }

    void UpdateCameras();
    void Render() override { UpdateCameras(); }

    void Add(Camera& camera);
    void Remove(Camera& camera);
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);

private:
    struct Pose {
        Vector3 position;
        Quaternion rotation;
        float fieldOfView = 60;
    };

    World& _world;
    std::vector<Ref<Camera>> _cameras;
    std::vector<Ref<VirtualCamera>> _virtualCameras;
    uint64_t _enabledCount = 0;
    int64_t _updatedFrame = -1;
    float _defaultBlend = 0;

    bool _hadLive = false;
    Ref<VirtualCamera> _live;
    Pose _blendFrom;
    float _blendElapsed = 0, _blendDuration = 0;
};

}  // namespace Engine
