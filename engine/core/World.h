#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/routines/RoutineRunner.h"

namespace Engine {

// An engine subsystem that takes part in the frame (physics, input, tweens, rendering).
class System {
public:
    virtual ~System() = default;
    virtual void FrameStart() {}
    // One physics step of `dt` seconds, after the components' FixedUpdate.
    virtual void FixedStep(float /*dt*/) {}
    // Queued input, before Start and Update.
    virtual void ProcessInput() {}
    // After routines, before LateUpdate (tweens).
    virtual void AfterRoutines() {}
    virtual void Render() {}
};

// The running engine: the scene, the clock, the routines and the systems, and the frame
// that drives them. One world is current at a time; the engine's static helpers (Time,
// Instantiate, Destroy, FindObjectOfType) act on it.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static World* CurrentOrNull();

    Scene& scene() { return *_scene; }
    TimeState& time() { return _time; }
    const TimeState& time() const { return _time; }
    RoutineRunner& routines() { return *_routines; }

    // Runs one frame of `unscaledDelta` seconds of real time:
    // 1 time and web responses; 2 fixed steps (FixedUpdate, physics, trigger callbacks,
    // fixed-update routines); 3 input; 4 Start then Update; 5 routines; 6 tweens; 7 LateUpdate; 8
    // render; 9 end-of-frame routines; 10 pending destructions. Pending starts also run before
    // the fixed steps and after each one. An exception from game code (a callback, a routine,
    // a tween callback, a listener) is logged on the exception channel and the frame goes on.
    void Step(float unscaledDelta);
    // Runs frames of 1/fps seconds until `seconds` of real time have passed.
    void RunFor(float seconds, float fps = 60);
    void RunFrames(int frames, float dt = 1.0f / 60.0f);

    // The world's instance of a system, created on first use.
    template <class S>
    S& GetSystem() {
        if (S* s = FindSystem<S>()) return *s;
        auto owned = std::make_unique<S>(*this);
        S& ref = *owned;
        _systems.push_back({std::type_index(typeid(S)), std::move(owned)});
        return ref;
    }
    template <class S>
    S* FindSystem() const {
        for (const auto& [type, system] : _systems) {
            if (type == std::type_index(typeid(S))) return static_cast<S*>(system.get());
        }
        return nullptr;
    }

    // Application notifications, delivered to every enabled component on an active object.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();

private:
    TimeState _time;
    std::unique_ptr<RoutineRunner> _routines;
    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> _systems;
    std::unique_ptr<Scene> _scene;
    double _fixedAccumulator = 0;
    World* _previous = nullptr;
};

// The engine's static helpers on the current world.
inline GameObject* Instantiate(const Template& t, Vector3 position, Quaternion rotation,
                               Transform* parent = nullptr) {
    return World::Current().scene().Instantiate(t, position, rotation, parent);
}
inline GameObject* Instantiate(const Template& t, Transform* parent = nullptr) {
    return World::Current().scene().Instantiate(t, parent);
}
inline void Destroy(GameObject& object, float delay = 0) {
    World::Current().scene().Destroy(object, delay);
}
inline void Destroy(Component& component) {
    World::Current().scene().Destroy(component);
}
inline void DontDestroyOnLoad(GameObject& object) {
    World::Current().scene().DontDestroyOnLoad(object);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return World::Current().scene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return World::Current().scene().FindObjectsOfType<T>(includeInactive);
}

}  // namespace Engine
