#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/physics/LayerMask.h"
#include "engine/tween/Tween.h"

namespace Engine {
struct RaycastHit;
class Renderer;
}  // namespace Engine

namespace Game::Scripts::Behaviours {

// One dash of the aim line; its colour is its own material's.
class IndicatorPartBehaviour : public Engine::Component {
public:
    Engine::Color Color() const;
    // Tweens the material colour to `color` over the transition delay.
    void ChangeColor(Engine::Color color);

    void Awake() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<IndicatorPartBehaviour> type);

private:
    float _colorTransitionDelay = 0.1f;

    Engine::Renderer* _renderer = nullptr;
    // The colour change under way: asking again for the same colour lets it run on.
    Engine::Tween _colorTween;
    Engine::Color _colorTarget;
};

// The dashed aim line in the horizontal plane along the indicator's heading: cut at the
// first thing it meets, continued once along the bounce when that is a bumper, and
// coloured by what each line points at.
class IndicatorBehaviour : public Engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;

    static void RegisterSettings(Engine::ComponentTypeBuilder<IndicatorBehaviour> type);

private:
    using Dashes = std::vector<IndicatorPartBehaviour*>;
    // Where each dash sits in its line's space; fixed once the dashes are placed.
    using Offsets = std::vector<Engine::Vector3>;

    void InitializePartPositions(const Dashes& dashes);
    void StabilizeIndicator();
    void CastRay(Engine::Vector3 origin, Engine::Vector3 direction);
    void ToggleReflectRay(bool active);
    void HideFirstLineParts(const Engine::RaycastHit& hit);
    void HideIndicatorParts(const Engine::RaycastHit& hit, const Dashes& dashes,
                            const Offsets& offsets, const Engine::Transform& line);
    void ReflectRay(const Engine::RaycastHit& hit);
    void ChangeColor(const Engine::RaycastHit& hit, const Dashes& dashes);

    Engine::LayerMask _ignoreLayer;
    Engine::LayerMask _ignoreLayerForColor;
    Engine::GameObject* _firstLine = nullptr;
    Engine::GameObject* _reflectLine = nullptr;
    Engine::Color _defaultColor = Engine::Color::yellow();
    float _indicatorGap = 1.5f;

    Engine::Ray _ray{Engine::Vector3::zero(), Engine::Vector3::forward()};
    Engine::Ray _reflectRay{Engine::Vector3::zero(), Engine::Vector3::forward()};
    Engine::Transform* _transform = nullptr;
    Engine::Transform* _reflectLineTransform = nullptr;
    Dashes _firstLineArr;
    Dashes _reflectLineArr;
    Offsets _firstLineOffsets;
    Offsets _reflectLineOffsets;
    float _basePosY = 0;
};

}  // namespace Game::Scripts::Behaviours
