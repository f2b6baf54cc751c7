/*
 * Poses a chain of bones towards a target by rotation alone. Solve puts back the rest rotations,
 * collects the bones, records their local rotations, runs the chosen solver at full strength and
 * then blends back by the weight. SetBones records the rest rotations, so it must see the bones
 * unsolved. The Aim and TwoBone solvers read positions again after a turn, since turning a bone
 * moves those below it.
 */
#include "engine/camera/IkChain.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/ComponentTypes.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

// The shortest rotation that turns direction `from` into direction `to`.
Quaternion FromTo(Vector3 from, Vector3 to) {
    from = from.normalized();
    to = to.normalized();
    // Rounding can push the dot product slightly past 1, where acos returns NaN.
    float d = Mathf::Clamp(Vector3::Dot(from, to), -1.0f, 1.0f);
    if (d > 1 - 1e-6f) return Quaternion::identity();
    Vector3 axis = Vector3::Cross(from, to);
    if (axis.sqrMagnitude() < 1e-12f) {  // opposite: any axis across `from` will do
        axis = Vector3::Cross(from, Vector3::up());
        // Here `from` is itself vertical, so its cross product with up vanishes as well.
        if (axis.sqrMagnitude() < 1e-12f) axis = Vector3::Cross(from, Vector3::right());
    }
    return Quaternion::AngleAxis(std::acos(d) * Mathf::Rad2Deg, axis.normalized());
}

void TurnWorld(Transform& t, Quaternion turn) {
    // Multiplying on the left applies the turn in world axes, on top of the bone's present
    // rotation.
    t.SetRotation(turn * t.rotation());
}

}  // namespace

Transform* IkChain::target() const {
    GameObject* o = _target.get();
    return o ? &o->transform() : nullptr;
}

void IkChain::SetTarget(Transform* target) {
    _target = target ? &target->gameObject() : nullptr;
}

Transform* IkChain::pole() const {
    GameObject* o = _pole.get();
    return o ? &o->transform() : nullptr;
}

void IkChain::SetPole(Transform* pole) {
    _pole = pole ? &pole->gameObject() : nullptr;
}

void IkChain::SetWeight(float value) {
    _weight = Mathf::Clamp01(value);
}

std::vector<Transform*> IkChain::bones() const {
    std::vector<Transform*> out;
    CollectBones(out);
    return out;
}

void IkChain::CollectBones(std::vector<Transform*>& out) const {
    out.clear();
    if (_bones.empty()) {
        out.push_back(&transform());
        return;
    }
    for (const Bone& b : _bones) {
        // Null references are left out, so the chain can be shorter than the list.
        if (GameObject* o = b.object.get()) out.push_back(&o->transform());
    }
}

void IkChain::SetBones(const std::vector<Transform*>& bones) {
    // Must come before the recording below: a bone in both the old and the new list would
    // otherwise store its solved rotation as its rest.
    RestorePose();
    _bones.clear();
    for (Transform* t : bones) {
        if (t) _bones.push_back({&t->gameObject(), t->localRotation()});
    }
    // A new chain of the wrong length may be reported once more.
    _reportedChainLength = false;
}

void IkChain::RestorePose() {
    for (const Bone& b : _bones) {
        if (GameObject* o = b.object.get()) o->transform().SetLocalRotation(b.restLocalRotation);
    }
}

void IkChain::OnDisable() {
    RestorePose();
}

void IkChain::Solve() {
    if (_bones.empty()) SetBones({&transform()});
    // Runs before the early return, so a chain with no target or zero weight shows its rest pose.
    RestorePose();
    Transform* goal = target();
    // The chain and its pose go into kept buffers: a frame's solve does not allocate.
    std::vector<Transform*>& chain = _chain;
    CollectBones(chain);
    if (!goal || chain.empty() || _weight <= 0) return;
    std::vector<Quaternion>& pose = _pose;
    pose.clear();
    for (Transform* t : chain)
        pose.push_back(t->localRotation());
    switch (_solver) {
        case Solver::Rotation:
            chain.back()->SetRotation(goal->rotation());
            break;
        case Solver::Aim:
            SolveAim(chain, *goal);
            break;
        case Solver::TwoBone:
            // A false result comes before any bone is turned, so the rest pose stands and needs no
            // blending.
            if (!SolveTwoBone(chain, *goal)) return;
            break;
    }
    if (_weight >= 1) return;
    for (size_t i = 0; i < chain.size(); ++i) {
        // At weight 0.5 each joint ends halfway between its recorded local rotation and its solved
        // one.
        chain[i]->SetLocalRotation(Quaternion::Slerp(pose[i], chain[i]->localRotation(), _weight));
    }
}

void IkChain::SolveAim(const std::vector<Transform*>& chain, const Transform& goal) {
    Transform& end = *chain.back();
    // Each bone takes an equal share of what is left to turn; the end bone turns the rest,
    // so its forward axis ends up exactly on the target.
    for (size_t i = 0; i < chain.size(); ++i) {
        Vector3 toTarget = goal.position() - end.position();
        // With the target at the end bone's own position there is no direction to aim along.
        if (toTarget.sqrMagnitude() < 1e-12f) return;
        Quaternion turn = FromTo(end.forward(), toTarget);
        // With three bones the shares are 1/3, 1/2 and 1: of a 90 degree turn, and if the end bone
        // did not move, each would take 30 degrees.
        float share = 1.0f / static_cast<float>(chain.size() - i);
        TurnWorld(*chain[i], Quaternion::Slerp(Quaternion::identity(), turn, share));
    }
}

bool IkChain::SolveTwoBone(const std::vector<Transform*>& chain, const Transform& goal) {
    if (chain.size() != 3) {
        if (!_reportedChainLength) {
            Log::Error("IkChain on '" + gameObject().name() +
                       "': the two-bone solver needs 3 bones (upper, lower, end), got " +
                       std::to_string(chain.size()));
            _reportedChainLength = true;
        }
        return false;
    }
    Transform &upper = *chain[0], &lower = *chain[1], &end = *chain[2];
    Vector3 a = upper.position(), b = lower.position(), c = end.position();
    Vector3 t = goal.position();
    float upperLength = Vector3::Distance(a, b), lowerLength = Vector3::Distance(b, c);
    // The cosine below divides by both lengths.
    if (upperLength < 1e-5f || lowerLength < 1e-5f) return false;

    // Bend the lower joint to the angle at which the chain spans the distance to the target.
    constexpr float kSlack = 1e-4f;
    // Lengths 3 and 2 can span 1 to 5, so the reach is held to 1.0001..4.9999. The slack keeps the
    // solved joint from being quite straight or folded, where it would have no bend plane.
    float reach =
        Mathf::Clamp(Vector3::Distance(a, t), std::fabs(upperLength - lowerLength) + kSlack,
                     upperLength + lowerLength - kSlack);
    // Law of cosines for the angle at the lower joint: lengths 3 and 4 with reach 5 give (9 + 16 -
    // 25) / 24 = 0, a right angle.
    float cosWanted = (upperLength * upperLength + lowerLength * lowerLength - reach * reach) /
                      (2 * upperLength * lowerLength);
    float wanted = std::acos(Mathf::Clamp(cosWanted, -1.0f, 1.0f));
    Vector3 toEnd = c - b, toUpper = a - b;
    float current = Vector3::Angle(toEnd, toUpper) * Mathf::Deg2Rad;
    Vector3 bendAxis = Vector3::Cross(toEnd, toUpper);
    if (bendAxis.sqrMagnitude() < 1e-12f) {  // straight: bend towards the pole, or anywhere
        Vector3 side = pole() ? pole()->position() - b : Vector3::up();
        bendAxis = Vector3::Cross(toEnd, side);
        if (bendAxis.sqrMagnitude() < 1e-12f) bendAxis = Vector3::Cross(toEnd, Vector3::right());
    }
    // Turning the lower bone about this axis by a positive angle closes the joint.
    TurnWorld(lower,
              Quaternion::AngleAxis((current - wanted) * Mathf::Rad2Deg, bendAxis.normalized()));

    // Swing the whole chain so that the end points at the target.
    TurnWorld(upper, FromTo(end.position() - a, t - a));

    // Turn it about the line to the target so that the bend faces the pole.
    if (Transform* p = pole()) {
        Vector3 axis = (end.position() - a).normalized();
        // Removes the part of v along the axis, leaving only the side it points to.
        auto across = [&](Vector3 v) { return v - axis * Vector3::Dot(v, axis); };
        Vector3 joint = across(lower.position() - a), wantedSide = across(p->position() - a);
        // A joint or pole lying on the line to the target has no side, so there is nothing to
        // align.
        if (joint.sqrMagnitude() > 1e-10f && wantedSide.sqrMagnitude() > 1e-10f) {
            TurnWorld(upper, FromTo(joint, wantedSide));
        }
    }
    return true;
}

namespace {

// The order must match the Solver enum, because ReadSolver casts the index found here.
constexpr std::array<std::string_view, 3> kSolvers = {"Rotation", "Aim", "TwoBone"};

// Returns nullopt once the solver is set; on a non-string or an unknown name it returns the error
// text and leaves the solver as it was.
SettingError ReadSolver(IkChain& chain, const Value& v, const BuildContext&) {
    if (v.IsString()) {
        for (size_t i = 0; i < kSolvers.size(); ++i) {
            if (kSolvers[i] == v.AsString()) {
                chain.SetSolver(static_cast<IkChain::Solver>(i));
                return std::nullopt;
            }
        }
    }
    return std::string("expected \"Rotation\", \"Aim\" or \"TwoBone\", got ") +
           (v.IsString() ? "\"" + v.AsString() + "\"" : v.KindName());
}

}  // namespace

void IkChain::RegisterSettings(ComponentTypeBuilder<IkChain> type) {
    type.Setter("target", &IkChain::SetTarget)
        .Setter("weight", &IkChain::SetWeight)
        .Custom("solver", ReadSolver)
        .Setter("bones", &IkChain::SetBones)
        .Setter("pole", &IkChain::SetPole);
}

}  // namespace Engine
