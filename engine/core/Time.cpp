/*
 * Forwards each call to the clock of the current world, so without a running world they throw
 * std::logic_error from World::Current.
 */
#include "engine/core/Time.h"

#include "engine/core/World.h"

namespace Engine::Time {

namespace {
TimeState& Now() {
    return World::Current().time();
}
}  // namespace

float deltaTime() {
    const TimeState& t = Now();
    // Inside a fixed step the fixed delta stands in, so per-second code works unchanged there.
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() {
    return Now().unscaledDeltaTime;
}
float fixedDeltaTime() {
    return Now().fixedDeltaTime;
}
void SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN fall back to 0.02; World::Step runs fixed steps only for a positive
    // length.
    Now().fixedDeltaTime = seconds > 0 ? seconds : 0.02f;
}
float timeScale() {
    return Now().timeScale;
}
void SetTimeScale(float scale) {
    Now().timeScale = scale < 0 ? 0 : scale;
}
bool paused() {
    return Now().paused;
}
void SetPaused(bool paused) {
    Now().paused = paused;
}
float time() {
    return static_cast<float>(Now().time);
}
float unscaledTime() {
    return static_cast<float>(Now().unscaledTime);
}
float realtimeSinceStartup() {
    return static_cast<float>(Now().realtimeSinceStartup);
}
int64_t frameCount() {
    return Now().frameCount;
}

}  // namespace Engine::Time
