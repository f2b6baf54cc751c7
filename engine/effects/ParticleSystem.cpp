#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

namespace Engine {

template <class F>
void ParticleSystem::ForEach(bool withChildren, F f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true))
        f(*p);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) {
        if (p._emitting) return;
        p._emitting = true;
        p._time = 0;
        p._rateCarry = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& p) {
        p._emitting = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p._lifetimes.clear();
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) { p._lifetimes.clear(); });
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::LateUpdate() {
    const TimeState& time = gameObject().scene().world().time();
    Advance(main.useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

void ParticleSystem::Emit(int count) {
    int room = std::max(main.maxParticles - particleCount(), 0);
    _lifetimes.insert(_lifetimes.end(), static_cast<size_t>(std::clamp(count, 0, room)),
                      main.startLifetime);
}

void ParticleSystem::EmitCycle(float from, float to) {
    if (!emission.enabled) return;
    for (const Burst& b : emission.bursts) {
        if (b.time >= from && b.time < to) Emit(b.count);
    }
    _rateCarry += std::max(emission.rateOverTime, 0.0f) * (to - from);
    // A small tolerance keeps frame-sized steps from losing a particle to rounding.
    float whole = std::floor(_rateCarry + 1e-4f);
    _rateCarry -= whole;
    Emit(static_cast<int>(whole));
}

void ParticleSystem::Advance(float dt) {
    if (dt <= 0) return;
    for (float& left : _lifetimes)
        left -= dt;
    std::erase_if(_lifetimes, [](float left) { return left <= 0; });
    if (!_emitting) return;
    // A cycle of no length would never end: treat it as a very short one.
    float duration = std::max(main.duration, 1e-3f);
    float end = _time + dt;
    while (end >= duration) {
        EmitCycle(_time, duration);
        end -= duration;
        _time = 0;
        if (!main.loop) {
            _emitting = false;
            _time = duration;
            return;
        }
    }
    EmitCycle(_time, end);
    _time = end;
}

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

}  // namespace

void ParticleSystem::RegisterSettings(ComponentTypeBuilder<ParticleSystem> type) {
    using P = ParticleSystem;
    type.Custom("duration", ModuleField(&P::main, &P::MainModule::duration))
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
