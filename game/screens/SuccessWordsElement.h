#pragma once

#include <array>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Text;
}

namespace Game::Scripts::Views::Elements {

// A praise word that pops up and shrinks away.
class SuccessWordsElement : public Engine::Component {
public:
    static constexpr std::array<const char*, 5> _successWords = {"Great", "Excellent", "Perfect",
                                                                 "Amazing", "VeryGood"};

    // A random word grows in 0.5 s, stays 1 s and shrinks in 0.5 s, then hides.
    void ShootRandomWord(std::function<void()> onStartAction = {},
                         std::function<void()> onCompleteAction = {});

    void Start() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<SuccessWordsElement> type);

private:
    Engine::Text* _successWord = nullptr;
    Engine::Tween _successWordTween;
};

}  // namespace Game::Scripts::Views::Elements
