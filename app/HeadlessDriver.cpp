/*
 * Hands out frames of fixed length up to a limit, with any length in seconds turned into a frame
 * count at construction.
 */
#include "app/HeadlessDriver.h"

#include <cmath>
#include <thread>

namespace App {

HeadlessDriver::HeadlessDriver(std::optional<std::int64_t> frames, std::optional<double> seconds,
                               bool paced)
    : _frameLimit(frames), _paced(paced), _start(std::chrono::steady_clock::now()) {
    // A partial frame is rounded up: 0.5 s gives about 29.999998 and so 30 frames, 0.51 s gives
    // 31.
    if (seconds) _frameLimit = static_cast<std::int64_t>(std::ceil(*seconds / FrameTime - 1e-6));
}

std::optional<FrameEvents> HeadlessDriver::NextFrame(Engine::World&) {
    if (_frameLimit && _frames >= *_frameLimit) return std::nullopt;
    if (_paced) {
        // Deadlines count from the start, so a slow frame is caught up later.
        std::this_thread::sleep_until(
            _start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(_frames * double{FrameTime})));
    }
    ++_frames;
    FrameEvents events;
    events.deltaTime = FrameTime;
    return events;
}

}  // namespace App
