#include "game/screens/GameOverPanel.h"

#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "foundation/routines/CoroutineController.h"
#include "game/model/NumberExtensions.h"
#include "game/model/PlayerData.h"
#include "game/screens/KiloFormatter.h"
#include "game/screens/MovingCoinAnimator.h"

namespace Game::Scripts::Views::Panels {

using Helpers::Extensions::KiloFormatter;
using KorvexCoroutine::CoroutineController;
using Models::PlayerData;

void GameOverPanel::RegisterSettings(Engine::ComponentTypeBuilder<GameOverPanel> type) {
    PanelView::RegisterSettings(type.AsBase<PanelView>());
    type.Field("_victoryContainer", &GameOverPanel::_victoryContainer)
        .Field("_defeatContainer", &GameOverPanel::_defeatContainer)
        .Field("_scoreText", &GameOverPanel::_scoreText)
        .Field("_movingCoin", &GameOverPanel::_movingCoin)
        .Field("_regularClaimButton", &GameOverPanel::_regularClaimButton)
        .Field("_regularRetryButton", &GameOverPanel::_regularRetryButton);
}

void GameOverPanel::Awake() {
    if (_regularClaimButton) {
        _claimClicked =
            _regularClaimButton->onClick.Connect(this, &GameOverPanel::OnRegularClaimButtonClicked);
    }
    if (_regularRetryButton) {
        _retryClicked =
            _regularRetryButton->onClick.Connect(this, &GameOverPanel::OnRegularRetryButtonClicked);
    }
}

void GameOverPanel::Open(std::shared_ptr<KorvexNavigation::Models::PanelParams> panelParams) {
    // Gives null for a null record as well as for one of another type. In the null case there is
    // no open to report, so the branch below returns without calling OnClosed.
    _params = std::dynamic_pointer_cast<Screens::GameOverPanelParams>(panelParams);
    if (!_params) {
        // Nothing to show without the outcome and the reward. The open is reported closed at
        // once, so that a manager that made the panel its active one is free again and the
        // caller's close callback hears of it; the panel itself stays hidden.
        Log.Error("GameOverPanel opens only with a GameOverPanelParams record; it stays closed");
        if (panelParams) {
            Initialize(std::move(panelParams));
            OnClosed();
        }
        return;
    }
    // The picked reward is written back into the record, so the label, the countdown and the
    // payout all use one figure: a draw of 137 becomes 1370. The record is shared, so its other
    // holders see the new score too.
    if (_params->Score == -1) _params->Score = Engine::Random::Range(100, 200) * 10;
    if (_scoreText) _scoreText->SetText(KiloFormatter::KiloFormat(_params->Score));
    SetContainers(_params->IsSuccess);
    // A click disables its button, and the panel can be opened again, so both are enabled afresh
    // here.
    if (_regularClaimButton) _regularClaimButton->SetInteractable(true);
    if (_regularRetryButton) _regularRetryButton->SetInteractable(true);
    PanelView::Open(std::move(panelParams));
}

void GameOverPanel::Close() {
    // Calls ContentBase's Close by name, passing over PanelView's, and reports the panel closed in
    // the same call.
    ContentBase::Close();
    OnClosed();
}

void GameOverPanel::SetContainers(bool isSuccess) {
    if (_victoryContainer) _victoryContainer->SetActive(isSuccess);
    if (_defeatContainer) _defeatContainer->SetActive(!isSuccess);
}

void GameOverPanel::OnRegularClaimButtonClicked() {
    if (!_params) return;
    if (_regularClaimButton) _regularClaimButton->SetInteractable(false);
    // The countdown works on its own copy of the score. _params->Score stays unchanged, so the
    // payout that follows still gets the full reward.
    PlayScoreAnimation(_params->Score, 0, {}, 0);
    ButtonClickEventInvoker();
}

void GameOverPanel::OnRegularRetryButtonClicked() {
    if (!_params) return;
    if (_regularRetryButton) _regularRetryButton->SetInteractable(false);
    PlayScoreAnimation(_params->Score, 0, {}, 0);
    ButtonClickEventInvoker();
}

// Needs a non-null _params, which both click handlers check first. The outcome in the record
// decides which event is raised, not the button that was pressed.
void GameOverPanel::ButtonClickEventInvoker() {
    // Copied now because the callback runs after the flight and a further second, when _params may
    // already belong to a later open.
    bool success = _params->IsSuccess;
    PlayMovingCoinAnimation(_params->Score, {}, [success] {
        if (success) {
            NextLevelButtonClicked.Raise();
        } else {
            RetryButtonClicked.Raise();
        }
    });
}

void GameOverPanel::PlayMovingCoinAnimation(std::int32_t coin,
                                            std::function<void()> onFirstCoinCollected,
                                            std::function<void()> onLastCoinCollected) {
    // The whole reward is credited in one step, not coin by coin: with 500 stored and a reward of
    // 1370, the amount becomes 1870 here. SaturatingAdd replaces a plain addition, whose signed
    // overflow would be undefined.
    auto first = [coin, onFirstCoinCollected = std::move(onFirstCoinCollected)] {
        PlayerData& player = PlayerData::Instance();
        player.SetCurrencyAmount(
            Helpers::Extensions::NumberExtensions::SaturatingAdd(player.CurrencyAmount(), coin));
        if (onFirstCoinCollected) onFirstCoinCollected();
    };
    // The step holds the parameters of this open, whatever the panel opens with meanwhile.
    auto last = [params = _params, onLastCoinCollected = std::move(onLastCoinCollected)] {
        CoroutineController::DoAfterGivenTime(
            1,
            [params, onLastCoinCollected] {
                // The event goes out before the record's own action, so listeners of the
                // next-level or retry event have run by the time OnCompleted is called. Either
                // callback may be empty, and calling an empty std::function would throw.
                if (onLastCoinCollected) onLastCoinCollected();
                if (params && params->OnCompleted) params->OnCompleted();
            },
            std::nullopt, false, false);
    };
    if (_movingCoin) {
        _movingCoin->Move(std::move(first), std::move(last));
    } else {
        // No flight element: the reward is still paid and the sequence still ends.
        first();
        last();
    }
}

void GameOverPanel::PlayScoreAnimation(std::int32_t startValue, std::int32_t endValue,
                                       std::function<void()> onScoreAnimationCompleted, float) {
    Engine::Text* label = _scoreText;
    auto value = std::make_shared<int>(startValue);
    // OutCubic runs fast at first and slows towards the end. From 1600 down to 0, half a second
    // covers 1 - 0.5 * 0.5 * 0.5 = 0.875 of the way, so the label shows about 200 by then.
    Engine::Tweens::To<int>([value] { return *value; }, [value](int v) { *value = v; }, endValue, 1)
        .SetEase(Engine::Ease::OutCubic)
        .SetUpdate(true)
        .SetLink(this)
        .OnUpdate([value, label] {
            if (label) label->SetText(KiloFormatter::KiloFormat(static_cast<std::int32_t>(*value)));
        })
        .OnComplete(std::move(onScoreAnimationCompleted));
}

}  // namespace Game::Scripts::Views::Panels
