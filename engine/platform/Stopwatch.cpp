/*
 * Sums finished runs in _elapsed and adds the time since _startedAt while running; Reset can leave
 * _startedAt alone because the next Start sets it.
 */
#include "engine/platform/Stopwatch.h"

#include "engine/platform/MonotonicClock.h"

namespace Engine {

void Stopwatch::Start() {
    if (_running) return;
    _startedAt = MonotonicClock::Now();
    _running = true;
}

void Stopwatch::Stop() {
    if (!_running) return;
    _elapsed = _elapsed + (MonotonicClock::Now() - _startedAt);
    _running = false;
}

void Stopwatch::Reset() {
    _elapsed = TimeSpan();
    _running = false;
}

TimeSpan Stopwatch::Elapsed() const {
    return _running ? _elapsed + (MonotonicClock::Now() - _startedAt) : _elapsed;
}

}  // namespace Engine
