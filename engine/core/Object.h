#pragma once

#include <memory>

namespace Engine {

// Base of everything that lives in a scene (game objects and components). It carries a
// life token so that weak references (Ref<T>) can tell when it has been destroyed.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<const void> LifeToken() const { return _life; }

protected:
    // Ends the object's life as weak references see it; the memory stays valid until its
    // owner frees it.
    void ExpireLife() { _life.reset(); }

private:
    std::shared_ptr<const void> _life = std::make_shared<char>(0);
};

// A weak reference to a scene object or component: it reads as null once the target is
// destroyed, like a destroyed engine object compares equal to null.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _target(target) {
        if (target) _life = target->LifeToken();
    }

    T* get() const { return _target && !_life.expired() ? _target : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* _target = nullptr;
    std::weak_ptr<const void> _life;
};

}  // namespace Engine
