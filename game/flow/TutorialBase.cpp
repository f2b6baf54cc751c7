/*
 * Shows hint overlays and closes them once the player has done what they ask. The base Animate
 * switches the overlay on and starts a wait on IsClicked; the drag and tap hints call it first,
 * then listen for their input event and start their own hand tween. The input handler only sets
 * the flag through OnFinish. The waiting coroutine then does the hiding, stops the tween and runs
 * the callback.
 */
#include "game/flow/TutorialBase.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "foundation/routines/CoroutineController.h"
#include "game/combat/InputController.h"

namespace Game::Scripts::Utility::Tutorials {

using Controllers::InputController;
using Engine::ComponentTypeBuilder;
using Engine::Ease;
using Engine::FindObjectOfType;
using Engine::LoopType;
using Engine::RectTransform;
using Engine::Ref;
using Engine::Transform;
using Engine::Vector2;
using Engine::Vector3;
namespace Tweens = Engine::Tweens;

namespace {

bool InputControllerExists() {
    return FindObjectOfType<InputController>() != nullptr;
}

}  // namespace

Transform* TutorialBase::Hand() const {
    return HandImage ? &HandImage->transform() : nullptr;
}

void TutorialBase::Animate(std::function<void()> onComplete, const std::string& text,
                           float speedMultiplier) {
    // Cleared before the wait starts, or a hint shown a second time would close at once on the old
    // flag.
    IsClicked = false;
    gameObject().SetActive(true);
    SpeedMultiplier = speedMultiplier;
    if (!text.empty() && Text) Text->SetText(text);
    Ref<TutorialBase> self(this);
    // A destroyed hint also ends the wait, so onComplete still runs though there is nothing left
    // to hide.
    KorvexCoroutine::CoroutineController::DoAfterCondition(
        [self] { return !self || self->IsClicked; },
        [self, onComplete = std::move(onComplete)] {
            if (self) {
                self->gameObject().SetActive(false);
                if (Transform* hand = self->Hand()) Tweens::Kill(hand, true);
            }
            // Runs last, so a callback that shows this hint again is not undone by the hiding
            // above.
            if (onComplete) onComplete();
        });
}

void DragTutorial::Animate(std::function<void()> onComplete, const std::string& text,
                           float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), text, 1.0f);
    // Swing flips the sign after each round, so a reopened hint starts again towards +120.
    _swingX = 120;
    if (InputControllerExists())
        _drag = InputController::DragBegin.Connect(this, &DragTutorial::OnDrag);
    Swing(speedMultiplier);
}

void DragTutorial::Swing(float speedMultiplier) {
    RectTransform* hand = HandImage;
    if (!hand) return;
    // One leg takes 0.5 / speedMultiplier seconds, so 2 gives 0.25. Two yoyo loops go out and
    // back, then the next round goes to the other side. The target is the transform that Hand()
    // returns, which lets the closing step find this tween.
    Tweens::To<float>([hand] { return hand->anchoredPosition().x; },
                      [hand](float x) {
                          hand->SetAnchoredPosition({x, hand->anchoredPosition().y});
                      },
                      _swingX, (1 / speedMultiplier) * 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .SetTarget(&hand->transform())
        .OnComplete([this, speedMultiplier] {
            // Once the hint is answered no new round starts, even if killing the tween completes
            // it.
            if (IsClicked) return;
            _swingX = -_swingX;
            Swing(speedMultiplier);
        });
}

void DragTutorial::OnDrag(Vector3 /*direction*/) {
    // Disconnecting first makes one drag count once.
    _drag.Disconnect();
    OnFinish();
}

void DragTutorial::OnDisable() {
    _drag.Disconnect();
}

void TapTutorial::Animate(std::function<void()> onComplete, const std::string& text,
                          float speedMultiplier) {
    TutorialBase::Animate(std::move(onComplete), text, 1.0f);
    Transform* hand = Hand();
    // Must come before the tween, whose goal is 0.6 of the current scale: a leftover 0.8 would
    // pulse to 0.48 instead of 0.6.
    if (hand) hand->SetLocalScale(_initialScale);
    if (InputControllerExists())
        _pointerDown = InputController::PointerDown.Connect(this, &TapTutorial::PointerDown);
    if (!hand) return;
    Tweens::DOScale(*hand, hand->localScale() * 0.6f, (1 / speedMultiplier) * 0.4f)
        .SetEase(Ease::InExpo)
        .SetLoops(-1, LoopType::Yoyo);
}

void TapTutorial::PointerDown(Vector2 /*position*/) {
    _pointerDown.Disconnect();
    OnFinish();
    if (Transform* hand = Hand()) hand->SetLocalScale(_initialScale);
}

// Drops the listener when the hint is switched off without a touch.
void TapTutorial::OnDisable() {
    _pointerDown.Disconnect();
}

void TutorialBase::RegisterSettings(ComponentTypeBuilder<TutorialBase> type) {
    type.Field("HandImage", &TutorialBase::HandImage).Field("Text", &TutorialBase::Text);
}

void DragTutorial::RegisterSettings(ComponentTypeBuilder<DragTutorial> type) {
    TutorialBase::RegisterSettings(type.AsBase<TutorialBase>());
}

void TapTutorial::RegisterSettings(ComponentTypeBuilder<TapTutorial> type) {
    TutorialBase::RegisterSettings(type.AsBase<TutorialBase>());
    type.Field("_initialScale", &TapTutorial::_initialScale);
}

}  // namespace Game::Scripts::Utility::Tutorials
