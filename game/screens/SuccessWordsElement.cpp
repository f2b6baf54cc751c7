/*
 * Shows one word on a single text label by chaining two scale tweens: growing, and from its
 * completion a delayed shrinking that ends by hiding the label. Each new call stops what is still
 * running on the label, so the newest word wins.
 */
#include "game/screens/SuccessWordsElement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

namespace Game::Scripts::Views::Elements {

void SuccessWordsElement::RegisterSettings(Engine::ComponentTypeBuilder<SuccessWordsElement> type) {
    type.Field("_successWord", &SuccessWordsElement::_successWord);
}

void SuccessWordsElement::Start() {
    if (_successWord) _successWord->gameObject().SetActive(false);
}

void SuccessWordsElement::ShootRandomWord(std::function<void()> onStartAction,
                                          std::function<void()> onCompleteAction) {
    if (!_successWord) return;
    // The size serves as the upper bound, so the pick has to stay below it: with five words, 0 to
    // 4.
    int pick = Engine::Random::Range(0, static_cast<int>(_successWords.size()));
    _successWord->SetText(_successWords[static_cast<size_t>(pick)]);
    Engine::Transform& t = _successWord->transform();
    // Scaled to nothing before it is activated, so the word does not flash at its old size.
    t.SetLocalScale(Engine::Vector3::zero());
    _successWord->gameObject().SetActive(true);
    if (_successWordTween.IsActive()) _successWordTween.Kill();
    Engine::Tweens::Kill(&t);
    // The element may be destroyed while the word grows; the completion checks this reference
    // before it touches a member.
    Engine::Ref<SuccessWordsElement> self(this);
    Engine::Tweens::DOScale(t, 1, 0.5f)
        .SetEase(Engine::Ease::OutBack)
        .OnStart(std::move(onStartAction))
        .OnComplete([self, onCompleteAction = std::move(onCompleteAction)] {
            SuccessWordsElement* element = self.get();
            if (!element || !element->_successWord) return;
            Engine::Text* word = element->_successWord;
            // Kept so that the next call can cancel the shrinking, even during its one-second
            // delay.
            element->_successWordTween = Engine::Tweens::DOScale(word->transform(), 0, 0.5f)
                                             .SetEase(Engine::Ease::InBack)
                                             .SetDelay(1)
                                             .OnComplete([word, onCompleteAction] {
                                                 if (onCompleteAction) onCompleteAction();
                                                 word->gameObject().SetActive(false);
                                             });
        });
}

}  // namespace Game::Scripts::Views::Elements
