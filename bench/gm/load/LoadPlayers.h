#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "bench/gm/load/LoadStats.h"

namespace GmLoad {

struct LoadOptions {
    std::string url;  // the service's base URL, e.g. https://127.0.0.1:8443/gm
    std::string caFile;
    int gameId = 1;
    std::string secretKey;
    int players = 100;
    double seconds = 10;      // how long players send; then what is in flight is awaited
    double rampSeconds = 1;   // players start spread over this; counted only after it
    int thinkMs = 5000;       // a player's mean pause between an answer and its next request
    int64_t maxRequests = 0;  // in all; 0: no bound but the time
    int threads = 8;
    int playersPerAddress = 250;  // on loopback, players share a source address 127.0.1.x
    std::string runId;            // makes the device ids of one run its own
};

// Runs the players [first, first + count) on this thread, each on its own kept-alive
// connection as the game's client keeps one: initialize, then a performance and an A/B test
// report, then level progress twice for each session report with its ad impressions. A 503
// is retried after its Retry-After (1 s); any other failure after the think time. `budget`
// is the number of requests still to send in all.
LoadStats RunPlayers(const LoadOptions& options, int first, int count,
                     std::atomic<int64_t>& budget);

}  // namespace GmLoad
