#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Connection.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

namespace Game::Scripts::Views::Elements {

enum class CoinBarPos : std::int32_t { None = 0, CoinBarLeft = 1, CoinBarRight = 2 };

// The coin counter: shows the player's coins and counts, in one second, to every new value
// of the stored amount; shakes when the game reports insufficient funds.
class CurrencyElement : public Engine::Component {
public:
    void OnCoinChanged() { UpdateCoin(); }
    void UpdateCoin();
    void ShakeElement();
    // Slides the container 300 units to one side, once.
    void TweenLeftCoinView();
    void TweenRightCoinView();

    CoinBarPos coinBarPos() const { return _coinBarPos; }
    std::int32_t currentCoin() const { return _currentCoin; }

    void Start() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<CurrencyElement> type);

private:
    Engine::Text* _currencyText = nullptr;
    Engine::GameObject* _coinContainer = nullptr;
    Engine::GameObject* _tweenLeftParent = nullptr;
    Engine::GameObject* _tweenRightParent = nullptr;

    void Slide(CoinBarPos side, float dx, Engine::GameObject* anchor);
    void ShowAmount(std::int32_t amount);

    CoinBarPos _coinBarPos = CoinBarPos::None;
    std::int32_t _currentCoin = 0;
    Engine::ScopedConnection _coinChanged, _insufficientFunds;
};

}  // namespace Game::Scripts::Views::Elements
