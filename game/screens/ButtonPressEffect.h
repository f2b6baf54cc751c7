#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentTypes.h"

namespace Engine {
class Button;
class Image;
class Transform;
}  // namespace Engine

namespace Game::Scripts::Views::Elements {

// The look of a press on the button of its object: its face (the child named "Face") sinks
// to a smaller scale while pressed and springs back past its size when let go. The face is a
// child, so the button's own rectangle, where presses land, keeps its size. A button that
// takes no press shows its face's "Dim" child (clear otherwise) over it. Runs on real time, so
// buttons answer while the game's time stands still.
class ButtonPressEffect : public Engine::Component {
public:
    static constexpr float kPressSeconds = 0.06f;
    static constexpr float kReleaseSeconds = 0.25f;

    void Awake() override;
    void OnDisable() override;
    void Update() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<ButtonPressEffect> type);

private:
    void SetFaceScale(float scale);

    float _pressedScale = 0.9f;
    float _dimAlpha = 0.4f;

    Engine::Button* _button = nullptr;
    Engine::Transform* _face = nullptr;
    Engine::Image* _dim = nullptr;
    float _scale = 1;
    float _releasedFrom = 1;     // the scale the face springs back from
    float _sinceRelease = 1e9f;  // real seconds since the last press ended
};

}  // namespace Game::Scripts::Views::Elements
