/*
 * Draws every number from one generator, seeded by random_device on first use, so a seed given to
 * InitState repeats results only while the calls keep their order.
 */
#include "engine/math/Random.h"

#include <random>

namespace Engine::Random {

namespace {

std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

}  // namespace

void InitState(uint32_t seed) {
    Engine().seed(seed);
}

int Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(Engine());
}

float Range(float min, float max) {
    if (max <= min) return min;
    float t = std::uniform_real_distribution<float>(0.0f, 1.0f)(Engine());
    return min + (max - min) * t;
}

float value() {
    return Range(0.0f, 1.0f);
}

Vector3 insideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points in the cube's corners are redrawn, about 48% of tries, so one call uses a varying
        // count of numbers.
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

}  // namespace Engine::Random
