#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/Object.h"
#include "engine/platform/Guarded.h"
#include "engine/routines/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
class World;
// Components add their data-file settings through it (see RegisterComponent).
template <class T>
class ComponentTypeBuilder;

// A behaviour attached to a game object. The callbacks are called by the world in the
// engine's order; all are empty by default.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine owned by this component; its first step runs inside this call.
    // It stops when the object is deactivated or destroyed. On an inactive object (or a
    // destroyed component) nothing runs: the call logs an error and returns an empty handle.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The frame skips these for components that do not override them: the empty base
    // version marks itself unused the first time it runs.
    virtual void FixedUpdate() { _unusedCallbacks |= kFixedUpdate; }
    virtual void Update() { _unusedCallbacks |= kUpdate; }
    virtual void LateUpdate() { _unusedCallbacks |= kLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Scene;

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _destroyed = false;
    int32_t _updateSlot = -1;  // index in the world's update list, -1 when not listed
    static constexpr uint8_t kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4;
    uint8_t _unusedCallbacks = 0;
};

// "<call> on '<object>'", naming a call to a component in a log line.
std::string DescribeCall(const Component& component, const char* call);

// Calls game code on a component for the engine (one of its callbacks, a handler it
// implements): an exception it throws is logged on the exception channel, naming the call
// and the object, and goes no further. False when it threw.
template <class F>
bool CallGuarded(const Component& component, const char* call, F&& f) noexcept {
    return Guarded(std::forward<F>(f), [&] { return DescribeCall(component, call); });
}

}  // namespace Engine
