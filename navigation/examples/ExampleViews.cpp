/*
 * Implements example views that animate their scale while following the framework's open and close
 * steps. The panel grows on Open and raises AllAnimationsFinished when it is done or cut short.
 * Both popup classes share PlayOpening and PlayClosing, which end in FinishOpening and
 * FinishClosing, either from the tween's completion or directly when there is nothing to animate.
 * Each new animation or immediate close first kills the tween on the transform, so that an older
 * one cannot complete later.
 */
#include "navigation/examples/ExampleViews.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTypes.h"
#include "foundation/routines/RoutineKind.h"
#include "navigation/NavigationTypes.h"

namespace KorvexNavigation::Examples {

namespace {

// The popup draws at the order the manager gave its parameters.
void ApplySortingOrder(PopupView& popup, const Models::PopupParams& params) {
    // A popup without its own canvas is left as it is.
    if (Engine::Canvas* canvas = popup.gameObject().GetComponent<Engine::Canvas>()) {
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(params.SortingOrder);
    }
}

void FinishOpening(PopupView& popup) {
    // Needed when the duration is 0: no tween has then brought the scale up from 30 %.
    popup.transform().SetLocalScale(Engine::Vector3::one());
    popup.SetCloseButtonVisibility(true);
    popup.OnOpened();
}

void FinishClosing(PopupView& popup) {
    // The qualified call runs the base close itself instead of dispatching to an override.
    popup.ContentBase::Close();
    popup.OnClosed();
}

// From the 30 % the base opening leaves, to full size.
void PlayOpening(PopupView& popup, float duration) {
    // A closing tween still running would otherwise work against this one on the same scale and
    // finish the close afterwards.
    Engine::Tweens::Kill(&popup.transform());
    if (duration <= 0) {
        FinishOpening(popup);
        return;
    }
    // The callback holds a reference, not a raw pointer, and does nothing if the popup is gone by
    // then.
    Engine::Ref<PopupView> view(&popup);
    Engine::Tweens::DOScale(popup.transform(), 1.0f, duration)
        .SetUpdate(true)
        .SetEase(Engine::Ease::OutBack)
        .OnComplete([view] {
            if (PopupView* p = view.get()) FinishOpening(*p);
        });
}

void PlayClosing(PopupView& popup, float duration) {
    Engine::Tweens::Kill(&popup.transform());
    // A popup that is inactive in the hierarchy is closed at once, without a tween.
    if (duration <= 0 || !popup.gameObject().activeInHierarchy()) {
        FinishClosing(popup);
        return;
    }
    Engine::Ref<PopupView> view(&popup);
    Engine::Tweens::DOScale(popup.transform(), 0.3f, duration)
        .SetUpdate(true)
        .SetEase(Engine::Ease::InBack)
        .OnComplete([view] {
            if (PopupView* p = view.get()) FinishClosing(*p);
        });
}

}  // namespace

void ExampleAnimatedPanel::Open(std::shared_ptr<Models::PanelParams> panelParams) {
    PanelView::Open(std::move(panelParams));
    Engine::Tweens::Kill(&transform());
    // With no duration the event is raised within Open, so a listener must be added before the
    // call.
    if (_entryAnimationDuration <= 0) {
        FinishAnimations(false);
        return;
    }
    // Lowered before the tween starts; IsAnimationsFinished stays false until completion or Close.
    _animationsFinished = false;
    transform().SetLocalScale({0.9f, 0.9f, 0.9f});
    Engine::Ref<ExampleAnimatedPanel> self(this);
    Engine::Tweens::DOScale(transform(), 1.0f, _entryAnimationDuration)
        .SetUpdate(true)
        .OnComplete([self] {
            if (ExampleAnimatedPanel* panel = self.get()) panel->FinishAnimations(false);
        });
}

void ExampleAnimatedPanel::Close() {
    // Read before anything changes: only a close that interrupts the entry raises the event, so a
    // panel that already finished does not report twice.
    const bool wasAnimating = !_animationsFinished;
    Engine::Tweens::Kill(&transform());
    // A killed tween leaves the scale wherever it was between 0.9 and 1.
    transform().SetLocalScale(Engine::Vector3::one());
    PanelView::Close();
    if (wasAnimating) FinishAnimations(true);
}

void ExampleAnimatedPanel::FinishAnimations(bool isSkipped) {
    // Set before the event, so that a listener asking IsAnimationsFinished gets true.
    _animationsFinished = true;
    AllAnimationsFinished.Raise(isSkipped);
}

void ExamplePopup::Open(std::shared_ptr<Models::PopupParams> popupParams) {
    // The pointer is copied, not moved, because the next line still reads it; it must not be null.
    PopupView::Open(popupParams);
    ApplySortingOrder(*this, *popupParams);
}

void ExamplePopup::OpeningAnimation() {
    // The base opening must come first, as it leaves the 30 % scale from which the tween grows.
    PopupView::OpeningAnimation();
    PlayOpening(*this, _openingDuration);
}

void ExamplePopup::ClosingAnimation() {
    PlayClosing(*this, _closingDuration);
}

void ExamplePopup::ClosePopupNow() {
    Engine::Tweens::Kill(&transform());
    PopupView::ClosePopupNow();
}

void ExampleAsyncPopup::Open(std::shared_ptr<Models::PopupParams> popupParams) {
    AsyncPopupView::Open(popupParams);
    ApplySortingOrder(*this, *popupParams);
}

bool ExampleAsyncPopup::CheckRequiredConditions(const Models::AsyncPopupParams*) {
    return _requiredConditionsMet;
}

Engine::Routine ExampleAsyncPopup::InitializeContent() {
    return KorvexCoroutine::WithKind(KORVEX_ROUTINE_KIND(ExampleAsyncPopup),
                                     &ExampleAsyncPopup::Prepare, _preparationSeconds);
}

// Static and given the seconds by value, so the waiting routine does not read the popup's members.
Engine::Routine ExampleAsyncPopup::Prepare(float seconds) {
    co_yield Engine::Wait::RealSeconds(seconds);
}

void ExampleAsyncPopup::OpeningAnimation() {
    PopupView::OpeningAnimation();
    PlayOpening(*this, _openingDuration);
}

void ExampleAsyncPopup::ClosingAnimation() {
    PlayClosing(*this, _closingDuration);
}

void ExampleAsyncPopup::ClosePopupNow() {
    Engine::Tweens::Kill(&transform());
    AsyncPopupView::ClosePopupNow();
}

void ExampleAnimatedPanel::RegisterSettings(
    Engine::ComponentTypeBuilder<ExampleAnimatedPanel> type) {
    // The base settings are registered on the derived type too, so data can set both sets of
    // fields.
    PanelView::RegisterSettings(type.AsBase<PanelView>());
    type.Field("_entryAnimationDuration", &ExampleAnimatedPanel::_entryAnimationDuration);
}

void ExamplePopup::RegisterSettings(Engine::ComponentTypeBuilder<ExamplePopup> type) {
    PopupView::RegisterSettings(type.AsBase<PopupView>());
    type.Field("_openingDuration", &ExamplePopup::_openingDuration)
        .Field("_closingDuration", &ExamplePopup::_closingDuration);
}

void ExampleAsyncPopup::RegisterSettings(Engine::ComponentTypeBuilder<ExampleAsyncPopup> type) {
    AsyncPopupView::RegisterSettings(type.AsBase<AsyncPopupView>());
    type.Field("_preparationSeconds", &ExampleAsyncPopup::_preparationSeconds)
        .Field("_requiredConditionsMet", &ExampleAsyncPopup::_requiredConditionsMet)
        .Field("_openingDuration", &ExampleAsyncPopup::_openingDuration)
        .Field("_closingDuration", &ExampleAsyncPopup::_closingDuration);
}

void RegisterExampleTypes() {
    // The UI and navigation types are registered here, so a caller needs no separate calls for
    // them.
    Engine::RegisterUiTypes();
    RegisterNavigationTypes();
    Engine::RegisterComponent<ExampleAnimatedPanel>("ExampleAnimatedPanel");
    Engine::RegisterComponent<ExamplePopup>("ExamplePopup");
    Engine::RegisterComponent<ExampleAsyncPopup>("ExampleAsyncPopup");
}

}  // namespace KorvexNavigation::Examples
