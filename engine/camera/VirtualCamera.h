#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace Engine {

// A camera pose the main camera can take. Of the enabled virtual cameras on active objects,
// the one with the highest Priority is live (on equal priorities, the one enabled last)
// and drives the main camera's position, rotation and field of view every frame (see
// CameraSystem). With a Follow target it keeps at the target's position plus followOffset;
// with a LookAt target it turns to face it; otherwise its own transform is the pose.
class VirtualCamera : public Component {
public:
    int Priority() const { return _priority; }
    void SetPriority(int value) { _priority = value; }
    Transform* Follow() const;
    void SetFollow(Transform* target);
    Transform* LookAt() const;
    void SetLookAt(Transform* target);
    // In world space, from the Follow target.
    Vector3 followOffset() const { return _followOffset; }
    void SetFollowOffset(Vector3 offset) { _followOffset = offset; }
    // The vertical field of view, in degrees, given to the main camera.
    float fieldOfView() const { return _fieldOfView; }
    void SetFieldOfView(float degrees) { _fieldOfView = degrees; }

    bool isLive() const;
    // Moves this camera after its Follow and LookAt targets.
    void UpdatePose();

    void OnEnable() override;
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<VirtualCamera> type);

private:
    friend class CameraSystem;

    int _priority = 10;
    Ref<GameObject> _follow;
    Ref<GameObject> _lookAt;
    Vector3 _followOffset{0, 0, -10};
    float _fieldOfView = 60;
    uint64_t _enabledOrder = 0;  // set by the camera system when enabled
};

}  // namespace Engine
