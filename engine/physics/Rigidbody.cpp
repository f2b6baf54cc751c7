/*
 * Carries out the component side of a rigid body: the fields hold its settings, and a Bullet body
 * stands behind _entry while the component is in a physics world. Setters store the value first
 * and then, given an entry, ask WorldImpl to rebuild the body. Velocity and pose are read from the
 * Bullet body while there is an entry, otherwise from the stored fields or the transform. Moves
 * are left in the entry as targets, whereas forces go straight to the Bullet body once WorldImpl
 * has settled it.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <string>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/platform/Log.h"

namespace Engine {

using PhysicsDetail::FromBt;
using PhysicsDetail::ToBt;
using PhysicsDetail::WorldImpl;

namespace {

// A number written through a setter of the rigid body, refused when `valid` says no.
auto Checked(void (Rigidbody::*set)(float), bool (*valid)(float), const char* rule) {
    return
        [set, valid, rule](Rigidbody& rb, const Value& v, const BuildContext& ctx) -> SettingError {
            float value = 0;
            if (auto error = SettingReader<float>::Read(v, ctx, value)) return error;
            // Refusing before the setter runs leaves the old value in place and returns the rule
            // as the error. A drag of -1 in data is therefore an error, although SetDrag itself
            // would turn it into 0.
            if (!valid(value)) return std::string(rule);
            (rb.*set)(value);
            return std::nullopt;
        };
}

// NaN compares false, so it is refused along with zero and negative numbers.
bool Positive(float v) {
    return v > 0;
}

bool NotNegative(float v) {
    return v >= 0;
}

}  // namespace

void Rigidbody::RegisterSettings(ComponentTypeBuilder<Rigidbody> type) {
    type.Setter("isKinematic", &Rigidbody::SetIsKinematic)
        .Setter("useGravity", &Rigidbody::SetUseGravity)
        .Custom("mass", Checked(&Rigidbody::SetMass, Positive, "mass must be positive"))
        .Custom("drag", Checked(&Rigidbody::SetDrag, NotNegative, "drag must not be negative"))
        .Custom("angularDrag", Checked(&Rigidbody::SetAngularDrag, NotNegative,
                                       "angularDrag must not be negative"));
}

// Covers a body destroyed while it still has an entry; without one there is nothing to remove.
Rigidbody::~Rigidbody() {
    if (_entry) WorldImpl::Of(*this).Remove(*this);
}

void Rigidbody::OnEnable() {
    WorldImpl::Of(*this).Add(*this);
}

void Rigidbody::OnDisable() {
    if (_entry) WorldImpl::Of(*this).Remove(*this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    if (_isKinematic == kinematic) return;
    _isKinematic = kinematic;
    // The field has to be written before this call, which passes only the entry and not the new
    // value.
    if (_entry) WorldImpl::Of(*this).RebuildBody(*_entry);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused too; mass <= 0 would let it through.
    if (!(mass > 0)) {
        Log::Warning("Rigidbody on '" + gameObject().name() + "': mass must be positive, not " +
                     std::to_string(mass) + "; it stays " + std::to_string(_mass));
        return;
    }
    _mass = mass;
    if (_entry) WorldImpl::Of(*this).RebuildBody(*_entry);
}

void Rigidbody::SetUseGravity(bool use) {
    if (_useGravity == use) return;
    _useGravity = use;
    if (_entry) WorldImpl::Of(*this).RebuildBody(*_entry);
}

void Rigidbody::SetDrag(float drag) {
    // A negative drag is stored as 0 without a message, unlike a bad mass, which leaves the old
    // value.
    _drag = std::max(drag, 0.0f);
    if (_entry) WorldImpl::Of(*this).RebuildBody(*_entry);
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = std::max(drag, 0.0f);
    if (_entry) WorldImpl::Of(*this).RebuildBody(*_entry);
}

Vector3 Rigidbody::velocity() const {
    // While there is an entry, SetVelocity leaves _velocity untouched, so the field may be stale
    // and the Bullet body is asked instead.
    return _entry ? FromBt(_entry->body->getLinearVelocity()) : _velocity;
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (!_entry) {
        _velocity = velocity;
        return;
    }
    _entry->body->setLinearVelocity(ToBt(velocity));
    // Setting a velocity does not wake a sleeping Bullet body, which would otherwise stay where it
    // is.
    if (!_isKinematic) _entry->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return _entry ? FromBt(_entry->body->getAngularVelocity()) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (!_entry) {
        _angularVelocity = velocity;
        return;
    }
    _entry->body->setAngularVelocity(ToBt(velocity));
    if (!_isKinematic) _entry->body->activate(true);
}

Vector3 Rigidbody::position() const {
    return _entry ? FromBt(_entry->body->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
    return _entry ? FromBt(_entry->body->getWorldTransform().getRotation())
                  : transform().rotation();
}

bool Rigidbody::IsSleeping() const {
    if (!_entry || _isKinematic) return false;
    WorldImpl::Of(*this).Settle(*_entry);  // a rebuilt body is awake
    return !_entry->body->isActive();
}

void Rigidbody::MovePosition(Vector3 position) {
    if (_entry) {
        // Only records the target: position() still gives the old pose, and a second call before
        // the step replaces the first.
        _entry->movePosition = position;
    } else {
        transform().SetPosition(position);
    }
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (_entry) {
        _entry->moveRotation = rotation.normalized();
    } else {
        transform().SetRotation(rotation);
    }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (!_entry || _isKinematic) return;
    // Forces act through the mass and inertia of the colliders attached so far.
    WorldImpl::Of(*this).Settle(*_entry);
    btRigidBody& body = *_entry->body;
    // A sleeping body ignores forces until it is woken.
    body.activate(true);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by the mass, so multiplying by it first cancels out: for mass 4 and
            // acceleration 3 the force is 12, and 12 / 4 gives 3.
            body.applyCentralForce(ToBt(force * _mass));
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(force));
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!_entry || _isKinematic) return;
    // Forces act through the mass and inertia of the colliders attached so far.
    WorldImpl::Of(*this).Settle(*_entry);
    btRigidBody& body = *_entry->body;
    body.activate(true);
    // Bullet wants the offset from the centre of mass, not a world point: a position of (3, 0, 0)
    // with the centre at (1, 0, 0) gives (2, 0, 0). A zero offset causes no turning.
    btVector3 arm = ToBt(position) - body.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(ToBt(force), arm);
            break;
        case ForceMode::Acceleration:
            body.applyForce(ToBt(force * _mass), arm);
            break;
        case ForceMode::Impulse:
            body.applyImpulse(ToBt(force), arm);
            break;
        case ForceMode::VelocityChange:
            // An impulse, rather than the direct velocity change in AddForce, so that the offset
            // also turns the body. The mass factor still makes the linear change equal to the
            // given vector.
            body.applyImpulse(ToBt(force * _mass), arm);
            break;
    }
}

}  // namespace Engine
