/*
 * Animates a button's face frame by frame with one scale in two phases: a linear sink while the
 * button is held and an eased return after release. During the press Update keeps recording the
 * scale and zeroing the release clock, so the return starts from wherever the sink got to.
 */
#include "game/screens/ButtonPressEffect.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace Game::Scripts::Views::Elements {

void ButtonPressEffect::Awake() {
    _button = gameObject().GetComponent<Engine::Button>();
    _face = transform().Find("Face");
    Engine::Transform* dim = _face ? _face->Find("Dim") : nullptr;
    _dim = dim ? dim->gameObject().GetComponent<Engine::Image>() : nullptr;
}

void ButtonPressEffect::OnDisable() {
    // A button hidden mid-press shows again at rest.
    _sinceRelease = 1e9f;
    SetFaceScale(1);
}

void ButtonPressEffect::Update() {
    float dt = Engine::Time::unscaledDeltaTime();
    if (_dim && _button) {
        Engine::Color c = _dim->color();
        c.a = _button->interactable() ? 0 : _dimAlpha;
        _dim->SetColor(c);
    }
    if (_button && _button->isPressed()) {
        // The full sink takes kPressSeconds: with the default 0.9, a 0.03 s frame takes off 0.03 *
        // 0.1 / 0.06 = 0.05, so 1 becomes 0.95. The max keeps a long frame from overshooting.
        SetFaceScale(std::max(_pressedScale, _scale - dt * (1 - _pressedScale) / kPressSeconds));
        _releasedFrom = _scale;
        _sinceRelease = 0;
        return;
    }
    // Past the release time the face is at rest; the large starting value brings a button not yet
    // pressed here too.
    if (_sinceRelease >= kReleaseSeconds) return;
    _sinceRelease += dt;
    float t = std::min(1.0f, _sinceRelease / kReleaseSeconds);
    SetFaceScale(_releasedFrom +
                 (1 - _releasedFrom) * Engine::EvaluateEase(Engine::Ease::OutBack, t));
}

void ButtonPressEffect::SetFaceScale(float scale) {
    _scale = scale;
    if (_face) _face->SetLocalScale({scale, scale, 1});
}

void ButtonPressEffect::RegisterSettings(Engine::ComponentTypeBuilder<ButtonPressEffect> type) {
    type.Field("_pressedScale", &ButtonPressEffect::_pressedScale)
        .Field("_dimAlpha", &ButtonPressEffect::_dimAlpha);
}

}  // namespace Game::Scripts::Views::Elements
