#pragma once

#include <optional>
#include <string_view>

namespace Engine {

// Easing curves: each maps a tween's linear progress 0..1 to eased progress, 0 at 0 and
// 1 at 1. "In" curves start slowly, "Out" curves end slowly.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The ease of tweens that do not set one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// How far the back eases overshoot unless told otherwise.
inline constexpr float kDefaultOvershoot = 1.70158f;

// The eased progress at `t` (clamped to 0..1). `overshoot` shapes the back eases.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);

// The ease's name as written in data files ("OutQuad"), and back.
std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace Engine
