#pragma once

#include <memory>

#include "navigation/views/AsyncPopupView.h"
#include "navigation/views/IPanelAnimationsHandler.h"
#include "navigation/views/PanelView.h"
#include "navigation/views/PopupView.h"

// Demonstration views of the framework, used by its tests and benchmarks and by the views in
// content/ui/; no part of the game.
namespace KorvexNavigation::Examples {

// A panel that plays an entry animation (a grow from 90 % on unscaled time) and holds popups
// back until it is over.
class ExampleAnimatedPanel : public PanelView, public IPanelAnimationsHandler {
public:
    static void RegisterSettings(Engine::ComponentTypeBuilder<ExampleAnimatedPanel> type);

    float _entryAnimationDuration = 0.5f;

    using PanelView::Open;
    void Open(std::shared_ptr<Models::PanelParams> panelParams) override;
    void Close() override;
    bool IsAnimationsFinished() const override { return _animationsFinished; }

private:
    void FinishAnimations(bool isSkipped);

    bool _animationsFinished = true;
};

// A popup that grows from 30 % to full size when it opens and shrinks back when it closes,
// on unscaled time; a duration of 0 opens or closes it within the call. It draws at the
// sorting order the popup manager gives it.
class ExamplePopup : public PopupView {
public:
    static void RegisterSettings(Engine::ComponentTypeBuilder<ExamplePopup> type);

    float _openingDuration = 0.25f;
    float _closingDuration = 0.25f;

    using PopupView::Open;
    void Open(std::shared_ptr<Models::PopupParams> popupParams) override;
    void OpeningAnimation() override;
    void ClosingAnimation() override;
    // Ends a running animation first, so that it reports nothing after the close.
    void ClosePopupNow() override;
};

// An asynchronous popup whose content takes `_preparationSeconds` of real time, animated as
// ExamplePopup; `_requiredConditionsMet` false refuses every attempt.
class ExampleAsyncPopup : public AsyncPopupView {
public:
    static void RegisterSettings(Engine::ComponentTypeBuilder<ExampleAsyncPopup> type);

    float _preparationSeconds = 0.5f;
    bool _requiredConditionsMet = true;
    float _openingDuration = 0.25f;
    float _closingDuration = 0.25f;

    using AsyncPopupView::Open;
    void Open(std::shared_ptr<Models::PopupParams> popupParams) override;
    bool CheckRequiredConditions(const Models::AsyncPopupParams* asyncPopupParams) override;
    Engine::Routine InitializeContent() override;
    void OpeningAnimation() override;
    void ClosingAnimation() override;
    void ClosePopupNow() override;

private:
    static Engine::Routine Prepare(float seconds);
};

// Registers the example views for data files.
void RegisterExampleTypes();

}  // namespace KorvexNavigation::Examples
