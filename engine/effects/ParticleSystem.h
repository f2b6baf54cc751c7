#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace Engine {

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
// Where particles are born and which way they leave: from inside a sphere outwards in any
// direction, from inside a hemisphere outwards on the emitter's up side, or from the
// emitter's position within `angle` degrees of its forward axis.
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone };
// How a particle's quad is drawn: a soft round spot or a flat square (confetti).
enum class ParticleShape { Circle, Square };

// One particle, in world space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float size = 1;
    float rotation = 0;  // degrees about the view axis
    float spin = 0;      // degrees per second
    float remainingLifetime = 0;
    float startLifetime = 1;
};

// A particle emitter: while it emits it adds particles at rateOverTime per second and in
// bursts at set times of each cycle of `duration` seconds (cycles repeat when looping);
// each particle lives startLifetime seconds, starting at a point of the shape with a speed of
// startSpeed, a size and a colour (one of startColors at random when there are any), then
// moves under gravity and drag, and shrinks and fades out over its life when asked. It
// advances in LateUpdate on game time (or real time with useUnscaledTime). Play, Stop and
// Clear act on the emitters below it too unless told otherwise.
class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        float startLifetime = 5;
        int maxParticles = 1000;
        bool playOnAwake = true;  // starts whenever its object becomes active
        bool useUnscaledTime = false;
        float startSpeed = 5;
        float startSize = 1;
        Color startColor = Color::white();
        std::vector<Color> startColors;  // when not empty, each particle takes one at random
        float gravityModifier = 0;       // times the engine's gravity, 9.81 m/s² down
        float drag = 0;                  // the share of the speed lost per second
        float spin = 0;                  // the most degrees per second a particle turns
    };
    struct ShapeModule {
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1;
        float angle = 25;
    };
    struct LifetimeModule {
        bool shrink = false;  // the size falls to nothing over the particle's life
        bool fade = false;    // the alpha falls to nothing over the particle's life
        float fadeFrom = 0;   // from this share of the life on (0: all of it)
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
    ShapeModule shape;
    LifetimeModule overLifetime;
    ParticleShape particleShape = ParticleShape::Circle;
    // Without one the particles are drawn with the world, under every canvas. With one they
    // are drawn among the canvases, above those of this sorting order or lower, still where
    // the camera sees them (confetti in front of a panel).
    std::optional<int> canvasSortingOrder;

    // Starts emitting from the beginning of a cycle (or resumes emitting if it already plays).
    void Play(bool withChildren = true);
    // Stops emitting; the particles alive live on unless the behaviour clears them too.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Removes every particle alive.
    void Clear(bool withChildren = true);

    // From Play until it has stopped emitting and its last particle has died.
    bool isPlaying() const { return _emitting || !_particles.empty(); }
    bool isEmitting() const { return _emitting; }
    bool isStopped() const { return !isPlaying(); }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    // The particles alive, with their size and colour as drawn now.
    const std::vector<Particle>& particles() const { return _particles; }
    // The size and colour of a particle at its age, after shrinking and fading.
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;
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
    float NextRandom();  // in [0, 1)
    Vector3 RandomDirection();
    size_t ExpectedLiveParticles() const;

    bool _emitting = false;
    float _time = 0;
    float _rateCarry = 0;  // a fraction of a particle owed by the rate
    std::vector<Particle> _particles;
    uint32_t _random = 0;  // this emitter's own random sequence, apart from the game's
};

}  // namespace Engine
