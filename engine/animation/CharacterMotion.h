#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Animator;
class GameObject;

// The ways a character built from simple parts can move.
enum class MotionStyle { Still, Idle, Run, Aim, Shoot, Hit };

// Moves the parts of a character made of primitives (body, head, arms, legs) by the clip its
// object's Animator plays: each clip name maps to a style (breathing when idle, swinging
// legs and arms when running, the arms held forward when aiming, a recoil when shooting, a
// flinch when hit). Looping styles run on the time since the clip began; one-shot styles
// follow the clip's normalised time. When the animator stops (a dead enemy) the pose holds.
// Parts move from the rest pose they had when the character started.
class CharacterMotion : public Component {
public:
    enum Part { Body, Head, LeftArm, RightArm, LeftLeg, RightLeg, kParts };

    void SetPart(Part part, GameObject* object);
    // An object whose turn about the vertical (relative to the character) the body follows,
    // such as the aim; none by default.
    void SetAim(GameObject* object);
    // The style a clip shows; clips not named stand still.
    void SetStyle(std::string clip, MotionStyle style);
    MotionStyle CurrentStyle() const { return _style; }

    // styles ({"Idle": "Idle", "Gunplay": "Shoot"}: Still, Idle, Run, Aim, Shoot or Hit),
    // body, head, leftArm, rightArm, leftLeg, rightLeg and aim (paths of the parts).
    static void RegisterSettings(ComponentTypeBuilder<CharacterMotion> type);

    void Start() override;
    void LateUpdate() override;

private:
    struct Rest {
        Ref<GameObject> object;
        Vector3 position;
        Quaternion rotation;
        bool captured = false;
    };
    void Pose(Part part, Vector3 offset, Vector3 euler);

    Rest _parts[kParts];
    std::vector<std::pair<std::string, MotionStyle>> _styles;
    Ref<GameObject> _aim;
    Animator* _animator = nullptr;
    MotionStyle _style = MotionStyle::Still;
    float _clipTime = 0;
};

}  // namespace Engine
