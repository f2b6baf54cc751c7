#pragma once

namespace Engine {

// The screen the UI and the cameras lay out on: its size in pixels and its dots per inch.
struct ScreenInfo {
    int width = 540;
    int height = 960;
    float dpi = 96;

    constexpr bool operator==(const ScreenInfo&) const = default;
};

}  // namespace Engine
