/*
 * Names the states of the advertising-identifier permission, NotNecessary sitting below zero.
 */
#pragma once

#include <cstdint>

namespace KorvexGM::Models {

enum class IDFAAuthorizationStatus : int32_t {
    NotNecessary = -1,
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3,
};

}  // namespace KorvexGM::Models
