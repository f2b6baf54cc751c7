#include "engine/math/Mathf.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Vector3.h"

namespace Engine {

bool Mathf::Approximately(float a, float b) {
    return std::fabs(b - a) <
           std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}

// std::nearbyint rounds with the current mode, which is to-nearest-even by default.
float Mathf::Round(float v) {
    return std::nearbyint(v);
}
int Mathf::RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
int64_t Mathf::RoundToInt64(double v) {
    return static_cast<int64_t>(std::nearbyint(v));
}

float Mathf::DeltaAngle(float current, float target) {
    // The difference wrapped into 0..360 first, so that half a turn either way is +180.
    float d = target - current;
    d = std::clamp(d - std::floor(d / 360.0f) * 360.0f, 0.0f, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < 1e-15f) return 0;
    float c = std::clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}

}  // namespace Engine
