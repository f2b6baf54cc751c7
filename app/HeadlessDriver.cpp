#include "app/HeadlessDriver.h"

#include <cmath>

namespace App {

HeadlessDriver::HeadlessDriver(std::optional<std::int64_t> frames, std::optional<double> seconds)
    : _frameLimit(frames) {
    if (seconds) _frameLimit = static_cast<std::int64_t>(std::ceil(*seconds / FrameTime - 1e-6));
}

std::optional<FrameEvents> HeadlessDriver::NextFrame(Engine::World&) {
    if (_frameLimit && _frames >= *_frameLimit) return std::nullopt;
    ++_frames;
    FrameEvents events;
    events.deltaTime = FrameTime;
    return events;
}

}  // namespace App
