#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Connection.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {
class RectTransform;
class Text;
}  // namespace Engine

namespace Game::Scripts::Utility::Tutorials {

enum class TutorialType : int32_t { Tap = 0, Drag = 1 };

// A hint overlay (an animated hand and a caption) that closes on the frame after the player
// has done what it asks.
class TutorialBase : public Engine::Component {
public:
    Engine::RectTransform* HandImage = nullptr;
    Engine::Text* Text = nullptr;
    float SpeedMultiplier = 1;
    bool IsClicked = false;

    // Shows the hint; onComplete runs when it has closed. An empty text keeps the caption.
    virtual void Animate(std::function<void()> onComplete, const std::string& text,
                         float speedMultiplier);
    virtual void OnFinish() { IsClicked = true; }

protected:
    Engine::Transform* Hand() const;
    // HandImage and Text, for each kind of hint.
    static void RegisterSettings(Engine::ComponentTypeBuilder<TutorialBase> type);
};

// The hand swings left and right until the player's drag passes the start threshold.
class DragTutorial : public TutorialBase {
public:
    void Animate(std::function<void()> onComplete, const std::string& text,
                 float speedMultiplier) override;
    void OnDisable() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<DragTutorial> type);

private:
    void Swing(float speedMultiplier);
    void OnDrag(Engine::Vector3 direction);

    float _swingX = 120;
    Engine::ScopedConnection _drag;
};

// The hand pulses until the player touches the screen.
class TapTutorial : public TutorialBase {
public:
    void Animate(std::function<void()> onComplete, const std::string& text,
                 float speedMultiplier) override;
    void OnDisable() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<TapTutorial> type);

private:
    void PointerDown(Engine::Vector2 position);

    Engine::Vector3 _initialScale = Engine::Vector3::one();
    Engine::ScopedConnection _pointerDown;
};

}  // namespace Game::Scripts::Utility::Tutorials
