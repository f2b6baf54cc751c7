#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/ComponentTypes.h"
#include "engine/core/Event.h"
#include "foundation/log/KorLog.h"
#include "game/model/GameContentTypes.h"
#include "game/model/GameOverPanelParams.h"
#include "navigation/views/PanelView.h"

namespace Engine {
class Button;
class GameObject;
class Text;
}  // namespace Engine

namespace Game::Scripts::Views::Elements {
class MovingCoinAnimator;
}

namespace Game::Scripts::Views::Panels {

// The end of every level: a victory or a defeat layout with the coin reward. Either button
// counts the reward down while the coins fly to the counter, credits it when the first coin
// arrives, and one second after the last one ends the panel's sequence.
class GameOverPanel : public KorvexNavigation::PanelView {
public:
    // The name data files give the component and the content type its manager opens it by.
    static constexpr const char* TypeName = Models::GameContentTypes::GameOverPanel;
    static inline Engine::Event<> NextLevelButtonClicked;
    static inline Engine::Event<> RetryButtonClicked;

    using PanelView::Open;
    void Open(std::shared_ptr<KorvexNavigation::Models::PanelParams> panelParams) override;
    void Close() override;

    void OnRegularClaimButtonClicked();
    void OnRegularRetryButtonClicked();

    // The parameters of the current open; null when it was not a game-over record.
    const std::shared_ptr<Screens::GameOverPanelParams>& Params() const { return _params; }
    Engine::Button* ClaimButton() const { return _regularClaimButton; }
    Engine::Button* RetryButton() const { return _regularRetryButton; }
    Engine::Text* ScoreText() const { return _scoreText; }

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<GameOverPanel> type);

private:
    void SetContainers(bool isSuccess);
    void ButtonClickEventInvoker();
    void PlayMovingCoinAnimation(std::int32_t coin, std::function<void()> onFirstCoinCollected,
                                 std::function<void()> onLastCoinCollected);
    void PlayScoreAnimation(std::int32_t startValue, std::int32_t endValue,
                            std::function<void()> onScoreAnimationCompleted, float completeDelay);

    Engine::GameObject* _victoryContainer = nullptr;
    Engine::GameObject* _defeatContainer = nullptr;
    Engine::Text* _scoreText = nullptr;
    Elements::MovingCoinAnimator* _movingCoin = nullptr;
    Engine::Button* _regularClaimButton = nullptr;
    Engine::Button* _regularRetryButton = nullptr;
    std::shared_ptr<Screens::GameOverPanelParams> _params;
    Engine::ScopedConnection _claimClicked, _retryClicked;

    static inline const KorvexLog::KorLog Log{"GameOverPanel", KorvexLog::DebugLevels::Info};
};

}  // namespace Game::Scripts::Views::Panels
