/*
 * Drives the global time scale through one slow-down, as a curve over real time that Advance
 * multiplies by the scale found at Start.
 */
#include "game/combat/SlowMotion.h"

#include "engine/core/Time.h"
#include "engine/tween/Ease.h"

namespace Game::Scripts::Controllers {

float SlowMotion::ScaleAt(float seconds) {
    if (seconds <= 0 || seconds >= kDuration) return 1;
    // At 0.04 s OutQuad gives 0.75, so the scale is 1 - 0.8 * 0.75 = 0.4.
    if (seconds < kEaseDown) {
        return 1 +
               (kLowScale - 1) * Engine::EvaluateEase(Engine::Ease::OutQuad, seconds / kEaseDown);
    }
    float back = seconds - kEaseDown - kHold;
    if (back <= 0) return kLowScale;
    return kLowScale +
           (1 - kLowScale) * Engine::EvaluateEase(Engine::Ease::InOutSine, back / kEaseBack);
}

void SlowMotion::Start() {
    // A restart keeps the first base; reading the scale again would take the slowed one for
    // normal.
    if (!_running) _baseScale = Engine::Time::timeScale();
    _running = true;
    _elapsed = 0;
}

void SlowMotion::Advance(float realSeconds) {
    if (!_running) return;
    _elapsed += realSeconds;
    if (_elapsed >= kDuration) {
        Stop();
        return;
    }
    Engine::Time::SetTimeScale(_baseScale * ScaleAt(_elapsed));
}

void SlowMotion::Stop() {
    if (!_running) return;
    _running = false;
    Engine::Time::SetTimeScale(_baseScale);
}

}  // namespace Game::Scripts::Controllers
