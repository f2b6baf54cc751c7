/*
 * Runs the life of game objects, from creation and waking through the per-frame passes to
 * destruction. A component that becomes active gets a slot in _updates and, until it has started,
 * an entry in _starts; RunStarts lifts the bit that holds its updates back. Removing a component
 * only blanks its slot, and destroyed objects stay in _objects marked dead. RunDestructions works
 * through the queued destructions, then frees the dead objects and closes the holes, so it belongs
 * after the update passes.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/World.h"

namespace Engine {

Scene::Scene(World& world) : _world(world) {}

Scene::~Scene() {
    // Everything goes, kept objects too, with the usual callbacks.
    for (GameObject* root : RootObjects())
        DestroyNow(*root);
    _objects.clear();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& o = *_objects.back();
    if (parent) {
        o._transform.AttachTo(*parent);
        o._activeInHierarchy = parent->gameObject().activeInHierarchy();
    }
    return o;
}

// The flag is set before the call, so that an activation triggered from inside Awake does not run
// Awake a second time.
void Scene::Wake(Component& c) {
    c._awoken = true;
    CallGuarded(c, "Awake", [&c] { c.Awake(); });
}

void Scene::OnBecameActive(Component& c) {
    if (c._destroyed) return;
    if (!c._awoken) {
        Wake(c);
        if (c._destroyed || !c._gameObject->activeInHierarchy()) return;
    }
    // Awake has run even for a disabled component; only OnEnable and the update slot wait for it
    // to be enabled.
    if (!c._enabled || c._onEnableCalled) return;
    c._onEnableCalled = true;
    c._updateSlot = static_cast<int32_t>(_updates.size());
    _updates.push_back(
        {&c, static_cast<uint8_t>((c._started ? 0 : kNotStarted) | c._unusedCallbacks)});
    // Disabling and enabling again before the first start queues the component twice; RunStarts
    // drops the second entry because _started is set by then.
    if (!c._started) _starts.emplace_back(&c);
    CallGuarded(c, "OnEnable", [&c] { c.OnEnable(); });
}

void Scene::OnBecameInactive(Component& c) {
    // Routines are stopped even when OnEnable was never called, for example on a component that
    // was disabled from the beginning.
    _world.routines().StopAllOwnedBy(&c);
    if (!c._onEnableCalled) return;
    c._onEnableCalled = false;
    RemoveFromUpdates(c);
    CallGuarded(c, "OnDisable", [&c] { c.OnDisable(); });
}

// Blanks the slot instead of erasing it, so that a pass running by index and the _updateSlot of
// other components stay correct until CompactUpdates.
void Scene::RemoveFromUpdates(Component& c) {
    if (c._updateSlot < 0) return;
    _updates[c._updateSlot] = {nullptr, kRemoved};
    c._updateSlot = -1;
    _updatesHaveHoles = true;
}

// Closes the holes and renumbers: slots A, empty, C become A, C, and C's _updateSlot goes from 2
// to 1.
void Scene::CompactUpdates() {
    if (!_updatesHaveHoles) return;
    std::erase_if(_updates, [](const UpdateSlot& s) { return s.component == nullptr; });
    for (size_t i = 0; i < _updates.size(); ++i)
        _updates[i].component->_updateSlot = static_cast<int32_t>(i);
    _updatesHaveHoles = false;
}

void Scene::Destroy(GameObject& object, float delay) {
    if (object._destroying) return;
    // At time 10 a delay of 2 gives 12, and the first RunDestructions at or after that destroys
    // the object. Until then it is not marked as destroying, so Find can still return it.
    if (delay > 0) {
        _delayed.push_back({&object, _world.time().time + delay});
        return;
    }
    object._destroying = true;
    _pendingDestroy.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (!component._destroyed) _pendingComponentDestroy.emplace_back(&component);
}

void Scene::DestroyImmediate(GameObject& object) {
    // The object's memory is released at the end of the frame, so callers up the stack
    // that still hold it stay valid.
    DestroyNow(object);
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    // The flag goes on the root, since LoadEmptyScene looks only at roots; a child passed in keeps
    // its whole hierarchy.
    object._transform.root()->gameObject()._keepOnLoad = true;
}

void Scene::LoadEmptyScene() {
    for (GameObject* root : RootObjects()) {
        if (!root->_keepOnLoad) Destroy(*root);
    }
    RunDestructions();
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    for (const auto& o : _objects) {
        if (o->_destroying || !o->activeInHierarchy()) continue;
        if (slash == std::string_view::npos) {
            if (o->_name == nameOrPath) return o.get();
        } else if (!o->_transform.parent() && o->_name == nameOrPath.substr(0, slash)) {
            // For "Gun/Muzzle" the root must be named Gun, and Muzzle is looked up below it; when
            // that fails, the search goes on with the next root of the same name.
            Transform* t = o->_transform.Find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject().activeInHierarchy()) return &t->gameObject();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : _objects) {
        if (!o->_transform.parent() && !o->_destroying) roots.push_back(o.get());
    }
    return roots;
}

void Scene::ForEachActiveComponent(const std::function<void(Component&)>& f) const {
    // The targets are collected first because f may create or destroy objects; each is checked
    // again just before its call.
    std::vector<Ref<Component>> targets;
    for (const auto& o : _objects) {
        if (o->_destroying || !o->activeInHierarchy()) continue;
        for (const auto& c : o->_components) {
            if (c->_enabled && !c->_destroyed) targets.emplace_back(c.get());
        }
    }
    for (auto& t : targets) {
        if (Component* c = t.get(); c && c->isActiveAndEnabled()) f(*c);
    }
}

void Scene::RunCallback(size_t slot, uint8_t callback, void (Component::*method)(),
                        const char* name) {
    // A blanked slot has a null component, so the kRemoved bit must be tested before the component
    // is used.
    if (_updates[slot].skip & (callback | kNotStarted | kRemoved)) return;
    Component* c = _updates[slot].component;
    CallGuarded(*c, name, [c, method] { (c->*method)(); });
    // The callback may have removed the component, or moved the list by adding others.
    if (c->_updateSlot >= 0) _updates[c->_updateSlot].skip |= c->_unusedCallbacks;
}

void Scene::RunFixedUpdates() {
    // Taken before the loop: components enabled during the pass are appended beyond n and wait for
    // the next pass.
    size_t n = _updates.size();
    for (size_t i = 0; i < n; ++i) {
        RunCallback(i, Component::kFixedUpdate, &Component::FixedUpdate, "FixedUpdate");
    }
}

void Scene::RunStarts() {
    if (_starts.empty()) return;
    // Starts may make objects, which queue in _starts for the next pass; both lists keep
    // their storage from frame to frame. A component disabled before it started is queued
    // again when it is enabled.
    _startBatch.swap(_starts);
    for (const Ref<Component>& ref : _startBatch) {
        Component* c = ref.get();
        if (!c || c->_started || c->_destroyed || !c->_onEnableCalled) continue;
        c->_started = true;
        _updates[c->_updateSlot].skip &= ~kNotStarted;
        CallGuarded(*c, "Start", [c] { c->Start(); });
    }
    _startBatch.clear();
}

void Scene::RunStartsAndUpdates() {
    RunStarts();
    size_t n = _updates.size();
    for (size_t i = 0; i < n; ++i) {
        RunCallback(i, Component::kUpdate, &Component::Update, "Update");
    }
}

void Scene::RunLateUpdates() {
    size_t n = _updates.size();
    for (size_t i = 0; i < n; ++i) {
        RunCallback(i, Component::kLateUpdate, &Component::LateUpdate, "LateUpdate");
    }
}

void Scene::DestroyNow(GameObject& object) {
    if (object._dead) return;
    // Children first; the hierarchy is read by index because callbacks may change it.
    object._destroying = true;
    // Each child's call ends in Detach, which takes it out of this list; the loop relies on that
    // to finish.
    while (!object._transform._children.empty()) {
        DestroyNow(object._transform._children.back()->gameObject());
    }
    for (size_t i = 0; i < object._components.size(); ++i) {
        Component& c = *object._components[i];
        if (c._destroyed) continue;
        _world.routines().StopAllOwnedBy(&c);
        if (c._onEnableCalled) {
            c._onEnableCalled = false;
            RemoveFromUpdates(c);
            CallGuarded(c, "OnDisable", [&c] { c.OnDisable(); });
        }
        c._destroyed = true;
        if (c._awoken) CallGuarded(c, "OnDestroy", [&c] { c.OnDestroy(); });
        c.ExpireLife();
    }
    object._transform.Detach();
    object._activeInHierarchy = false;
    object._dead = true;
    _anyDead = true;
    object.ExpireLife();
}

void Scene::RunDestructions() {
    double now = _world.time().time;
    // Due objects go through Destroy into _pendingDestroy, which is emptied further down in this
    // same call.
    for (size_t i = 0; i < _delayed.size();) {
        if (now >= _delayed[i].at) {
            if (GameObject* o = _delayed[i].object.get()) Destroy(*o);
            _delayed.erase(_delayed.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Callbacks may queue more components, so batches are swapped out until none are left.
    while (!_pendingComponentDestroy.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(_pendingComponentDestroy);
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c || c->_destroyed) continue;
            _world.routines().StopAllOwnedBy(c);
            if (c->_onEnableCalled) {
                c->_onEnableCalled = false;
                RemoveFromUpdates(*c);
                CallGuarded(*c, "OnDisable", [c] { c->OnDisable(); });
            }
            c->_destroyed = true;
            if (c->_awoken) CallGuarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
            c->ExpireLife();
            // This frees the component, so it comes last; unlike objects, components are not held
            // back until the end.
            auto& list = c->_gameObject->_components;
            std::erase_if(list, [c](const auto& p) { return p.get() == c; });
        }
    }
    while (!_pendingDestroy.empty()) {
        std::vector<Ref<GameObject>> batch;
        batch.swap(_pendingDestroy);
        for (auto& ref : batch) {
            if (GameObject* o = ref.get(); o && !o->_dead) DestroyNow(*o);
        }
    }
    if (_anyDead) {
        std::erase_if(_objects, [](const auto& o) { return o->_dead; });
        _anyDead = false;
    }
    CompactUpdates();
}

}  // namespace Engine
