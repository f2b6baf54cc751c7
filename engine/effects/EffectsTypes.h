#pragma once

namespace Engine {

// Registers the effects component types that data files may name, with their settings:
// Renderer (sharedMaterial, see Materials.h) and ParticleSystem (duration, loop,
// startLifetime, maxParticles, playOnAwake, useUnscaledTime, emissionEnabled, rateOverTime,
// bursts as [{"time": 0, "count": 30}, ...]). Calling it again changes nothing.
void RegisterEffectsTypes();

}  // namespace Engine
