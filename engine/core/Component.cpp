/*
 * Ties a component to its surroundings: enabling or disabling it informs the scene, and its
 * coroutines run in the world's routines with the component as owner. This goes through
 * _gameObject, which starts null, so the component must be attached first.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return _gameObject->transform();
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    Scene& scene = _gameObject->scene();
    if (value) {
        // On an inactive object only the flag changes; the scene isn't told.
        if (_gameObject->activeInHierarchy()) scene.OnBecameActive(*this);
    } else if (_onEnableCalled) {
        // Reached only if OnEnable ran, so OnDisable stays paired with it. Clearing the flag first
        // means OnDisable already sees the component as off.
        _onEnableCalled = false;
        scene.RemoveFromUpdates(*this);
        CallGuarded(*this, "OnDisable", [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // _enabled is not tested, so a disabled component can still start routines.
    if (_destroyed || !_gameObject->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + _gameObject->name() +
                   "' is " + (_destroyed ? "destroyed" : "inactive"));
        return RoutineHandle();
    }
    return _gameObject->scene().world().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle handle) {
    _gameObject->scene().world().routines().Stop(handle);
}

void Component::StopAllCoroutines() {
    _gameObject->scene().world().routines().StopAllOwnedBy(this);
}

std::string DescribeCall(const Component& component, const char* call) {
    return std::string(call) + " on '" + component.gameObject().name() + "'";
}

}  // namespace Engine
