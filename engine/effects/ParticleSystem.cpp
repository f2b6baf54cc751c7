/*
 * Simulates particle emitters on the CPU and reads their settings from data. Each LateUpdate
 * passes a time step to Advance, which ages and moves the live particles, drops the expired ones
 * and, while emitting, has EmitCycle work out how many new ones Emit should add. Play and Stop
 * only change the state that the next Advance acts on. An enabled emitter is listed in its world's
 * RenderRegistry.
 */
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/ComponentTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/effects/RenderRegistry.h"
#include "engine/math/Quaternion.h"

namespace Engine {

namespace {
constexpr float kGravity = 9.81f;
// Each emitter gets its own seed from this sequence, so that particles draw no numbers
// from the game's random source and a run stays the same with or without rendering.
uint32_t g_nextSeed = 0x9E3779B9u;
}  // namespace

// With children, this emitter is not called separately: it is reached through the component query
// like the others.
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
        // An emitter already emitting keeps its place in the cycle. One that was stopped restarts
        // at time 0 with no fraction owed, and its surviving particles stay.
        if (p._emitting) return;
        p._emitting = true;
        p._time = 0;
        p._rateCarry = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& p) {
        p._emitting = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p._particles.clear();
    });
}

// Leaves _emitting alone, so an emitter that is running goes on adding particles at its next step.
void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& p) { p._particles.clear(); });
}

void ParticleSystem::OnEnable() {
    RenderRegistry::Of(gameObject().scene().world()).Add(*this);
    // Play(false), so that this emitter's playOnAwake decides for itself alone and not for the
    // emitters below it.
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    RenderRegistry::Of(gameObject().scene().world()).Remove(*this);
    // Resetting _emitting matters as much as clearing: if it stayed true, the Play in the next
    // OnEnable would return early and the old cycle would go on.
    Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystem::LateUpdate() {
    const TimeState& time = gameObject().scene().world().time();
    Advance(main.useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

// A state of 0 means not seeded yet. The seed is made odd because xorshift maps 0 to itself; from
// a non-zero state it never reaches 0, so seeding happens once. Seeds are handed out in the order
// in which emitters first draw.
float ParticleSystem::NextRandom() {
    if (_random == 0) {
        g_nextSeed = g_nextSeed * 1664525u + 1013904223u;
        _random = g_nextSeed | 1u;
    }
    // xorshift32
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is
    // never returned.
    return static_cast<float>(_random >> 8) * (1.0f / 16777216.0f);
}

// Uniform over the unit sphere: equal slices of z cover equal areas, so z and the angle around it
// can each be drawn evenly. For z = 0.6 the circle's radius r is 0.8.
Vector3 ParticleSystem::RandomDirection() {
    float z = NextRandom() * 2 - 1;
    float a = NextRandom() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

void ParticleSystem::Emit(int count) {
    // Whatever exceeds maxParticles is dropped, not postponed: with 990 alive of 1000, a burst of
    // 30 adds 10. The max covers a limit set below the number already alive.
    int room = std::max(main.maxParticles - particleCount(), 0);
    count = std::clamp(count, 0, room);
    if (count == 0) return;
    if (_particles.capacity() == 0) _particles.reserve(ExpectedLiveParticles());
    const Transform& t = transform();
    Vector3 origin = t.position();
    Quaternion rotation = t.rotation();
    for (int i = 0; i < count; ++i) {
        Particle p;
        Vector3 direction;
        Vector3 offset;
        switch (shape.shapeType) {
            case ParticleSystemShapeType::Sphere:
            case ParticleSystemShapeType::Hemisphere: {
                direction = RandomDirection();
                if (shape.shapeType == ParticleSystemShapeType::Hemisphere) {
                    // Folds the lower half onto the upper one before rotating, so the half follows
                    // the emitter's own up axis. The full sphere needs no rotation, being alike in
                    // every direction.
                    direction.y = std::abs(direction.y);
                    direction = rotation * direction;
                }
                // The cube root fills the volume evenly, since volume grows with the cube of the
                // radius: a draw of 0.125 lands at half the radius. Without it particles would
                // crowd the centre.
                offset = direction * (shape.radius * std::cbrt(NextRandom()));
                break;
            }
            case ParticleSystemShapeType::Cone: {
                // The square root keeps directions from bunching around the axis: with an angle of
                // 25, a draw of 0.25 gives 12.5 degrees. The offset stays zero here, so radius has
                // no effect on a cone.
                float spread = shape.angle * std::sqrt(NextRandom());
                float around = NextRandom() * 360;
                // Applied from the inside out: tilt forward by spread, swing it around the forward
                // axis, then turn it into world space. Swinging first would leave forward
                // unchanged, and all the directions would lie in one plane.
                direction =
                    rotation *
                    (Quaternion::AngleAxis(around, Vector3::forward()) *
                     (Quaternion::AngleAxis(spread, Vector3::right()) * Vector3::forward()));
                break;
            }
        }
        p.position = origin + offset;
        p.velocity = direction * main.startSpeed;
        p.color = main.startColors.empty()
                      ? main.startColor
                      : main.startColors[std::min(
                            main.startColors.size() - 1,
                            static_cast<size_t>(NextRandom() * main.startColors.size()))];
        p.size = main.startSize;
        p.rotation = NextRandom() * 360;
        // Turns either way: with a spin of 90, a draw of 0.25 gives -45 degrees per second.
        p.spin = (NextRandom() * 2 - 1) * main.spin;
        p.startLifetime = main.startLifetime;
        p.remainingLifetime = main.startLifetime;
        _particles.push_back(p);
    }
}

// The particles alive at once in a steady emission (the rate over a lifetime, the largest
// burst beside it): reserved at the first emission, so an emitter grows its list once.
size_t ParticleSystem::ExpectedLiveParticles() const {
    int burst = 0;
    for (const Burst& b : emission.bursts)
        burst = std::max(burst, b.count);
    const float steady = std::max(emission.rateOverTime, 0.0f) * std::max(main.startLifetime, 0.0f);
    // With a rate of 10, a lifetime of 5 and a largest burst of 30 this is 80.
    const float expected = std::ceil(steady) + static_cast<float>(burst);
    // Clamped while still a float, so that a huge product is never cast. The lower bound of 1
    // makes the reservation real, and the inner max keeps the clamp's bounds in order when
    // maxParticles is below 1.
    return static_cast<size_t>(
        std::clamp(expected, 1.0f, static_cast<float>(std::max(main.maxParticles, 1))));
}

// Computed on demand from the stored birth size: a particle of size 2 with 1 of its 4 seconds left
// is drawn at 0.5.
float ParticleSystem::CurrentSize(const Particle& p) const {
    if (!overLifetime.shrink || p.startLifetime <= 0) return p.size;
    return p.size * std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    Color c = p.color;
    if (overLifetime.fade && p.startLifetime > 0) {
        // The share of the fading part of the life still to come.
        float left = std::clamp(p.remainingLifetime / p.startLifetime, 0.0f, 1.0f);
        // The 0.99 limit keeps the divisor above zero. With fadeFrom 0.5, a particle with 0.8 of
        // its life left keeps its full alpha, and one with 0.25 left has half of it.
        float fading = 1 - std::clamp(overLifetime.fadeFrom, 0.0f, 0.99f);
        c.a *= std::min(1.0f, left / fading);
    }
    return c;
}

void ParticleSystem::EmitCycle(float from, float to) {
    if (!emission.enabled) return;
    for (const Burst& b : emission.bursts) {
        // The window includes its start but not its end, so neighbouring steps never fire a burst
        // twice. A burst timed at or after the cycle's end never fires.
        if (b.time >= from && b.time < to) Emit(b.count);
    }
    _rateCarry += std::max(emission.rateOverTime, 0.0f) * (to - from);
    // A small tolerance keeps frame-sized steps from losing a particle to rounding.
    float whole = std::floor(_rateCarry + 1e-4f);
    // The carry can dip just below zero after the tolerance rounds up, which the next steps pay
    // back. At a rate of 10 and 60 steps a second, every sixth step or so emits one particle.
    _rateCarry -= whole;
    Emit(static_cast<int>(whole));
}

void ParticleSystem::Advance(float dt) {
    if (dt <= 0) return;
    float fall = kGravity * main.gravityModifier * dt;
    // Floored at 0 so that a large drag or a long step stops a particle instead of reversing it. A
    // drag of 0.5 over 0.1 seconds keeps 0.95 of the velocity.
    float keep = std::max(0.0f, 1 - main.drag * dt);
    for (Particle& p : _particles) {
        p.remainingLifetime -= dt;
        p.velocity.y -= fall;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Done before emitting, so the expired particles free their room under maxParticles, and
    // before the _emitting check, so those left after Stop still die.
    std::erase_if(_particles, [](const Particle& p) { return p.remainingLifetime <= 0; });
    if (!_emitting) return;
    // A cycle of no length would never end: treat it as a very short one.
    float duration = std::max(main.duration, 1e-3f);
    float end = _time + dt;
    // Splits a step that crosses the end of a cycle: at 4.9 of 5 seconds, a step of 0.2 emits for
    // 4.9 to 5 and then for 0 to 0.1. A long step may run through several cycles. Without looping,
    // the rest of the step is discarded.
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
    // Fields absent from the map keep the values already in out. An unknown key is an error, and
    // each error is prefixed with its key.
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
    // The first member pointer picks the module and the second its field, whose type F selects the
    // reader that writes straight into it.
    return [module, field](ParticleSystem& p, const Value& v, const BuildContext& ctx) {
        return SettingReader<F>::Read(v, ctx, (p.*module).*field);
    };
}

}  // namespace

// An enum written by name: the names in the enum's order.
template <class E, size_t N>
SettingError ReadNamed(const Value& v, const std::array<std::string_view, N>& names, E& out) {
    if (v.IsString()) {
        for (size_t i = 0; i < N; ++i) {
            if (names[i] == v.AsString()) {
                // The position in the list becomes the enum value, so "Cone" at index 2 gives the
                // third enumerator. Matching is case-sensitive, and out is untouched when nothing
                // matches.
                out = static_cast<E>(i);
                return std::nullopt;
            }
        }
    }
    std::string expected = "one of";
    for (std::string_view n : names)
        expected += " \"" + std::string(n) + "\"";
    return "expected " + expected + ", got " +
           (v.IsString() ? "\"" + v.AsString() + "\"" : std::string(v.KindName()));
}

// Must follow the order of ParticleSystemShapeType, as kParticleShapes must follow ParticleShape.
constexpr std::array<std::string_view, 3> kShapeTypes = {"Sphere", "Hemisphere", "Cone"};
constexpr std::array<std::string_view, 2> kParticleShapes = {"Circle", "Square"};

void ParticleSystem::RegisterSettings(ComponentTypeBuilder<ParticleSystem> type) {
    using P = ParticleSystem;
    // The modules are flattened into one set of keys, so a key must be unique across all of them.
    type.Custom("duration", ModuleField(&P::main, &P::MainModule::duration))
        .Custom("loop", ModuleField(&P::main, &P::MainModule::loop))
        .Custom("startLifetime", ModuleField(&P::main, &P::MainModule::startLifetime))
        .Custom("maxParticles", ModuleField(&P::main, &P::MainModule::maxParticles))
        .Custom("playOnAwake", ModuleField(&P::main, &P::MainModule::playOnAwake))
        .Custom("useUnscaledTime", ModuleField(&P::main, &P::MainModule::useUnscaledTime))
        .Custom("emissionEnabled", ModuleField(&P::emission, &P::EmissionModule::enabled))
        .Custom("rateOverTime", ModuleField(&P::emission, &P::EmissionModule::rateOverTime))
        .Custom("bursts", ModuleField(&P::emission, &P::EmissionModule::bursts))
        .Custom("startSpeed", ModuleField(&P::main, &P::MainModule::startSpeed))
        .Custom("startSize", ModuleField(&P::main, &P::MainModule::startSize))
        .Custom("startColor", ModuleField(&P::main, &P::MainModule::startColor))
        .Custom("startColors", ModuleField(&P::main, &P::MainModule::startColors))
        .Custom("gravityModifier", ModuleField(&P::main, &P::MainModule::gravityModifier))
        .Custom("drag", ModuleField(&P::main, &P::MainModule::drag))
        .Custom("spin", ModuleField(&P::main, &P::MainModule::spin))
        .Custom("shape",
                [](P& p, const Value& v, const BuildContext&) {
                    return ReadNamed(v, kShapeTypes, p.shape.shapeType);
                })
        .Custom("radius", ModuleField(&P::shape, &P::ShapeModule::radius))
        .Custom("angle", ModuleField(&P::shape, &P::ShapeModule::angle))
        .Custom("shrink", ModuleField(&P::overLifetime, &P::LifetimeModule::shrink))
        .Custom("fade", ModuleField(&P::overLifetime, &P::LifetimeModule::fade))
        .Custom("fadeFrom", ModuleField(&P::overLifetime, &P::LifetimeModule::fadeFrom))
        .Custom("particleShape",
                [](P& p, const Value& v, const BuildContext&) {
                    return ReadNamed(v, kParticleShapes, p.particleShape);
                })
        .Custom("canvasSortingOrder", [](P& p, const Value& v, const BuildContext& ctx) {
            // Read into a local first, so a failed read leaves the optional as it was. An order of
            // 0 still counts as being set.
            int order = 0;
            SettingError error = SettingReader<int>::Read(v, ctx, order);
            if (!error) p.canvasSortingOrder = order;
            return error;
        });
}

}  // namespace Engine
