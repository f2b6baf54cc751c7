#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/routines/Routine.h"
#include "foundation/log/KorLog.h"
#include "foundation/routines/KorCoroutine.h"

namespace KorvexCoroutine {

// The process-wide scheduler of routines under string keys. A second routine under a key in use
// is refused, or replaces the first when asked to override; routines are stopped and queried by
// key. A start without a key uses the key of the routine's kind (see RoutineKind.h), so two
// keyless starts of one routine function collide. Registered routines run on the
// CoroutineWorker, starting one frame after the start call. Failures are only logged.
class CoroutineController {
public:
    using OnFinished = std::function<void(bool isStopped)>;
    using Action = std::function<void()>;
    using Predicate = std::function<bool()>;

    // Raised when a routine is registered, and once when it is unregistered: with true by
    // StopCoroutine, with false after it ended by itself.
    static inline Engine::Event<KorCoroutine&> CoroutineStarted;
    static inline Engine::Event<KorCoroutine&, bool> CoroutineFinished;

    // Starts under the routine's generated key.
    static void StartCoroutine(Engine::Routine routine, bool overrideIfExists = false,
                               OnFinished onFinished = {});
    // Starts under key, or under the generated key when key is absent.
    static void StartCoroutine(Engine::Routine routine, std::optional<std::string> key,
                               bool overrideIfExists = false, OnFinished onFinished = {});
    // So that a literal key is not taken for overrideIfExists.
    static void StartCoroutine(Engine::Routine routine, const char* key,
                               bool overrideIfExists = false, OnFinished onFinished = {});

    static void StopCoroutine(std::string_view key);
    // Stops by the routine's generated key; an empty routine does nothing.
    static void StopCoroutine(const Engine::Routine& routine);
    static bool IsCoroutineRunning(std::string_view key);
    static bool IsCoroutineRunning(const Engine::Routine& routine);

    // Runs the action after `time` seconds of real time (or of game time without
    // ignoreTimeScale). Without a key the wait starts now and cannot be stopped; with one it
    // is registered under it and starts a frame later.
    static void DoAfterGivenTime(float time, Action actionToInvoke,
                                 std::optional<std::string> key = std::nullopt,
                                 bool overrideIfExists = false, bool ignoreTimeScale = true);
    // The same with the physics step interval as the time. A key must not be in use.
    static void DoAfterFixedUpdate(Action actionToInvoke,
                                   std::optional<std::string> key = std::nullopt,
                                   bool ignoreTimeScale = true);
    // Runs the action on the first frame at which the predicate holds. A key must not be in
    // use.
    static void DoAfterCondition(Predicate predicate, Action actionToInvoke,
                                 std::optional<std::string> key = std::nullopt);

private:
    // Registers and starts without looking for the key. A key in use is taken over: the
    // earlier routine runs on unregistered.
    static void StartCoroutine(const std::string& key, Engine::Routine routine,
                               OnFinished onFinished = {});
    static void OnCoroutineFinished(KorCoroutine& handle, bool isStopped);
    static std::string GenerateKey(const Engine::Routine& routine);

    // An absent action is nothing to do.
    static Engine::Routine Wait(float time, Action actionToInvoke);
    static Engine::Routine WaitInRealtime(float time, Action actionToInvoke);
    static Engine::Routine WaitUntil(Predicate predicate, Action actionToInvoke);

    static inline const KorvexLog::KorLog Log{"CoroutineController",
                                              KorvexLog::DebugLevels::Warning};
};

}  // namespace KorvexCoroutine
