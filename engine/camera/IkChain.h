#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"

namespace Engine {

// An inverse-kinematics chain: a list of bones (transforms, from the root of the chain to
// its end; by default the component's own transform alone) posed towards a target
// transform after the frame's updates (in LateUpdate):
// - Rotation: the end bone takes the target's world rotation;
// - Aim: the end bone's forward axis points at the target, the turn shared out along the
//   chain;
// - TwoBone: three bones (upper, lower, end) bend so that the end reaches the target
//   (or as close as the bones' lengths allow), in the plane of the current bend or towards
//   the pole when one is set.
// The weight (0..1) blends from the bones' own pose to the solved one. The bones' own pose
// is the one they had when they were set (the own transform: at the first solve); it is put
// back before every solve and when the chain is disabled, so solves do not build on each
// other.
class IkChain : public Component {
public:
    enum class Solver { Rotation, Aim, TwoBone };

    Transform* target() const;
    void SetTarget(Transform* target);
    float weight() const { return _weight; }
    void SetWeight(float value);
    Solver solver() const { return _solver; }
    void SetSolver(Solver solver) { _solver = solver; }
    // The chain from its root to its end bone.
    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    Transform* pole() const;
    void SetPole(Transform* pole);

    // Poses the chain now: puts back the bones' own pose, then solves towards the target.
    void Solve();

    void LateUpdate() override { Solve(); }
    void OnDisable() override;

    static void RegisterSettings(ComponentTypeBuilder<IkChain> type);

private:
    struct Bone {
        Ref<GameObject> object;
        Quaternion restLocalRotation;
    };
    void RestorePose();
    void CollectBones(std::vector<Transform*>& out) const;
    void SolveAim(const std::vector<Transform*>& chain, const Transform& target);
    bool SolveTwoBone(const std::vector<Transform*>& chain, const Transform& target);

    Ref<GameObject> _target;
    Ref<GameObject> _pole;
    float _weight = 1;
    Solver _solver = Solver::Rotation;
    std::vector<Bone> _bones;
    std::vector<Transform*> _chain;  // the solve's scratch buffers, kept between frames
    std::vector<Quaternion> _pose;
    bool _reportedChainLength = false;
};

}  // namespace Engine
