#pragma once

#include <optional>
#include <string>

#include "foundation/routines/CoroutineController.h"

// The action-first call form of CoroutineController::DoAfterGivenTime.
namespace KorvexCoroutine::ActionExtensions {

// Real time, no override.
void DoAfterGivenTime(CoroutineController::Action action, float time,
                      std::optional<std::string> key = std::nullopt);

}  // namespace KorvexCoroutine::ActionExtensions
