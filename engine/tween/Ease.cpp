/*
 * Turns a tween's linear progress into eased progress and converts curves to and from their text
 * names. EvaluateEase settles both ends of the range first, then picks one formula by curve. Many
 * out curves are the in curve mirrored, 1 - in(1 - t), and most in-out curves are joined from an
 * in curve by InOut. The name table stands apart from the switch, so a new curve needs an entry in
 * both. Nothing here keeps state between calls.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2;
// Progress covered by one full swing of the elastic sine. A quarter of it, 0.075, is the phase
// shift that puts the sine at -1 where the curve must meet its end value.
constexpr float kElasticPeriod = 0.3f;

// Four parabolic arcs that share the factor 7.5625, which is 2.75 squared, so the first arc
// reaches 1 exactly at t = 1 / 2.75. Each later arc moves t to its own middle and adds the height
// of its lowest point: the second bottoms out at 0.75 and climbs 0.25 on either side, so
// neighbouring arcs meet at 1.
float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A sine whose swing grows as 2^(10(t - 1)). At t = 1 the sine is -1 and the result is 1; near t =
// 0 a remainder of about -0.0005 is left, so the caller has to supply the exact 0.
float InElastic(float t) {
    const float s = kElasticPeriod / 4;
    t -= 1;
    return -std::exp2(10 * t) * std::sin((t - s) * (2 * kPi) / kElasticPeriod);
}

// The mirror of InElastic: it swings around 1 with a shrinking amplitude, and starts from 0
// because the sine is -1 at t = 0.
float OutElastic(float t) {
    const float s = kElasticPeriod / 4;
    return std::exp2(-10 * t) * std::sin((t - s) * (2 * kPi) / kElasticPeriod) + 1;
}

// Builds an in-out curve from an in curve: the first half eases in, the second eases out.
template <class F>
float InOut(F in, float t) {
    // With a quadratic in curve, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 =
    // 0.875. The halves meet at 0.5 only if in(1) is 1.
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}

// The size is written out, so a row removed without lowering it leaves a default pair, Linear with
// an empty name, that lookups would match.
constexpr std::array<std::pair<Ease, std::string_view>, 31> kNames = {{
    {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},
    {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},
    {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},
    {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot) {
    // The ends are returned exactly because some formulas only come close to them. Between the
    // ends, elastic and back curves may leave 0..1.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    const float s = overshoot;
    auto pow = [](int n) { return [n](float x) { return std::pow(x, static_cast<float>(n)); }; };
    // The power alone would give about 0.001 at x = 0.
    auto expo = [](float x) { return x <= 0 ? 0.0f : std::exp2(10 * (x - 1)); };
    auto circ = [](float x) { return 1 - std::sqrt(1 - x * x); };
    // Negative while x is below s / (s + 1). With the default overshoot it dips to about -0.1 near
    // x = 0.42, then climbs to 1.
    auto back = [s](float x) { return x * x * ((s + 1) * x - s); };
    auto bounce = [](float x) { return 1 - OutBounce(1 - x); };
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kHalfPi);
        case Ease::OutSine:
            return std::sin(t * kHalfPi);
        case Ease::InOutSine:
            return (1 - std::cos(t * kPi)) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            // The expanded form of 1 - (1 - t)^2: t = 0.25 gives 0.4375.
            return t * (2 - t);
        case Ease::InOutQuad:
            return InOut(pow(2), t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - pow(3)(1 - t);
        case Ease::InOutCubic:
            return InOut(pow(3), t);
        case Ease::InQuart:
            return pow(4)(t);
        case Ease::OutQuart:
            return 1 - pow(4)(1 - t);
        case Ease::InOutQuart:
            return InOut(pow(4), t);
        case Ease::InQuint:
            return pow(5)(t);
        case Ease::OutQuint:
            return 1 - pow(5)(1 - t);
        case Ease::InOutQuint:
            return InOut(pow(5), t);
        case Ease::InExpo:
            return expo(t);
        case Ease::OutExpo:
            return 1 - expo(1 - t);
        case Ease::InOutExpo:
            return InOut(expo, t);
        case Ease::InCirc:
            return circ(t);
        case Ease::OutCirc:
            return 1 - circ(1 - t);
        case Ease::InOutCirc:
            return InOut(circ, t);
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return OutElastic(t);
        case Ease::InOutElastic:
            return InOut(InElastic, t);
        case Ease::InBack:
            return back(t);
        case Ease::OutBack:
            return 1 - back(1 - t);
        case Ease::InOutBack: {
            // The in-out back curve overshoots by a wider margin on each half, as is usual.
            const float wide = s * 1.525f;
            return InOut([wide](float x) { return x * x * ((wide + 1) * x - wide); }, t);
        }
        case Ease::InBounce:
            return bounce(t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return InOut(bounce, t);
    }
    // Reached only when the value is none of the enumerators; progress then stays linear.
    return t;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [e, name] : kNames) {
        if (e == ease) return name;
    }
    return "Linear";
}

// The match is exact, including case. An unknown name gives nullopt, while EaseName falls back to
// "Linear" for an unknown value.
std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [e, n] : kNames) {
        if (n == name) return e;
    }
    return std::nullopt;
}

}  // namespace Engine
