#include "engine/physics/PhysicsTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {

template <class C>
ComponentTypeBuilder<C> RegisterCollider(const char* name) {
    ComponentTypeBuilder<C> type = ComponentTypes::Register<C>(name);
    type.template Field<bool>("isTrigger", &C::isTrigger)
        .template Field<Vector3>("center", &C::center);
    return type;
}

// A number written through a setter of the rigid body, refused when `valid` says no.
auto Checked(void (Rigidbody::*set)(float), bool (*valid)(float), const char* rule) {
    return
        [set, valid, rule](Rigidbody& rb, const Value& v, const BuildContext& ctx) -> SettingError {
            float value = 0;
            if (auto error = SettingReader<float>::Read(v, ctx, value)) return error;
            if (!valid(value)) return std::string(rule);
            (rb.*set)(value);
            return std::nullopt;
        };
}

bool Positive(float v) {
    return v > 0;
}

bool NotNegative(float v) {
    return v >= 0;
}

}  // namespace

void RegisterPhysicsTypes() {
    static bool registered = false;
    if (registered) return;
    registered = true;

    ComponentTypes::Register<Rigidbody>("Rigidbody")
        .Setter("isKinematic", &Rigidbody::SetIsKinematic)
        .Setter("useGravity", &Rigidbody::SetUseGravity)
        .Custom("mass", Checked(&Rigidbody::SetMass, Positive, "mass must be positive"))
        .Custom("drag", Checked(&Rigidbody::SetDrag, NotNegative, "drag must not be negative"))
        .Custom("angularDrag", Checked(&Rigidbody::SetAngularDrag, NotNegative,
                                       "angularDrag must not be negative"));
    RegisterCollider<BoxCollider>("BoxCollider").Field("size", &BoxCollider::size);
    RegisterCollider<SphereCollider>("SphereCollider").Field("radius", &SphereCollider::radius);
    RegisterCollider<CapsuleCollider>("CapsuleCollider")
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace Engine
