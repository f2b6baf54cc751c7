#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEventData.h"

namespace Engine::ExecuteEvents {

// True when the object has an enabled handler component of kind H (and is active).
template <class H>
bool HasHandler(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return true;
    }
    return false;
}

// The object itself or its nearest ancestor with an enabled handler of kind H; null if none.
template <class H>
GameObject* GetEventHandler(GameObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (HasHandler<H>(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

// Calls `method` on every enabled handler of kind H on the object; true when one was called.
// Handlers may add, remove or disable components while it runs.
template <class H>
bool Execute(GameObject* object, void (H::*method)(PointerEventData&), PointerEventData& data) {
    if (!object) return false;
    std::vector<Ref<Component>> targets;
    for (const auto& c : object->components()) {
        if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    }
    bool called = false;
    for (auto& ref : targets) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        CallGuarded(*c, "A pointer event handler", [&] { (dynamic_cast<H*>(c)->*method)(data); });
        called = true;
    }
    return called;
}

// Sends the event to GetEventHandler<H>(object) and returns that object (null if none).
template <class H>
GameObject* ExecuteHierarchy(GameObject* object, void (H::*method)(PointerEventData&),
                             PointerEventData& data) {
    GameObject* handler = GetEventHandler<H>(object);
    Execute<H>(handler, method, data);
    return handler;
}

}  // namespace Engine::ExecuteEvents
