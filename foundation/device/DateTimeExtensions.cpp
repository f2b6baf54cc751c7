/*
 * Adds positive Unix timestamps to the epoch, while zero and negative ones give the earliest
 * date-time, not 1970 or a date before it.
 */
#include "foundation/device/DateTimeExtensions.h"

namespace KorvexUtils {

Engine::DateTime DateTimeExtensions::FromUnixTimestamp(std::int32_t timestamp) {
    if (timestamp <= 0) return Engine::DateTime::MinValue();
    return Engine::DateTime::UnixEpoch().AddSeconds(timestamp);
}

Engine::DateTime DateTimeExtensions::FromUnixTimestamp(std::int64_t timestamp) {
    if (timestamp <= 0) return Engine::DateTime::MinValue();
    // A double holds whole millisecond counts exactly up to 2^53.
    return Engine::DateTime::UnixEpoch().AddMilliseconds(static_cast<double>(timestamp));
}

}  // namespace KorvexUtils
