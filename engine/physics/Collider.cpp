/*
 * Ties colliders to the physics world and names their settings. Enabling adds the collider to the
 * WorldImpl found for it, and disabling or destroying it removes it again if _entry is set. The
 * attached body is read through that same entry. Each concrete collider registers the base
 * settings before its own.
 */
#include "engine/physics/Collider.h"

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/physics/detail/WorldImpl.h"

namespace Engine {

using PhysicsDetail::WorldImpl;

Collider::~Collider() {
    // Covers a collider destroyed while it still has an entry; without one, no world is looked up.
    if (_entry) WorldImpl::Of(*this).Remove(*this);
}

void Collider::OnEnable() {
    WorldImpl::Of(*this).Add(*this);
}

void Collider::OnDisable() {
    if (_entry) WorldImpl::Of(*this).Remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    return _entry && _entry->body ? _entry->body->rigidbody : nullptr;
}

const std::string& Collider::tag() const {
    return gameObject().tag();
}

bool Collider::CompareTag(std::string_view tag) const {
    return gameObject().CompareTag(tag);
}

int Collider::layer() const {
    return gameObject().layer();
}

void Collider::RegisterSettings(ComponentTypeBuilder<Collider> type) {
    type.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

void BoxCollider::RegisterSettings(ComponentTypeBuilder<BoxCollider> type) {
    // A new kind of collider needs this call too, since isTrigger and center are registered only
    // there.
    Collider::RegisterSettings(type.AsBase<Collider>());
    type.Field("size", &BoxCollider::size);
}

void SphereCollider::RegisterSettings(ComponentTypeBuilder<SphereCollider> type) {
    Collider::RegisterSettings(type.AsBase<Collider>());
    type.Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::RegisterSettings(ComponentTypeBuilder<CapsuleCollider> type) {
    Collider::RegisterSettings(type.AsBase<Collider>());
    type.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace Engine
