#pragma once

namespace Engine {

// Registers the effects component types that data files may name, with their settings:
// Renderer and MeshRenderer (sharedMaterial, see Materials.h; castShadows), MeshFilter (mesh:
// "Cube", "Sphere", ...), Light (color, intensity, shadowStrength) and ParticleSystem
// (duration, loop, startLifetime, maxParticles, playOnAwake, useUnscaledTime,
// emissionEnabled, rateOverTime, bursts as [{"time": 0, "count": 30}, ...], startSpeed,
// startSize, startColor, startColors, gravityModifier, drag, spin, shape ("Sphere",
// "Hemisphere", "Cone"), radius, angle, shrink, fade, particleShape ("Circle", "Square")).
// Calling it again changes nothing.
void RegisterEffectsTypes();

}  // namespace Engine
