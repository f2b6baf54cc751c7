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
    // The game's own pause: game time stands still whatever the time scale.
    bool paused = false;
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
// While paused, frames have no game time (no scaled delta, no fixed steps, scaled waits and
// tweens stand still); real time and unscaled tweens run on, and the time scale is kept for
// the resume, so that whoever changes it meanwhile does not end the pause.
bool paused();
void SetPaused(bool paused);
float time();
float unscaledTime();
float realtimeSinceStartup();
int64_t frameCount();
}  // namespace Time

}  // namespace Engine
