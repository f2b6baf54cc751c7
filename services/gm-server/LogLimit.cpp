/*
 * Counts log lines in windows of at least a second, under a mutex.
 */
#include "services/gm-server/LogLimit.h"

namespace GmServer {

bool LogLimit::Allow(Clock::time_point now, std::size_t& leftOut) {
    std::lock_guard lock(_mutex);
    leftOut = 0;
    // A window opens with the first call a second or more after the last one opened, so a quiet
    // spell delays the report of `leftOut`.
    if (now - _second >= std::chrono::seconds(1)) {
        leftOut = _leftOut;
        _second = now;
        _written = 0;
        _leftOut = 0;
    }
    if (_written < _perSecond) {
        ++_written;
        return true;
    }
    ++_leftOut;
    return false;
}

std::size_t LogLimit::TakeLeftOut() {
    std::lock_guard lock(_mutex);
    const std::size_t leftOut = _leftOut;
    _leftOut = 0;
    return leftOut;
}

}  // namespace GmServer
