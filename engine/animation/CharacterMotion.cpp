/*
 * Turns the name of the playing clip into a computed pose for six separate parts. Settings fill
 * the part slots and the list of clip styles, Start records how each part rests, and LateUpdate
 * then picks the style, works out its offsets and angles and hands them to Pose. Parts have to be
 * assigned before Start runs, since Pose leaves a part with no captured rest alone.
 */
#include "engine/animation/CharacterMotion.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Engine {

namespace {

constexpr float kTau = 6.2831853f;
// In the order of MotionStyle, because ReadStyles casts the index found here to the enum: "Run" is
// at 2, which is MotionStyle::Run.
constexpr const char* kStyles[] = {"Still", "Idle", "Run", "Aim", "Shoot", "Hit"};

// Stops at the first bad entry, with an error that names its clip; entries read before it stay
// set.
SettingError ReadStyles(CharacterMotion& motion, const Value& v, const BuildContext& ctx) {
    if (!v.IsMap()) return ExpectedKind("a map of clip names to styles", v);
    for (const auto& [clip, value] : v.AsMap()) {
        std::string name;
        if (auto e = SettingReader<std::string>::Read(value, ctx, name))
            return "'" + clip + "': " + *e;
        bool known = false;
        for (size_t i = 0; i < std::size(kStyles) && !known; ++i) {
            if (name == kStyles[i]) {
                motion.SetStyle(clip, static_cast<MotionStyle>(i));
                known = true;
            }
        }
        if (!known) {
            return "'" + clip + "': unknown style \"" + name +
                   "\" (Still, Idle, Run, Aim, Shoot or Hit)";
        }
    }
    return std::nullopt;
}

// The slot is a template argument because a settings reader is passed nothing that says which part
// it fills. On an error the slot keeps what it had.
template <CharacterMotion::Part P>
SettingError ReadPart(CharacterMotion& motion, const Value& v, const BuildContext& ctx) {
    GameObject* o = nullptr;
    if (auto e = SettingReader<GameObject*>::Read(v, ctx, o)) return e;
    motion.SetPart(P, o);
    return std::nullopt;
}

}  // namespace

void CharacterMotion::RegisterSettings(ComponentTypeBuilder<CharacterMotion> type) {
    using M = CharacterMotion;
    type.Custom("styles", ReadStyles)
        .Custom("body", ReadPart<M::Body>)
        .Custom("head", ReadPart<M::Head>)
        .Custom("leftArm", ReadPart<M::LeftArm>)
        .Custom("rightArm", ReadPart<M::RightArm>)
        .Custom("leftLeg", ReadPart<M::LeftLeg>)
        .Custom("rightLeg", ReadPart<M::RightLeg>)
        .Setter("aim", &CharacterMotion::SetAim);
}

void CharacterMotion::SetPart(Part part, GameObject* object) {
    _parts[part].object = object;
}

void CharacterMotion::SetAim(GameObject* object) {
    _aim = object;
}

// Overwrites the entry of a clip already listed, so LateUpdate's search finds at most one match.
void CharacterMotion::SetStyle(std::string clip, MotionStyle style) {
    for (auto& [name, s] : _styles) {
        if (name == clip) {
            s = style;
            return;
        }
    }
    _styles.emplace_back(std::move(clip), style);
}

void CharacterMotion::Start() {
    // Looked up only here; without an Animator, LateUpdate does nothing.
    _animator = gameObject().GetComponent<Animator>();
    for (Rest& r : _parts) {
        if (GameObject* o = r.object.get()) {
            r.position = o->transform().localPosition();
            r.rotation = o->transform().localRotation();
            r.captured = true;
        }
    }
}

// Works from the captured rest, not from the part's present transform, so offsets do not add up
// from frame to frame.
void CharacterMotion::Pose(Part part, Vector3 offset, Vector3 euler) {
    Rest& r = _parts[part];
    GameObject* o = r.object.get();
    if (!o || !r.captured) return;
    o->transform().SetLocalPosition(r.position + offset);
    o->transform().SetLocalRotation(r.rotation * Quaternion::Euler(euler));
}

void CharacterMotion::LateUpdate() {
    // Returning before anything is written keeps both the last pose and _clipTime.
    if (!_animator || !_animator->isActiveAndEnabled()) return;
    const std::string& clip = _animator->CurrentStateName();
    float dt = gameObject().scene().world().time().deltaTime;
    MotionStyle style = MotionStyle::Still;
    for (const auto& [name, s] : _styles) {
        if (name == clip) style = s;
    }
    // Compared by style, not by clip, so two clips of one style in a row continue the same cycle.
    if (style != _style) _clipTime = 0;
    _style = style;
    _clipTime += dt;
    float t = _clipTime;
    // A looping clip's count passes 1 (2.5 in its third pass), so it is held at 1, where the
    // one-shot curves below are back at about 0.
    float n = std::clamp(_animator->NormalizedTime(), 0.0f, 1.0f);

    Vector3 body, bodyTurn, head, leftArm, rightArm, leftLeg, rightLeg;
    switch (style) {
        case MotionStyle::Still:
            break;
        case MotionStyle::Idle: {
            // 0.6 breaths a second. At the peak, about 0.42 s in, the body is 0.025 up and the
            // arms are at 7 and -7 degrees.
            float breathe = std::sin(t * kTau * 0.6f);
            body = {0, 0.025f * breathe, 0};
            head = {2 * breathe, 0, 0};
            leftArm = {0, 0, 4 + 3 * breathe};
            rightArm = {0, 0, -4 - 3 * breathe};
            break;
        }
        case MotionStyle::Run: {
            float swing = std::sin(t * kTau * 2.2f);
            // The absolute value gives two bounces per stride, highest as the legs pass each other
            // (swing 0) and lowest at full stretch (swing 1 or -1). Each arm swings against the
            // leg on its side.
            body = {0, 0.07f * std::abs(std::cos(t * kTau * 2.2f)), 0};
            bodyTurn = {10, 0, 0};
            leftLeg = {-40 * swing, 0, 0};
            rightLeg = {40 * swing, 0, 0};
            leftArm = {35 * swing, 0, 6};
            rightArm = {-35 * swing, 0, -6};
            break;
        }
        case MotionStyle::Aim:
        case MotionStyle::Shoot: {
            float breathe = std::sin(t * kTau * 0.6f);
            // The recoil fills the first half of the clip: at n = 0.25 kick is 1 and the right arm
            // reaches -110 degrees, and from n = 0.5 on it is about 0, which leaves the Aim pose.
            float kick =
                style == MotionStyle::Shoot ? std::sin(std::min(n * 2, 1.0f) * 3.14159f) : 0;
            body = {0, 0.015f * breathe, -0.08f * kick};
            bodyTurn = {-6 * kick, 0, 0};
            rightArm = {-85 - 25 * kick, 0, 0};
            leftArm = {-70 - 15 * kick, 25, 0};
            break;
        }
        case MotionStyle::Hit: {
            // Rises from 0 to 1 at the middle of the clip and falls back, so the flinch starts and
            // ends at rest.
            float flinch = std::sin(n * 3.14159f);
            body = {0, -0.05f * flinch, -0.12f * flinch};
            bodyTurn = {-22 * flinch, 0, 0};
            head = {-15 * flinch, 0, 0};
            leftArm = {-40 * flinch, 0, 35 * flinch};
            rightArm = {-40 * flinch, 0, -35 * flinch};
            break;
        }
    }
    // Added after the switch so that it applies in every style. Only the y angle is used, so an
    // aim pitched up or down does not tilt the body.
    if (GameObject* aim = _aim.get()) {
        Quaternion relative =
            Quaternion::Inverse(transform().rotation()) * aim->transform().rotation();
        bodyTurn.y += relative.eulerAngles().y;
    }
    Pose(Body, body, bodyTurn);
    Pose(Head, Vector3::zero(), head);
    Pose(LeftArm, Vector3::zero(), leftArm);
    Pose(RightArm, Vector3::zero(), rightArm);
    Pose(LeftLeg, Vector3::zero(), leftLeg);
    Pose(RightLeg, Vector3::zero(), rightLeg);
}

}  // namespace Engine
