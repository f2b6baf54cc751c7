#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"

namespace Game::Scripts::Views::Elements {

// Whenever its object shows, it grows from a smaller scale to its own, overshooting a little:
// a panel's card coming in. On real time, like the panels it belongs to.
class PopInEffect : public Engine::Component {
public:
    void OnEnable() override;
    void Update() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<PopInEffect> type);

private:
    void SetScale(float scale);

    float _fromScale = 0.6f;
    float _duration = 0.35f;
    float _delay = 0;

    float _elapsed = 0;
};

}  // namespace Game::Scripts::Views::Elements
