/*
 * Runs the scheduler's routines on one lazily created component and mirrors their keys for
 * inspection. Instance() reuses the worker held in the RoutineRegistry or builds a new one and
 * records it there. From Awake on, the controller's started and finished events maintain the key
 * list. Destruction disconnects first, then stops and unregisters the routines in the registry.
 */
#include "foundation/routines/CoroutineWorker.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/routines/RoutineRegistry.h"

namespace KorvexCoroutine {

CoroutineWorker& CoroutineWorker::Instance() {
    RoutineRegistry& registry = RoutineRegistry::Current();
    if (CoroutineWorker* live = registry.worker.get()) return *live;
    Engine::Scene& scene = Engine::World::Current().scene();
    Engine::GameObject& object = scene.CreateGameObject(ObjectName);
    CoroutineWorker& worker = object.AddComponent<CoroutineWorker>();
    registry.worker = &worker;
    scene.DontDestroyOnLoad(object);
    return worker;
}

void CoroutineWorker::Awake() {
    _started =
        CoroutineController::CoroutineStarted.Connect(this, &CoroutineWorker::OnCoroutineStarted);
    _finished =
        CoroutineController::CoroutineFinished.Connect(this, &CoroutineWorker::OnCoroutineFinished);
}

void CoroutineWorker::OnDestroy() {
    _started.Disconnect();
    _finished.Disconnect();
    auto* registry = gameObject().scene().world().FindSystem<RoutineRegistry>();
    if (!registry || registry->worker.get() != this) return;
    // Stop only sets flags on the handle, so the map does not change under this loop; clearing it
    // afterwards is what frees the keys.
    for (auto& [key, handle] : registry->coroutines)
        handle->Stop();
    registry->coroutines.clear();
}

void CoroutineWorker::OnCoroutineStarted(KorCoroutine& handle) {
    ActiveCoroutines.push_back(handle.Key);
}

void CoroutineWorker::OnCoroutineFinished(KorCoroutine& handle, bool /*isStopped*/) {
    // Removes the earliest entry with this key; a key that is not listed is ignored.
    auto it = std::find(ActiveCoroutines.begin(), ActiveCoroutines.end(), handle.Key);
    if (it != ActiveCoroutines.end()) ActiveCoroutines.erase(it);
}

}  // namespace KorvexCoroutine
