#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "game/model/GameContentTypes.h"
#include "navigation/models/ContentParams.h"

namespace Game::Scripts::Screens {

// What the game-over panel opens with: the outcome, the coin reward (-1 lets the panel pick
// one) and the action run once the panel's sequence is over.
class GameOverPanelParams : public KorvexNavigation::Models::PanelParams {
public:
    GameOverPanelParams(bool isSuccess, std::int32_t score, std::function<void()> onCompleted = {})
        : PanelParams(Models::GameContentTypes::GameOverPanel),
          IsSuccess(isSuccess),
          Score(score),
          OnCompleted(std::move(onCompleted)) {}

    bool IsSuccess;
    std::int32_t Score;
    std::function<void()> OnCompleted;

    std::shared_ptr<PanelParams> CreateShallowCopy() const override {
        return std::make_shared<GameOverPanelParams>(*this);
    }
};

}  // namespace Game::Scripts::Screens
