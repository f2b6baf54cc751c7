/*
 * Reorders the arguments for the controller, where the key decides whether the routine is
 * registered or goes to the worker.
 */
#include "foundation/routines/ActionExtensions.h"

#include <utility>

namespace KorvexCoroutine::ActionExtensions {

void DoAfterGivenTime(CoroutineController::Action action, float time,
                      std::optional<std::string> key) {
    CoroutineController::DoAfterGivenTime(time, std::move(action), std::move(key), false, true);
}

}  // namespace KorvexCoroutine::ActionExtensions
