#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/routines/Routine.h"
#include "foundation/routines/CoroutineController.h"

// Shorter call forms that take the routine first and forward to the CoroutineController.
namespace KorvexCoroutine::EnumeratorExtensions {

void StartCoroutine(Engine::Routine routine, bool overrideIfExists = false,
                    CoroutineController::OnFinished onFinished = {});
void StartCoroutine(Engine::Routine routine, std::optional<std::string> key,
                    bool overrideIfExists = false, CoroutineController::OnFinished onFinished = {});
// So that a literal key is not taken for overrideIfExists.
void StartCoroutine(Engine::Routine routine, const char* key, bool overrideIfExists = false,
                    CoroutineController::OnFinished onFinished = {});

void StopCoroutine(const Engine::Routine& routine);
// Stops by key; the routine is not looked at.
void StopCoroutine(const Engine::Routine& routine, std::string_view key);

}  // namespace KorvexCoroutine::EnumeratorExtensions
