#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/math/Color.h"

namespace Engine {
class Button;
class Graphic;
}  // namespace Engine

namespace Game::Scripts::Views {

// The button on a panel that opens the shop. With `_whileAiming` it takes presses only while
// the player could aim (a level running, the character at a waypoint with bullets left, no
// bullet flying); it also takes none once any of `_until` (the end panel's claim and retry)
// has been pressed, since the shop's purchase is stored at once and the run's reward is not
// yet. A button that takes no press shows its `_face` grey.
class ShopButton : public Engine::Component {
public:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    // True while a press opens the shop.
    bool Available() const;

    static void RegisterSettings(Engine::ComponentTypeBuilder<ShopButton> type);

private:
    void Pressed();

    Engine::Button* _button = nullptr;
    Engine::Graphic* _face = nullptr;
    Engine::Color _faceColor;
    bool _whileAiming = false;
    std::vector<Engine::Button*> _until;
    bool _spent = false;
    Engine::ScopedConnection _clicked;
    std::vector<Engine::ScopedConnection> _untilClicked;
};

}  // namespace Game::Scripts::Views
