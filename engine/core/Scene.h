#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"

namespace Engine {

class Template;
class World;

// The objects of the running game and their lifecycle: creation, waking, the update lists,
// activation, and destruction at the end of the frame.
class Scene {
public:
    explicit Scene(World& world);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    World& world() const { return _world; }

    // A new empty object; with a parent it keeps a zero local pose under it.
    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Builds a fresh hierarchy from a template at a world pose and wakes it. Returns null
    // (and logs why) when the template cannot be built.
    GameObject* Instantiate(const Template& source, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);
    // The same at the template's own pose, relative to the parent.
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
    // Builds a template without adding it to any scene: true when it would instantiate,
    // else false with a message naming the source, the object and the setting.
    static bool Check(const Template& source, std::string& error);

    // Destroys the object and its children at the end of this frame, or after `delay`
    // seconds of game time.
    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component);
    // Destroys at once: OnDisable and OnDestroy run inside the call.
    void DestroyImmediate(GameObject& object);
    // Keeps a root object (and its children) when a new scene is loaded.
    void DontDestroyOnLoad(GameObject& object);
    // Destroys every object not kept across loads, as loading a new empty scene would.
    void LoadEmptyScene();

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : _objects) {
            if (o->_destroying || (!includeInactive && !o->activeInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : _objects) {
            if (o->_destroying || (!includeInactive && !o->activeInHierarchy())) continue;
            for (T* t : o->GetComponents<T>())
                out.push_back(t);
        }
        return out;
    }
    // An active object by name, or by a path "Root/Child" from a root.
    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return _objects.size(); }

    // Calls `f` for every enabled component on an active object.
    void ForEachActiveComponent(const std::function<void(Component&)>& f) const;

    // The frame's passes, called by the world in order. RunStarts calls Start on the
    // components that have not started; the world runs it before the fixed steps, after
    // each one and before Update, so that a component starts before its first FixedUpdate
    // and before any input reaches it.
    void RunStarts();
    void RunFixedUpdates();
    void RunStartsAndUpdates();
    void RunLateUpdates();
    void RunDestructions();

private:
    friend class GameObject;
    friend class Component;

    struct Staged;
    bool Build(const Template& source, Staged& staged, std::string& error);
    GameObject* Commit(Staged& staged, Transform* parent);
    void Wake(Component& c);
    void OnBecameActive(Component& c);
    void OnBecameInactive(Component& c);
    void DestroyNow(GameObject& object);
    void RemoveFromUpdates(Component& c);
    void CompactUpdates();

    struct Delayed {
        Ref<GameObject> object;
        double at;
    };

    World& _world;
    std::vector<std::unique_ptr<GameObject>> _objects;
    // Enabled components on active objects, with the callbacks to skip: those not started
    // or not overridden. Kept contiguous so the frame's passes touch only what they call.
    struct UpdateSlot {
        Component* component;
        uint8_t skip;
    };
    static constexpr uint8_t kNotStarted = 8, kRemoved = 16;
    void RunCallback(size_t slot, uint8_t callback, void (Component::*method)(), const char* name);
    std::vector<UpdateSlot> _updates;
    std::vector<Ref<Component>> _starts;
    std::vector<Ref<Component>> _startBatch;  // the starts being run
    std::vector<Delayed> _delayed;
    std::vector<Ref<GameObject>> _pendingDestroy;
    std::vector<Ref<Component>> _pendingComponentDestroy;
    bool _updatesHaveHoles = false;
    bool _anyDead = false;  // objects destroyed but not yet freed
};

}  // namespace Engine
