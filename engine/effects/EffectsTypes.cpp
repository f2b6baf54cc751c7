#include "engine/effects/EffectsTypes.h"

#include "engine/core/ComponentTypes.h"
#include "engine/effects/Materials.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/Renderer.h"

namespace Engine {

template <>
struct SettingReader<ParticleSystem::Burst> {
    static SettingError Read(const Value& v, const BuildContext& ctx, ParticleSystem::Burst& out) {
        if (!v.IsMap()) return ExpectedKind("a burst {\"time\": seconds, \"count\": n}", v);
        for (const auto& [key, value] : v.AsMap()) {
            SettingError e;
            if (key == "time") {
                e = SettingReader<float>::Read(value, ctx, out.time);
            } else if (key == "count") {
                e = SettingReader<int>::Read(value, ctx, out.count);
            } else {
                e = "unknown burst field '" + key + "'";
            }
            if (e) return key + ": " + *e;
        }
        return std::nullopt;
    }
};

namespace {

// A setting that writes a field of one of the emitter's modules.
template <class M, class F>
auto ModuleField(M ParticleSystem::*module, F M::*field) {
    return [module, field](ParticleSystem& p, const Value& v, const BuildContext& ctx) {
        return SettingReader<F>::Read(v, ctx, (p.*module).*field);
    };
}

SettingError SetSharedMaterial(Renderer& r, const Value& v, const BuildContext& ctx) {
    std::shared_ptr<Material> material;
    if (auto e = SettingReader<std::shared_ptr<Material>>::Read(v, ctx, material)) return e;
    r.SetSharedMaterial(std::move(material));
    return std::nullopt;
}

}  // namespace

void RegisterEffectsTypes() {
    using P = ParticleSystem;
    ComponentTypes::Register<Renderer>("Renderer").Custom("sharedMaterial", SetSharedMaterial);
    ComponentTypes::Register<ParticleSystem>("ParticleSystem")
        .Custom("duration", ModuleField(&P::main, &P::MainModule::duration))
        .Custom("loop", ModuleField(&P::main, &P::MainModule::loop))
        .Custom("startLifetime", ModuleField(&P::main, &P::MainModule::startLifetime))
        .Custom("maxParticles", ModuleField(&P::main, &P::MainModule::maxParticles))
        .Custom("playOnAwake", ModuleField(&P::main, &P::MainModule::playOnAwake))
        .Custom("useUnscaledTime", ModuleField(&P::main, &P::MainModule::useUnscaledTime))
        .Custom("emissionEnabled", ModuleField(&P::emission, &P::EmissionModule::enabled))
        .Custom("rateOverTime", ModuleField(&P::emission, &P::EmissionModule::rateOverTime))
        .Custom("bursts", ModuleField(&P::emission, &P::EmissionModule::bursts));
}

}  // namespace Engine
