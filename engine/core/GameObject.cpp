/*
 * Keeps an object's effective active state equal to its own flag combined with its parent's, and
 * hands each affected component to the scene, which decides the callbacks to run.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Engine {

GameObject::GameObject(Scene& scene, std::string name)
    : _scene(&scene), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = this;
    _components.push_back(std::move(component));
    // The list already owns the component when the scene wakes it, so its Awake can find it
    // through GetComponent.
    if (_activeInHierarchy && !_destroying) _scene->OnBecameActive(c);
    return c;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActive();
}

void GameObject::RefreshActive() {
    Transform* parent = _transform.parent();
    bool now = _activeSelf && (!parent || parent->gameObject().activeInHierarchy());
    if (now == _activeInHierarchy) return;
    _activeInHierarchy = now;
    // Indices, not iterators: callbacks may add components or children.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component& c = *_components[i];
        if (c._destroyed) continue;
        if (now) {
            _scene->OnBecameActive(c);
        } else {
            _scene->OnBecameInactive(c);
        }
        // The nested call has already walked the components and children with the newer state, so
        // going on would deliver stale callbacks.
        if (_activeInHierarchy != now) return;  // a callback toggled us again
    }
    for (size_t i = 0; i < _transform._children.size(); ++i) {
        _transform._children[i]->gameObject().RefreshActive();
    }
}

}  // namespace Engine
