/*
 * Draws the aiming line as two rows of dashes, one from the indicator to the first thing hit and
 * one from a bumper along the reflected course. Start lays out the dashes and stores their offsets
 * from their line; after that each Update levels the indicator, casts a ray forward and shows,
 * hides or recolours dashes by what it meets. Two layer masks are used, one for where a line ends
 * and one for its colour, so the two casts can hit different objects. Dash lists and offset lists
 * share their indices and must stay in step.
 */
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

using Engine::Collider;
using Engine::ComponentTypeBuilder;
using Engine::GameObject;
using Engine::LayerMask;
using Engine::Physics;
using Engine::Quaternion;
using Engine::Ray;
using Engine::RaycastHit;
using Engine::Renderer;
using Engine::Transform;
using Engine::Vector3;
namespace Tweens = Engine::Tweens;

namespace {

constexpr Engine::Color kEnemyColor{0, 1, 0, 1};
constexpr Engine::Color kObstacleColor{1, 0, 0, 1};

// Drops the height, so that aiming and reflection are worked out in the horizontal plane.
Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

std::optional<RaycastHit> Cast(const Ray& ray, LayerMask ignored) {
    // The mask names the layers to skip, while the raycast takes the layers to hit, hence the
    // inversion: a mask of 4 skips layer 2 alone.
    return Physics::Raycast(ray, Physics::Infinity, ~ignored.value);
}

// The dashes' positions in the space of their line.
std::vector<Vector3> LineOffsets(const GameObject* line,
                                 const std::vector<IndicatorPartBehaviour*>& dashes) {
    std::vector<Vector3> offsets;
    offsets.reserve(dashes.size());
    for (IndicatorPartBehaviour* dash : dashes) {
        // Taken relative to the line, so the offsets stay valid however the line later moves and
        // turns.
        offsets.push_back(line->transform().InverseTransformPoint(dash->transform().position()));
    }
    return offsets;
}

}  // namespace

void IndicatorPartBehaviour::Awake() {
    _renderer = gameObject().GetComponent<Renderer>();
}

Engine::Color IndicatorPartBehaviour::Color() const {
    if (!_renderer || !_renderer->material()) return Engine::Color::white();
    return _renderer->material()->color();
}

void IndicatorPartBehaviour::ChangeColor(Engine::Color color) {
    if (!_renderer || !_renderer->material()) return;
    // Callers ask again each frame while the colour is still changing; restarting the tween each
    // time would keep it from finishing.
    if (_colorTween.IsActive() && _colorTarget == color) return;
    _colorTween.Kill();
    _colorTarget = color;
    // The tween's functions capture the renderer itself, so they do not go through this component.
    Renderer* renderer = _renderer;
    _colorTween = Tweens::To<Engine::Color>(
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
    // The height at the start is the one that StabilizeIndicator holds from then on.
    _basePosY = _transform->position().y;
    // The argument true includes inactive dashes, which would otherwise be missing from the list
    // for good.
    if (_firstLine)
        _firstLineArr = _firstLine->GetComponentsInChildren<IndicatorPartBehaviour>(true);
    if (_reflectLine) {
        _reflectLineArr = _reflectLine->GetComponentsInChildren<IndicatorPartBehaviour>(true);
    }
    InitializePartPositions(_firstLineArr);
    InitializePartPositions(_reflectLineArr);
    // Must follow the layout above, or the offsets would describe the dashes' old places.
    if (_firstLine) _firstLineOffsets = LineOffsets(_firstLine, _firstLineArr);
    if (_reflectLine) _reflectLineOffsets = LineOffsets(_reflectLine, _reflectLineArr);
}

void IndicatorBehaviour::InitializePartPositions(const Dashes& dashes) {
    Vector3 p = _transform->position();
    Vector3 f = _transform->forward();
    for (size_t i = 0; i < dashes.size(); ++i) {
        // The first dash is 1 unit ahead; with a gap of 0.5 the next ones are at 1.5 and 2.
        dashes[i]->transform().SetPosition(p + f * (1 + static_cast<float>(i) * _indicatorGap));
    }
}

void IndicatorBehaviour::Update() {
    // Comes first because the ray below starts from the corrected position and rotation.
    StabilizeIndicator();
    Vector3 forward = _transform->forward();
    CastRay(_transform->position(), Flat(forward));
}

void IndicatorBehaviour::StabilizeIndicator() {
    Vector3 p = _transform->position();
    _transform->SetPosition({p.x, _basePosY, p.z});
    Quaternion q = _transform->rotation();
    // Zeroing x takes out the tilt about that axis; the remaining parts no longer have unit
    // length, so they are normalised to form a rotation again.
    _transform->SetRotation(Quaternion(0, q.y, q.z, q.w).normalized());
}

void IndicatorBehaviour::CastRay(Vector3 origin, Vector3 direction) {
    _ray = Ray(origin, direction);
    // When nothing is hit, both lines stay as the previous frame left them.
    if (auto hit = Cast(_ray, _ignoreLayer)) {
        const Collider& target = *hit->collider;
        if (target.CompareTag(Tags::Bumper)) {
            HideFirstLineParts(*hit);
            ToggleReflectRay(true);
            ReflectRay(*hit);
        } else if (target.CompareTag(Tags::Enemy) || target.CompareTag(Tags::Wall)) {
            // The first line's dashes are not recalculated here; they keep the visibility of the
            // last cast that set it.
            ToggleReflectRay(false);
        } else {
            ToggleReflectRay(false);
            HideFirstLineParts(*hit);
        }
    }
    // Runs after the dashes have been shown or hidden, since ChangeColor stops at the first hidden
    // one.
    if (auto hit = Cast(_ray, _ignoreLayerForColor)) ChangeColor(*hit, _firstLineArr);
}

void IndicatorBehaviour::ToggleReflectRay(bool active) {
    // SetActive is called only on a real change, as this runs every frame.
    if (_reflectLine && _reflectLine->activeSelf() != active) _reflectLine->SetActive(active);
}

void IndicatorBehaviour::HideFirstLineParts(const RaycastHit& hit) {
    if (_firstLine)
        HideIndicatorParts(hit, _firstLineArr, _firstLineOffsets, _firstLine->transform());
}

void IndicatorBehaviour::HideIndicatorParts(const RaycastHit& hit, const Dashes& dashes,
                                            const Offsets& offsets, const Transform& line) {
    Vector3 origin = _transform->position();
    float reach = Vector3::Distance(origin, hit.point);
    // The line's pose once, rather than every dash's pose up the whole hierarchy.
    Vector3 linePosition = line.position();
    Quaternion lineRotation = line.rotation();
    Vector3 lineScale = line.lossyScale();
    for (size_t i = 0; i < dashes.size(); ++i) {
        GameObject& object = dashes[i]->gameObject();
        // Rebuilds the world position from the stored offset: a line at (0, 0, 2) with no rotation
        // and scale 2 puts offset (0, 0, 1.5) at (0, 0, 5).
        Vector3 at = linePosition + lineRotation * Vector3::Scale(lineScale, offsets[i]);
        float d = Vector3::Distance(origin, at);
        // With a reach of 2.2, dashes at 1, 1.5 and 2 show and the one at 2.5 hides. At exactly
        // the reach a dash keeps its state, and SetActive is called only on a change.
        if (d > reach && object.activeSelf()) {
            object.SetActive(false);
        } else if (d < reach && !object.activeSelf()) {
            object.SetActive(true);
        }
    }
}

void IndicatorBehaviour::ReflectRay(const RaycastHit& hit) {
    Vector3 p = hit.point;
    Vector3 i = Flat(_transform->forward());
    Vector3 n = Flat(hit.collider->transform().forward());
    // The same mirror rule as the bullet's deflection, but with both vectors flattened: (0, 0, 1)
    // against a normal of (0, 0, -1) comes straight back as (0, 0, -1).
    _reflectRay = Ray(p, Vector3::Reflect(i, n));
    if (!_reflectLineTransform) return;
    // The line must be moved to the hit point before it is turned, since LookAt works from its
    // position, and before its pose is read to place the dashes.
    _reflectLineTransform->SetPosition(p);
    if (auto bounce = Cast(_reflectRay, _ignoreLayer)) {
        _reflectLineTransform->LookAt(bounce->point);
        HideIndicatorParts(*bounce, _reflectLineArr, _reflectLineOffsets, *_reflectLineTransform);
    }
    // The reflected line gets its colour from its own cast, so it can show an enemy while the
    // first line shows the default colour.
    if (auto bounce = Cast(_reflectRay, _ignoreLayerForColor)) {
        ChangeColor(*bounce, _reflectLineArr);
    }
}

void IndicatorBehaviour::ChangeColor(const RaycastHit& hit, const Dashes& dashes) {
    const Collider& target = *hit.collider;
    bool enemy = target.CompareTag(Tags::Enemy);
    bool obstacle = target.CompareTag(Tags::Obstacle);
    for (IndicatorPartBehaviour* dash : dashes) {
        // The dashes run from near to far, so those after the first hidden one are taken as hidden
        // too. They keep their old colour until they show again.
        if (!dash->gameObject().activeSelf()) break;
        Engine::Color current = dash->Color();
        if (enemy) {
            if (!(current == kEnemyColor)) dash->ChangeColor(kEnemyColor);
        } else if (obstacle) {
            if (!(current == kObstacleColor)) dash->ChangeColor(kObstacleColor);
        } else if (!(current == _defaultColor)) {
            // Anything that is neither enemy nor obstacle, a bumper or a wall for instance, brings
            // back the default colour.
            dash->ChangeColor(_defaultColor);
        }
    }
}

void IndicatorBehaviour::RegisterSettings(ComponentTypeBuilder<IndicatorBehaviour> type) {
    // The strings are the keys under which data files set these fields, so they must keep matching
    // the data.
    type.Field("_ignoreLayer", &IndicatorBehaviour::_ignoreLayer)
        .Field("_ignoreLayerForColor", &IndicatorBehaviour::_ignoreLayerForColor)
        .Field("_firstLine", &IndicatorBehaviour::_firstLine)
        .Field("_reflectLine", &IndicatorBehaviour::_reflectLine)
        .Field("_defaultColor", &IndicatorBehaviour::_defaultColor)
        .Field("_indicatorGap", &IndicatorBehaviour::_indicatorGap);
}

void IndicatorPartBehaviour::RegisterSettings(ComponentTypeBuilder<IndicatorPartBehaviour> type) {
    // This value is the duration passed to the colour tween.
    type.Field("_colorTransitionDelay", &IndicatorPartBehaviour::_colorTransitionDelay);
}

}  // namespace Game::Scripts::Behaviours
