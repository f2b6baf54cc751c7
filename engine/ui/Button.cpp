/*
 * Tracks a press and turns a pointer click into a sound cue and the onClick event, with both press
 * and click gated by the interactable flag.
 */
#include "engine/ui/Button.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"

namespace Engine {

void Button::SetInteractable(bool value) {
    _interactable = value;
    if (!value) _pressed = false;
}

void Button::Awake() {
    if (!_targetGraphic) _targetGraphic = gameObject().GetComponent<Graphic>();
}

void Button::OnPointerDown(PointerEventData&) {
    // A press that begins while not interactable stays unpressed, even if the flag turns on before
    // the release.
    _pressed = _interactable;
}

void Button::OnPointerUp(PointerEventData&) {
    _pressed = false;
}

void Button::OnPointerClick(PointerEventData&) {
    if (!_interactable || !isActiveAndEnabled()) return;
    AudioSource::PlayCue(gameObject(), "press");
    onClick.Raise();
}

void Button::RegisterSettings(ComponentTypeBuilder<Button> type) {
    type.Setter("interactable", &Button::SetInteractable)
        .Setter("targetGraphic", &Button::SetTargetGraphic);
}

}  // namespace Engine
