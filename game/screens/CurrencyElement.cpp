/*
 * Keeps a coin label in step with the stored amount and moves its container. Start shows the
 * amount without counting and subscribes to the stat's changes and to the insufficient-funds
 * event; from then on each change starts a one-second count. The shake and the slides act on the
 * container only and leave the number alone. Work that ends later holds Engine::Ref handles and
 * checks them before use, since the scene may have dropped the objects meanwhile.
 */
#include "game/screens/CurrencyElement.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "foundation/routines/CoroutineController.h"
#include "foundation/stats/BaseStat.h"
#include "foundation/stats/StatMap.h"
#include "game/flow/GameController.h"
#include "game/model/PlayerData.h"
#include "game/model/StatKeys.h"

namespace Game::Scripts::Views::Elements {

using KorvexCoroutine::CoroutineController;
using Models::PlayerData;

namespace {

Plugins::VelStats::BaseStat* CurrencyStat() {
    return PlayerData::Stats()->Find(Models::StatKeys::CurrencyAmount);
}

}  // namespace

void CurrencyElement::RegisterSettings(Engine::ComponentTypeBuilder<CurrencyElement> type) {
    type.Field("_currencyText", &CurrencyElement::_currencyText)
        .Field("_coinContainer", &CurrencyElement::_coinContainer)
        .Field("_tweenLeftParent", &CurrencyElement::_tweenLeftParent)
        .Field("_tweenRightParent", &CurrencyElement::_tweenRightParent);
}

void CurrencyElement::ShowAmount(std::int32_t amount) {
    if (_currencyText) _currencyText->SetText(std::to_string(amount));
}

void CurrencyElement::Start() {
    _currentCoin = PlayerData::Instance().CurrencyAmount();
    ShowAmount(_currentCoin);
    // The stat can be missing from the map; the label then keeps the amount shown above.
    if (Plugins::VelStats::BaseStat* stat = CurrencyStat())
        _coinChanged = stat->Changed.Connect(this, &CurrencyElement::OnCoinChanged);
    _insufficientFunds = Controllers::GameController::InsufficientFundOccured.Connect(
        this, &CurrencyElement::ShakeElement);
}

void CurrencyElement::UpdateCoin() {
    // The tween's getter, setter and update callback share this counter, which lives as long as
    // one of them does. With 100 shown and 150 stored, it runs from 100 to 150 and each update
    // writes it to the label.
    auto counter = std::make_shared<int>(_currentCoin);
    Engine::Ref<CurrencyElement> self(this);
    Engine::Tweens::To<int>([counter] { return *counter; }, [counter](int v) { *counter = v; },
                            PlayerData::Instance().CurrencyAmount(), 1)
        .SetLink(this)
        .OnUpdate([self, counter] {
            if (CurrencyElement* element = self.get()) element->ShowAmount(*counter);
        });
    // _currentCoin keeps the count's starting value until the second is over, then takes the
    // amount stored at that time.
    CoroutineController::DoAfterGivenTime(1, [self] {
        if (CurrencyElement* element = self.get()) {
            element->_currentCoin = PlayerData::Instance().CurrencyAmount();
        }
    });
}

void CurrencyElement::ShakeElement() {
    if (!_coinContainer) return;
    Engine::Transform& t = _coinContainer->transform();
    Engine::Tweens::Kill(&t, true);
    // Each of the three 0.1 s loops swings from this 5 degree tilt to -5; without the reset to
    // zero on completion the container would stay tilted.
    t.SetLocalEulerAngles({0, 0, 5});
    Engine::Transform* target = &t;
    Engine::Tweens::DOLocalRotate(t, {0, 0, -5}, 0.1f, Engine::RotateMode::FastBeyond360)
        .SetLoops(3, Engine::LoopType::Restart)
        .OnComplete([target] { target->SetLocalEulerAngles(Engine::Vector3::zero()); });
}

void CurrencyElement::TweenLeftCoinView() {
    Slide(CoinBarPos::CoinBarLeft, -300, _tweenLeftParent);
}

void CurrencyElement::TweenRightCoinView() {
    Slide(CoinBarPos::CoinBarRight, 300, _tweenRightParent);
}

// Remembers the side, so a repeated call for the same side does nothing. The distance is relative
// to the present local x: from 40, a slide to the left aims at -260.
void CurrencyElement::Slide(CoinBarPos side, float dx, Engine::GameObject* anchor) {
    if (_coinBarPos == side || !_coinContainer) return;
    _coinBarPos = side;
    Engine::Transform* t = &_coinContainer->transform();
    Engine::Ref<Engine::GameObject> container(_coinContainer);
    Engine::Ref<Engine::GameObject> target(anchor);
    Engine::Tweens::DOLocalMoveX(*t, t->localPosition().x + dx, 0.75f, true)
        .SetEase(side == CoinBarPos::CoinBarLeft ? Engine::Ease::OutBack : Engine::Ease::InBack)
        .OnComplete([container, target] {
            // The anchor decides the final place: 0.1 s after the slide the container takes its
            // world position. Without an anchor the container stays where the slide ended.
            CoroutineController::DoAfterGivenTime(0.1f, [container, target] {
                if (container && target) {
                    container->transform().SetPosition(target->transform().position());
                }
            });
        });
}

}  // namespace Game::Scripts::Views::Elements
