#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "engine/math/Vector3.h"

namespace TestSupport {

// Expects each component within `tolerance`; `what` names the case in a failure.
inline void ExpectNear(Engine::Vector3 expected, Engine::Vector3 actual, float tolerance = 1e-5f,
                       std::string_view what = {}) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

}  // namespace TestSupport
