#pragma once

#include "engine/platform/TimeSpan.h"

namespace Engine {

// A pausable elapsed-time measure over the monotonic clock (MonotonicClock), so that tests
// can drive it. A new stopwatch is stopped at zero.
class Stopwatch {
public:
    // Starting a running stopwatch or stopping a stopped one changes nothing.
    void Start();
    void Stop();
    // Zero and stopped.
    void Reset();
    bool IsRunning() const { return _running; }
    TimeSpan Elapsed() const;

private:
    TimeSpan _elapsed;
    TimeSpan _startedAt;
    bool _running = false;
};

}  // namespace Engine
