/*
 * Forwards each call unchanged to the CoroutineController, moving the by-value arguments on so
 * that the routine is handed over rather than kept here.
 */
#include "foundation/routines/EnumeratorExtensions.h"

#include <utility>

namespace KorvexCoroutine::EnumeratorExtensions {

void StartCoroutine(Engine::Routine routine, bool overrideIfExists,
                    CoroutineController::OnFinished onFinished) {
    CoroutineController::StartCoroutine(std::move(routine), overrideIfExists,
                                        std::move(onFinished));
}

void StartCoroutine(Engine::Routine routine, std::optional<std::string> key, bool overrideIfExists,
                    CoroutineController::OnFinished onFinished) {
    // An absent key stays absent, so the controller falls back to the generated one.
    CoroutineController::StartCoroutine(std::move(routine), std::move(key), overrideIfExists,
                                        std::move(onFinished));
}

void StartCoroutine(Engine::Routine routine, const char* key, bool overrideIfExists,
                    CoroutineController::OnFinished onFinished) {
    // The key stays a const char*, which selects the controller's literal-key overload.
    CoroutineController::StartCoroutine(std::move(routine), key, overrideIfExists,
                                        std::move(onFinished));
}

void StopCoroutine(const Engine::Routine& routine) {
    // The key comes from the routine's kind, so another routine made by the same function stops
    // the running one.
    CoroutineController::StopCoroutine(routine);
}

void StopCoroutine(const Engine::Routine& /*routine*/, std::string_view key) {
    CoroutineController::StopCoroutine(key);
}

}  // namespace KorvexCoroutine::EnumeratorExtensions
