#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/FrameDriver.h"

namespace App {

// Frames of 1/60 s of clock until a frame count or a length of clock is reached (or for ever
// without either): as fast as the machine runs them, or, paced, no faster than the wall
// clock (a service's replies take wall time, which a racing clock would count as time-outs).
class HeadlessDriver : public FrameDriver {
public:
    HeadlessDriver(std::optional<std::int64_t> frames, std::optional<double> seconds,
                   bool paced = false);

    std::optional<FrameEvents> NextFrame(Engine::World& world) override;

    static constexpr float FrameTime = 1.0f / 60;

private:
    std::optional<std::int64_t> _frameLimit;
    std::int64_t _frames = 0;
    bool _paced;
    std::chrono::steady_clock::time_point _start;
};

}  // namespace App
