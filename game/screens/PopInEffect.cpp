#include "game/screens/PopInEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"

namespace Game::Scripts::Views::Elements {

void PopInEffect::OnEnable() {
    _elapsed = 0;
    SetScale(_fromScale);
}

void PopInEffect::Update() {
    if (_elapsed >= _delay + _duration) return;
    _elapsed += Engine::Time::unscaledDeltaTime();
    float t = _duration > 0 ? std::clamp((_elapsed - _delay) / _duration, 0.0f, 1.0f) : 1.0f;
    SetScale(_fromScale + (1 - _fromScale) * Engine::EvaluateEase(Engine::Ease::OutBack, t));
}

void PopInEffect::SetScale(float scale) {
    transform().SetLocalScale({scale, scale, 1});
}

void PopInEffect::RegisterSettings(Engine::ComponentTypeBuilder<PopInEffect> type) {
    type.Field("_fromScale", &PopInEffect::_fromScale)
        .Field("_duration", &PopInEffect::_duration)
        .Field("_delay", &PopInEffect::_delay);
}

}  // namespace Game::Scripts::Views::Elements
