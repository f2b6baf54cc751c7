#pragma once

#include <cstdint>
#include <optional>

#include "app/FrameDriver.h"

namespace App {

// Frames of 1/60 s of clock, as fast as the machine runs them, until a frame count or a
// length of clock is reached (or for ever without either).
class HeadlessDriver : public FrameDriver {
public:
    HeadlessDriver(std::optional<std::int64_t> frames, std::optional<double> seconds);

    std::optional<FrameEvents> NextFrame(Engine::World& world) override;

    static constexpr float FrameTime = 1.0f / 60;

private:
    std::optional<std::int64_t> _frameLimit;
    std::int64_t _frames = 0;
};

}  // namespace App
