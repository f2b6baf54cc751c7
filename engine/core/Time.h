#pragma once

#include <cstdint>

#include "engine/routines/RoutineClock.h"

namespace Engine {

// The frame's clock values, owned by the world and updated at the start of every frame. Game
// time, real time and the frame count come from the clock that routines are measured on.
struct TimeState : RoutineClock {
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    float timeScale = 1;
    double unscaledTime = 0;  // the sum of unscaled (capped) deltas
    double fixedTime = 0;
    bool inFixedStep = false;
};

// Read access to the current world's clock, in the engine's familiar form.
namespace Time {
float deltaTime();
float unscaledDeltaTime();
float fixedDeltaTime();
void SetFixedDeltaTime(float seconds);
float timeScale();
void SetTimeScale(float scale);
float time();
float unscaledTime();
float realtimeSinceStartup();
int64_t frameCount();
}  // namespace Time

}  // namespace Engine
