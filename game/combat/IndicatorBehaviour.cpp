#include "game/combat/IndicatorBehaviour.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/effects/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "generated/TagsAndLayers.h"

namespace Game::Scripts::Behaviours {

namespace {

constexpr Engine::Color kEnemyColor{0, 1, 0, 1};
constexpr Engine::Color kObstacleColor{1, 0, 0, 1};

Engine::Vector3 Flat(Engine::Vector3 v) {
    return {v.x, 0, v.z};
}

std::optional<Engine::RaycastHit> Cast(const Engine::Ray& ray, Engine::LayerMask ignored) {
    return Engine::Physics::Raycast(ray, Engine::Physics::Infinity, ~ignored.value);
}

// The dashes' positions in the space of their line.
std::vector<Engine::Vector3> LineOffsets(const Engine::GameObject* line,
                                         const std::vector<IndicatorPartBehaviour*>& dashes) {
    std::vector<Engine::Vector3> offsets;
    offsets.reserve(dashes.size());
    for (IndicatorPartBehaviour* dash : dashes) {
        offsets.push_back(line->transform().InverseTransformPoint(dash->transform().position()));
    }
    return offsets;
}

}  // namespace

void IndicatorPartBehaviour::Awake() {
    _renderer = gameObject().GetComponent<Engine::Renderer>();
}

Engine::Color IndicatorPartBehaviour::Color() const {
    if (!_renderer || !_renderer->material()) return Engine::Color::white();
    return _renderer->material()->color();
}

void IndicatorPartBehaviour::ChangeColor(Engine::Color color) {
    if (!_renderer || !_renderer->material()) return;
    if (_colorTween.IsActive() && _colorTarget == color) return;
    _colorTween.Kill();
    _colorTarget = color;
    Engine::Renderer* renderer = _renderer;
    _colorTween = Engine::Tweens::To<Engine::Color>(
                      [renderer] { return renderer->material()->color(); },
                      [renderer](Engine::Color c) { renderer->material()->SetColor(c); }, color,
                      _colorTransitionDelay)
                      .SetTarget(&gameObject());
}

void IndicatorBehaviour::Awake() {
    _transform = &transform();
    if (_reflectLine) _reflectLineTransform = &_reflectLine->transform();
}

void IndicatorBehaviour::Start() {
    _basePosY = _transform->position().y;
    if (_firstLine)
        _firstLineArr = _firstLine->GetComponentsInChildren<IndicatorPartBehaviour>(true);
    if (_reflectLine) {
        _reflectLineArr = _reflectLine->GetComponentsInChildren<IndicatorPartBehaviour>(true);
    }
    InitializePartPositions(_firstLineArr);
    InitializePartPositions(_reflectLineArr);
    if (_firstLine) _firstLineOffsets = LineOffsets(_firstLine, _firstLineArr);
    if (_reflectLine) _reflectLineOffsets = LineOffsets(_reflectLine, _reflectLineArr);
}

void IndicatorBehaviour::InitializePartPositions(const Dashes& dashes) {
    Engine::Vector3 p = _transform->position();
    Engine::Vector3 f = _transform->forward();
    for (size_t i = 0; i < dashes.size(); ++i) {
        dashes[i]->transform().SetPosition(p + f * (1 + static_cast<float>(i) * _indicatorGap));
    }
}

void IndicatorBehaviour::Update() {
    StabilizeIndicator();
    Engine::Vector3 forward = _transform->forward();
    CastRay(_transform->position(), Flat(forward));
}

void IndicatorBehaviour::StabilizeIndicator() {
    Engine::Vector3 p = _transform->position();
    _transform->SetPosition({p.x, _basePosY, p.z});
    Engine::Quaternion q = _transform->rotation();
    _transform->SetRotation(Engine::Quaternion(0, q.y, q.z, q.w).normalized());
}

void IndicatorBehaviour::CastRay(Engine::Vector3 origin, Engine::Vector3 direction) {
    _ray = Engine::Ray(origin, direction);
    if (auto hit = Cast(_ray, _ignoreLayer)) {
        const Engine::Collider& target = *hit->collider;
        if (target.CompareTag(Tags::Bumper)) {
            HideFirstLineParts(*hit);
            ToggleReflectRay(true);
            ReflectRay(*hit);
        } else if (target.CompareTag(Tags::Enemy) || target.CompareTag(Tags::Wall)) {
            ToggleReflectRay(false);
        } else {
            ToggleReflectRay(false);
            HideFirstLineParts(*hit);
        }
    }
    if (auto hit = Cast(_ray, _ignoreLayerForColor)) ChangeColor(*hit, _firstLineArr);
}

void IndicatorBehaviour::ToggleReflectRay(bool active) {
    if (_reflectLine && _reflectLine->activeSelf() != active) _reflectLine->SetActive(active);
}

void IndicatorBehaviour::HideFirstLineParts(const Engine::RaycastHit& hit) {
    if (_firstLine)
        HideIndicatorParts(hit, _firstLineArr, _firstLineOffsets, _firstLine->transform());
}

void IndicatorBehaviour::HideIndicatorParts(const Engine::RaycastHit& hit, const Dashes& dashes,
                                            const Offsets& offsets, const Engine::Transform& line) {
    Engine::Vector3 origin = _transform->position();
    float reach = Engine::Vector3::Distance(origin, hit.point);
    // The line's pose once, rather than every dash's pose up the whole hierarchy.
    Engine::Vector3 linePosition = line.position();
    Engine::Quaternion lineRotation = line.rotation();
    Engine::Vector3 lineScale = line.lossyScale();
    for (size_t i = 0; i < dashes.size(); ++i) {
        Engine::GameObject& object = dashes[i]->gameObject();
        Engine::Vector3 at =
            linePosition + lineRotation * Engine::Vector3::Scale(lineScale, offsets[i]);
        float d = Engine::Vector3::Distance(origin, at);
        if (d > reach && object.activeSelf()) {
            object.SetActive(false);
        } else if (d < reach && !object.activeSelf()) {
            object.SetActive(true);
        }
    }
}

void IndicatorBehaviour::ReflectRay(const Engine::RaycastHit& hit) {
    Engine::Vector3 p = hit.point;
    Engine::Vector3 i = Flat(_transform->forward());
    Engine::Vector3 n = Flat(hit.collider->transform().forward());
    _reflectRay = Engine::Ray(p, Engine::Vector3::Reflect(i, n));
    if (!_reflectLineTransform) return;
    _reflectLineTransform->SetPosition(p);
    if (auto bounce = Cast(_reflectRay, _ignoreLayer)) {
        _reflectLineTransform->LookAt(bounce->point);
        HideIndicatorParts(*bounce, _reflectLineArr, _reflectLineOffsets, *_reflectLineTransform);
    }
    if (auto bounce = Cast(_reflectRay, _ignoreLayerForColor)) {
        ChangeColor(*bounce, _reflectLineArr);
    }
}

void IndicatorBehaviour::ChangeColor(const Engine::RaycastHit& hit, const Dashes& dashes) {
    const Engine::Collider& target = *hit.collider;
    bool enemy = target.CompareTag(Tags::Enemy);
    bool obstacle = target.CompareTag(Tags::Obstacle);
    for (IndicatorPartBehaviour* dash : dashes) {
        if (!dash->gameObject().activeSelf()) break;
        Engine::Color current = dash->Color();
        if (enemy) {
            if (!(current == kEnemyColor)) dash->ChangeColor(kEnemyColor);
        } else if (obstacle) {
            if (!(current == kObstacleColor)) dash->ChangeColor(kObstacleColor);
        } else if (!(current == _defaultColor)) {
            dash->ChangeColor(_defaultColor);
        }
    }
}

void IndicatorBehaviour::RegisterSettings(Engine::ComponentTypeBuilder<IndicatorBehaviour> type) {
    type.Field("_ignoreLayer", &IndicatorBehaviour::_ignoreLayer)
        .Field("_ignoreLayerForColor", &IndicatorBehaviour::_ignoreLayerForColor)
        .Field("_firstLine", &IndicatorBehaviour::_firstLine)
        .Field("_reflectLine", &IndicatorBehaviour::_reflectLine)
        .Field("_defaultColor", &IndicatorBehaviour::_defaultColor)
        .Field("_indicatorGap", &IndicatorBehaviour::_indicatorGap);
}

void IndicatorPartBehaviour::RegisterSettings(
    Engine::ComponentTypeBuilder<IndicatorPartBehaviour> type) {
    type.Field("_colorTransitionDelay", &IndicatorPartBehaviour::_colorTransitionDelay);
}

}  // namespace Game::Scripts::Behaviours
