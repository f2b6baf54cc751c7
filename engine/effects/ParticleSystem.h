#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace Engine {

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

// A particle emitter simulated as a count: while it emits it adds particles at
// rateOverTime per second and in bursts at set times of each cycle of `duration` seconds
// (cycles repeat when looping); each particle lives startLifetime seconds. It advances in
// LateUpdate on game time (or real time with useUnscaledTime). Play, Stop and Clear act on
// the emitters below it too unless told otherwise.
class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        float startLifetime = 5;
        int maxParticles = 1000;
        bool playOnAwake = true;  // starts whenever its object becomes active
        bool useUnscaledTime = false;
    };
    struct Burst {
        float time = 0;
        int count = 0;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10;
        std::vector<Burst> bursts;
    };

    MainModule main;
    EmissionModule emission;

    // Starts emitting from the beginning of a cycle (or resumes emitting if it already plays).
    void Play(bool withChildren = true);
    // Stops emitting; the particles alive live on unless the behaviour clears them too.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every particle alive.
    void Clear(bool withChildren = true);

    // From Play until it has stopped emitting and its last particle has died.
    bool isPlaying() const { return _emitting || !_lifetimes.empty(); }
    bool isEmitting() const { return _emitting; }
    bool isStopped() const { return !isPlaying(); }
    int particleCount() const { return static_cast<int>(_lifetimes.size()); }
    // Seconds into the current cycle.
    float time() const { return _time; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void RegisterSettings(ComponentTypeBuilder<ParticleSystem> type);

private:
    template <class F>
    void ForEach(bool withChildren, F f);
    void Advance(float dt);
    void Emit(int count);
    void EmitCycle(float from, float to);

    bool _emitting = false;
    float _time = 0;
    float _rateCarry = 0;           // a fraction of a particle owed by the rate
    std::vector<float> _lifetimes;  // seconds left of every particle alive
};

}  // namespace Engine
