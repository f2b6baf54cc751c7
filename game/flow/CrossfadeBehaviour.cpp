/*
 * Fades a cover image between its initial colour and the same colour at zero alpha, and runs a
 * callback at the end of each fade. Both directions share one tween handle, so starting a fade
 * first finishes the one still running. GameController swaps levels in the BeginTransition
 * callback and calls EndTransition once the next level plays.
 */
#include "game/flow/CrossfadeBehaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Game::Scripts::Behaviours {

using Engine::Color;

void CrossfadeBehaviour::RegisterSettings(Engine::ComponentTypeBuilder<CrossfadeBehaviour> type) {
    type.Field("CrossfadeIn", &CrossfadeBehaviour::CrossfadeIn)
        .Field("CrossfadeOut", &CrossfadeBehaviour::CrossfadeOut);
}

void CrossfadeBehaviour::Awake() {
    // BeginTransition sets _triggered before it activates the object, so an Awake caused by that
    // activation leaves the cover visible instead of hiding it again.
    if (!_triggered) gameObject().SetActive(false);
    if (_instance && _instance.get() != this) {
        Engine::Destroy(gameObject());
        return;
    }
    _instance = this;
}

Engine::Image* CrossfadeBehaviour::GetImage() {
    if (!_image) {
        _image = gameObject().GetComponent<Engine::Image>();
        if (_image) {
            // Read before either transition recolours the image, so this is its initial colour;
            // (0, 0, 0, 1) gives a closed colour of (0, 0, 0, 0).
            _openColor = _image->color();
            _closeColor = Color(_openColor.r, _openColor.g, _openColor.b, 0);
        }
    }
    return _image;
}

void CrossfadeBehaviour::FinishRunningTween() {
    if (_tween.IsActive()) _tween.Kill(true);
}

void CrossfadeBehaviour::BeginTransition(std::function<void()> transitionActiveCallback) {
    Engine::Log::Info("Begin TRANSITION");
    Engine::Image* image = GetImage();
    // Must come before the steps below: the completion of a fade-out hides the object, and a late
    // one would undo SetActive(true).
    FinishRunningTween();
    if (!image) {
        // Without its image the cover cannot show; the level change goes on uncovered.
        Engine::Log::Error("CrossfadeBehaviour: the cover object has no Image");
        if (transitionActiveCallback) transitionActiveCallback();
        return;
    }
    image->SetColor(_closeColor);
    image->SetRaycastTarget(true);
    _triggered = true;
    gameObject().SetActive(true);
    _tween =
        Engine::Tweens::To<Color>([image] { return image->color(); },
                                  [image](Color c) { image->SetColor(c); }, _openColor, CrossfadeIn)
            .SetEase(Engine::Ease::Linear)
            .SetUpdate(true)
            .SetTarget(image)
            .OnComplete(std::move(transitionActiveCallback));
}

void CrossfadeBehaviour::EndTransition(std::function<void()> transitionCompleteCallback) {
    Engine::Log::Info("End TRANSITION");
    Engine::Image* image = GetImage();
    FinishRunningTween();
    if (!image) {
        if (transitionCompleteCallback) transitionCompleteCallback();
        return;
    }
    // A half-shown cover takes half the time: 0.3 s at alpha 0.5 gives 0.15 s.
    float duration = CrossfadeOut * image->color().a;
    // The new level is ready: a touch during the fade-out is the player's first aim.
    image->SetRaycastTarget(false);
    // The cover can be destroyed while it fades; this reference is then null, the hiding is
    // skipped and the callback still runs.
    Engine::Ref<CrossfadeBehaviour> self(this);
    _tween =
        Engine::Tweens::To<Color>([image] { return image->color(); },
                                  [image](Color c) { image->SetColor(c); }, _closeColor, duration)
            .SetEase(Engine::Ease::Linear)
            .SetUpdate(true)
            .SetTarget(image)
            .OnComplete([self, callback = std::move(transitionCompleteCallback)] {
                if (CrossfadeBehaviour* cover = self.get()) cover->gameObject().SetActive(false);
                if (callback) callback();
            });
}

}  // namespace Game::Scripts::Behaviours
