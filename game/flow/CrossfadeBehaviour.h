#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace Engine {
class Image;
}

namespace Game::Scripts::Behaviours {

// The full-screen cover of a level change: it fades in before the old level goes and fades
// out once the new one is ready, on unscaled time. It takes touches only while it fades in
// and stays shown.
class CrossfadeBehaviour : public Engine::Component {
public:
    static CrossfadeBehaviour* Instance() { return _instance.get(); }

    // Seconds of the fade-in, and of a fade-out from a fully shown cover.
    float CrossfadeIn = 0.3f;
    float CrossfadeOut = 0.3f;

    // Fades the cover in; the callback runs when it is fully shown.
    void BeginTransition(std::function<void()> transitionActiveCallback = {});
    // Fades the cover out; when it is gone the object hides and the callback runs.
    void EndTransition(std::function<void()> transitionCompleteCallback = {});

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<CrossfadeBehaviour> type);

private:
    Engine::Image* GetImage();
    void FinishRunningTween();

    static inline Engine::Ref<CrossfadeBehaviour> _instance;
    Engine::Image* _image = nullptr;
    Engine::Color _openColor;
    Engine::Color _closeColor;
    bool _triggered = false;
    Engine::Tween _tween;
};

}  // namespace Game::Scripts::Behaviours
