#pragma once

#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace KorvexUtils {

namespace Detail {
// Writes "An instance of <type> is needed in the scene, but there is none." to the engine's
// error log, whatever the loggers' switch.
void LogMissingInstance(const std::type_info& type);
}  // namespace Detail

// The base of a scene component T of which one instance is expected. Instance() finds it on
// demand; its one-time initialisation, OnAwake(), runs once, whether the instance is first
// reached through Instance() or wakes by itself; a second T destroys its own object on waking.
template <class T>
class SingletonBehaviour : public Engine::Component {
public:
    // The live instance, else the first active T in the scene (whose OnAwake then runs). With
    // none in the scene: null, and the error above on every read.
    static T* Instance() {
        if (T* live = _instance.get()) return live;
        _instance = Engine::FindObjectOfType<T>();
        if (T* found = _instance.get()) {
            static_cast<SingletonBehaviour*>(found)->OnAwake();
        } else {
            Detail::LogMissingInstance(typeid(T));
        }
        return _instance.get();
    }
    static void SetInstance(T* instance) { _instance = instance; }

    // Subclasses put their waking code in OnAwake.
    void Awake() final {
        if (!Instance()) {
            _instance = Engine::FindObjectOfType<T>();
            if (!_instance) {
                Detail::LogMissingInstance(typeid(T));
                return;
            }
            OnAwake();
        }
        if (_instance.get() != static_cast<T*>(this)) Engine::Destroy(gameObject());
    }

protected:
    virtual void OnAwake() {}

private:
    static inline Engine::Ref<T> _instance;
};

}  // namespace KorvexUtils
