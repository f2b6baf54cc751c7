#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"

namespace Engine {

// The process's one source of randomness, so that tests can fix the seed.
namespace Random {

void InitState(uint32_t seed);
// An integer in [min, max); min when the range is empty.
int Range(int min, int max);
// A float in [min, max].
float Range(float min, float max);
// A float in [0, 1].
float value();
// A uniform point in the unit ball.
Vector3 insideUnitSphere();

}  // namespace Random

}  // namespace Engine
