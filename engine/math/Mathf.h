#pragma once

#include <cstdint>

namespace Engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;

constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// True when two floats are equal within the engine's tolerance.
bool Approximately(float a, float b);
// Rounds to the nearest integer with halves to even (2.5 -> 2, 3.5 -> 4).
float Round(float v);
int RoundToInt(float v);
int64_t RoundToInt64(double v);
// The shortest turn in degrees from `current` to `target`, in (-180, 180]: half a turn
// either way is +180.
float DeltaAngle(float current, float target);

}  // namespace Engine::Mathf
