#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

namespace GmServer {

// At most `perSecond` lines a second, so that a flood of broken connections (each one a
// line of libmicrohttpd's) cannot fill the log; the lines left out are counted instead.
class LogLimit {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogLimit(std::size_t perSecond) : _perSecond(perSecond) {}

    // Whether a line may go out now. `leftOut` is set to the lines left out in the second
    // before this one, once, when the first line of a new second comes (0 otherwise).
    bool Allow(Clock::time_point now, std::size_t& leftOut);
    // The lines left out and not yet told of (at the end).
    std::size_t TakeLeftOut();

private:
    const std::size_t _perSecond;
    std::mutex _mutex;
    Clock::time_point _second{};
    std::size_t _written = 0, _leftOut = 0;
};

}  // namespace GmServer
