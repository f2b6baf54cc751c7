#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GmLoad {

// What one generator thread saw; merged at the end.
struct LoadStats {
    int64_t ok = 0;          // 200 with ServerReturnCode 0
    int64_t busy = 0;        // 503 (the service's overload answer)
    int64_t httpErrors = 0;  // any other status, or a 200 with another return code
    int64_t transportErrors = 0;
    std::map<std::string, int64_t> transportByKind;  // curl's text for each error
    std::vector<uint32_t> latencyMicros;             // of every answered request

    void Merge(const LoadStats& other);
    int64_t Requests() const { return ok + busy + httpErrors + transportErrors; }
    // The latency at `quantile` (0 to 1) in milliseconds; 0 without samples. Sorts.
    double PercentileMs(double quantile);
};

}  // namespace GmLoad
