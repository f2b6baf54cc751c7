#include "bench/gm/load/LoadStats.h"

#include <algorithm>
#include <cmath>

namespace GmLoad {

void LoadStats::Merge(const LoadStats& other) {
    ok += other.ok;
    busy += other.busy;
    httpErrors += other.httpErrors;
    transportErrors += other.transportErrors;
    for (const auto& [kind, count] : other.transportByKind)
        transportByKind[kind] += count;
    latencyMicros.insert(latencyMicros.end(), other.latencyMicros.begin(),
                         other.latencyMicros.end());
}

double LoadStats::PercentileMs(double quantile) {
    if (latencyMicros.empty()) return 0;
    std::sort(latencyMicros.begin(), latencyMicros.end());
    const auto last = static_cast<double>(latencyMicros.size() - 1);
    const auto at = static_cast<std::size_t>(std::ceil(quantile * last));
    return latencyMicros[std::min(at, latencyMicros.size() - 1)] / 1000.0;
}

}  // namespace GmLoad
