#include "game/screens/MovingCoinAnimator.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "foundation/log/KorLog.h"

namespace Game::Scripts::Views::Elements {

namespace {

const KorvexLog::KorLog Log{"MovingCoinAnimator", KorvexLog::DebugLevels::Warning};

}  // namespace

void MovingCoinAnimator::RegisterSettings(Engine::ComponentTypeBuilder<MovingCoinAnimator> type) {
    type.Field("_coins", &MovingCoinAnimator::_coins)
        .Field("_targetPosition", &MovingCoinAnimator::_targetPosition);
}

void MovingCoinAnimator::Start() {
    for (Engine::GameObject* coin : _coins) {
        if (coin) coin->SetActive(false);
    }
}

// Puts coins back at their parent's origin at full size, so that a new burst starts from the
// reward and not from where the last flight ended.
void MovingCoinAnimator::ResetCoins() {
    for (Engine::GameObject* coin : _coins) {
        if (!coin) continue;
        coin->transform().SetLocalPosition(Engine::Vector3::zero());
        coin->transform().SetLocalScale(Engine::Vector3::one());
    }
}

void MovingCoinAnimator::Move(std::function<void()> onFirstCoinCollected,
                              std::function<void()> onLastCoinCollected) {
    ResetCoins();
    _firstCoinCollected = std::move(onFirstCoinCollected);
    _lastCoinCollected = std::move(onLastCoinCollected);
    if (_coins.empty() || !_hasTarget()) {
        // Nothing can fly, but whoever waits for the coins must still hear of their arrival.
        Log.Warning(_coins.empty() ? "no coins to fly" : "no target to fly the coins to");
        auto first = _firstCoinCollected;
        auto last = _lastCoinCollected;
        if (first) first();
        if (last) last();
        return;
    }
    for (size_t i = 0; i < _coins.size(); ++i) {
        Engine::GameObject* coin = _coins[i];
        // An empty slot counts as arrived at once, so a callback tied to the first or last slot
        // still runs.
        if (!coin) {
            OnCoinArrived(i);
            continue;
        }
        float x = static_cast<float>(Engine::Random::Range(-150, 150));
        float y = static_cast<float>(Engine::Random::Range(-150, 150));
        coin->SetActive(true);
        Engine::Transform* t = &coin->transform();
        Engine::Tweens::DOLocalMove(*t, {x, y, 0}, 0.5f)
            .SetDelay(0.05f * static_cast<float>(i + 1))
            .OnComplete([this, t, i] {
                duration = 1;
                // Read when the second leg starts, so a target moved during the burst is still
                // hit. This leg uses world positions, since the target may have another parent.
                Engine::Vector3 target =
                    _targetPosition->transform().position() + _targetPositionOffset;
                Engine::Tweens::DOMove(*t, target, 1)
                    .SetEase(Engine::Ease::InSine)
                    .SetDelay(0.2f)
                    .OnComplete([this, i] { OnCoinArrived(i); });
            });
    }
}

void MovingCoinAnimator::OnCoinArrived(size_t index) {
    if (Engine::GameObject* coin = _coins[index]) {
        Engine::Tweens::Kill(&coin->transform());
        coin->SetActive(false);
    }
    Engine::AudioSource::PlayCue(gameObject(), "coin");
    // Copies: a callback may start another flight, which replaces them.
    if (index == 0 && _firstCoinCollected) {
        auto first = _firstCoinCollected;
        first();
    }
    if (index + 1 == _coins.size() && _lastCoinCollected) {
        auto last = _lastCoinCollected;
        last();
    }
}

// Moves the target object itself; without one the call does nothing.
void MovingCoinAnimator::SetTargetPosition(const Engine::Transform& target) {
    if (_targetPosition) _targetPosition->transform().SetPosition(target.position());
}

}  // namespace Game::Scripts::Views::Elements
