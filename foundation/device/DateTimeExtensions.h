#pragma once

#include <cstdint>

#include "engine/platform/DateTime.h"

namespace KorvexUtils {

// Unix timestamps to UTC date-times. The width of the argument says its unit: 32-bit values are
// seconds, 64-bit values milliseconds. Any other integer type is refused at compile time, so the
// unit is always chosen on purpose.
class DateTimeExtensions {
public:
    // The epoch plus `timestamp` seconds, UTC; the earliest date-time for 0 or less.
    static Engine::DateTime FromUnixTimestamp(std::int32_t timestamp);
    // The epoch plus `timestamp` milliseconds, UTC; the earliest date-time for 0 or less.
    static Engine::DateTime FromUnixTimestamp(std::int64_t timestamp);

    template <class T>
    static Engine::DateTime FromUnixTimestamp(T timestamp) = delete;
};

}  // namespace KorvexUtils
