/*
 * Names the stages of service start-up; the values skip 4, so they are not contiguous.
 */
#pragma once

#include <cstdint>

namespace KorvexGM::Models {

enum class InitializationStatus : int32_t {
    Failed = -1,
    NotStarted = 0,
    Initializing = 1,
    RetryingToSolveConnectionProblems = 2,
    WaitingToConnectInternet = 3,
    Initialized = 5,
};

}  // namespace KorvexGM::Models
