#include "foundation/routines/CoroutineController.h"

#include <memory>
#include <utility>

#include "engine/core/Time.h"
#include "foundation/routines/CoroutineWorker.h"
#include "foundation/routines/RoutineRegistry.h"

namespace KorvexCoroutine {

void CoroutineController::StartCoroutine(Engine::Routine routine, bool overrideIfExists,
                                         OnFinished onFinished) {
    StartCoroutine(std::move(routine), std::optional<std::string>(), overrideIfExists,
                   std::move(onFinished));
}

// Without this overload a string literal would convert to bool and select the overload above,
// losing the key. A null key means a generated one.
void CoroutineController::StartCoroutine(Engine::Routine routine, const char* key,
                                         bool overrideIfExists, OnFinished onFinished) {
    StartCoroutine(std::move(routine),
                   key ? std::optional<std::string>(key) : std::optional<std::string>(),
                   overrideIfExists, std::move(onFinished));
}

void CoroutineController::StartCoroutine(Engine::Routine routine, std::optional<std::string> key,
                                         bool overrideIfExists, OnFinished onFinished) {
    // The generated key is taken from the routine, so this has to happen before the routine is
    // moved on.
    const std::string registryKey = key ? std::move(*key) : GenerateKey(routine);
    if (RoutineRegistry::Current().coroutines.contains(registryKey)) {
        if (!overrideIfExists) {
            Log.Error("Coroutine ALREADY exists! Key: " + registryKey +
                      "\nHint: You can override it or if you want multiple instances then give "
                      "this coroutine a key!");
            return;
        }
        Log.Info("Coroutine already exists! It will be OVERRIDEN! Key: " + registryKey);
        // Frees the key and raises CoroutineFinished for the old routine before the new one is
        // started.
        StopCoroutine(registryKey);
    }
    StartCoroutine(registryKey, std::move(routine), std::move(onFinished));
}

void CoroutineController::StartCoroutine(const std::string& key, Engine::Routine routine,
                                         OnFinished onFinished) {
    Log.Debug("Coroutine will be started. Key: " + key);
    auto handle = std::make_shared<KorCoroutine>(key, std::move(routine), std::move(onFinished));
    handle->Finished.AddOnce(&CoroutineController::OnCoroutineFinished);
    handle->Start();
    RoutineRegistry::Current().coroutines.insert_or_assign(key, handle);
    CoroutineStarted.Raise(*handle);
}

void CoroutineController::OnCoroutineFinished(KorCoroutine& handle, bool isStopped) {
    // StopCoroutine erases the entry and raises the event itself, so handling a stop here as well
    // would report it twice.
    if (isStopped) return;
    auto& coroutines = RoutineRegistry::Current().coroutines;
    auto it = coroutines.find(handle.Key);
    // Only this handle's own registration counts: a later routine may have taken the key.
    if (it == coroutines.end() || it->second.get() != &handle) {
        Log.Error("Coroutine does NOT exist! Key: " + handle.Key);
        return;
    }
    // Keeps the handle alive past the erase, which may drop the last other owner while listeners
    // still receive a reference to it.
    const std::shared_ptr<KorCoroutine> keep = std::move(it->second);
    coroutines.erase(it);
    CoroutineFinished.Raise(handle, false);
}

void CoroutineController::StopCoroutine(std::string_view key) {
    // The copy keeps the key readable for the last log line even if the caller's view points into
    // the entry erased below.
    const std::string registryKey(key);
    auto& coroutines = RoutineRegistry::Current().coroutines;
    auto it = coroutines.find(registryKey);
    if (it == coroutines.end()) {
        Log.Error("Coroutine does NOT exist! Key: " + registryKey);
        return;
    }
    // Held here so that the handle outlives its registry entry until the listeners have run.
    const std::shared_ptr<KorCoroutine> handle = std::move(it->second);
    handle->Stop();
    coroutines.erase(it);
    CoroutineFinished.Raise(*handle, true);
    Log.Debug("Coroutine is STOPPED! Key: " + registryKey);
}

// Looks up by the routine's kind, not its identity: it stops whichever routine holds the generated
// key, and one started under an explicit key is not found this way.
void CoroutineController::StopCoroutine(const Engine::Routine& routine) {
    if (!routine) return;
    StopCoroutine(GenerateKey(routine));
}

bool CoroutineController::IsCoroutineRunning(std::string_view key) {
    const auto& coroutines = RoutineRegistry::Current().coroutines;
    auto it = coroutines.find(key);
    // Being registered is not enough; the handle must also report that it is running.
    return it != coroutines.end() && it->second->Running();
}

bool CoroutineController::IsCoroutineRunning(const Engine::Routine& routine) {
    return IsCoroutineRunning(GenerateKey(routine));
}

// Class "Shop" and routine "Refresh" give "ShopRefresh". Routines of one kind thus share a key,
// and running several at once takes explicit keys. An empty routine, or one without an enclosing
// class, yields the empty key.
std::string CoroutineController::GenerateKey(const Engine::Routine& routine) {
    if (!routine) return {};
    const Engine::RoutineKind& kind = routine.Kind();
    if (kind.enclosingClass.empty()) return {};
    return kind.enclosingClass + kind.name;
}

void CoroutineController::DoAfterGivenTime(float time, Action actionToInvoke,
                                           std::optional<std::string> key, bool overrideIfExists,
                                           bool ignoreTimeScale) {
    Engine::Routine routine = ignoreTimeScale ? WaitInRealtime(time, std::move(actionToInvoke))
                                              : Wait(time, std::move(actionToInvoke));
    // Without a key the routine goes straight to the worker: nothing is registered here, so it
    // cannot be stopped or queried by key, and this class raises no events for it.
    if (!key) {
        CoroutineWorker::Instance().StartCoroutine(std::move(routine));
        return;
    }
    StartCoroutine(std::move(routine), std::move(key), overrideIfExists);
}

void CoroutineController::DoAfterFixedUpdate(Action actionToInvoke, std::optional<std::string> key,
                                             bool ignoreTimeScale) {
    // Read once, at the call: with a fixed step of 0.02 the action runs after a wait of 0.02
    // seconds.
    const float time = Engine::Time::fixedDeltaTime();
    Engine::Routine routine = ignoreTimeScale ? WaitInRealtime(time, std::move(actionToInvoke))
                                              : Wait(time, std::move(actionToInvoke));
    if (!key) {
        CoroutineWorker::Instance().StartCoroutine(std::move(routine));
        return;
    }
    // The key-first overload registers directly, without the check for an existing key that
    // DoAfterGivenTime goes through.
    StartCoroutine(*key, std::move(routine));
}

void CoroutineController::DoAfterCondition(Predicate predicate, Action actionToInvoke,
                                           std::optional<std::string> key) {
    Engine::Routine routine = WaitUntil(std::move(predicate), std::move(actionToInvoke));
    if (!key) {
        CoroutineWorker::Instance().StartCoroutine(std::move(routine));
        return;
    }
    StartCoroutine(*key, std::move(routine));
}

// The parameters are taken by value so that they live in the coroutine's frame; a reference could
// dangle by the time the wait ends. The same holds for the two routines below.
Engine::Routine CoroutineController::Wait(float time, Action actionToInvoke) {
    co_yield Engine::Wait::Seconds(time);
    if (actionToInvoke) actionToInvoke();
}

Engine::Routine CoroutineController::WaitInRealtime(float time, Action actionToInvoke) {
    co_yield Engine::Wait::RealSeconds(time);
    if (actionToInvoke) actionToInvoke();
}

Engine::Routine CoroutineController::WaitUntil(Predicate predicate, Action actionToInvoke) {
    co_yield Engine::Wait::Until(std::move(predicate));
    if (actionToInvoke) actionToInvoke();
}

}  // namespace KorvexCoroutine
