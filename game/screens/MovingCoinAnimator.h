#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"
#include "engine/math/Vector3.h"

namespace Engine {
class GameObject;
}

namespace Game::Scripts::Views::Elements {

// The reward's coin flight: the coins burst out around the reward, then fly one after another
// to the coin counter; callbacks mark the first and the last arrival.
class MovingCoinAnimator : public Engine::Component {
public:
    bool _hasTarget() const { return _targetPosition != nullptr; }

    // Coin i arrives 1.75 + 0.05 i seconds after the call (game time). The callbacks replace
    // those of an earlier flight. With no coins or no target there is nothing to fly: both
    // callbacks run at once, first before last.
    void Move(std::function<void()> onFirstCoinCollected,
              std::function<void()> onLastCoinCollected);
    void SetTargetPosition(const Engine::Transform& target);
    float GetDuration() const { return duration; }

    void Start() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<MovingCoinAnimator> type);

private:
    std::vector<Engine::GameObject*> _coins;
    Engine::GameObject* _targetPosition = nullptr;
    Engine::Vector3 _targetPositionOffset;

    void ResetCoins();
    void OnCoinArrived(size_t index);

    float duration = 0;
    std::function<void()> _firstCoinCollected;
    std::function<void()> _lastCoinCollected;
};

}  // namespace Game::Scripts::Views::Elements
