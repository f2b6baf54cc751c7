/*
 * Widens a float through its decimal text, parsed again as a double, instead of by a direct cast.
 */
#include "foundation/json/RecordJson.h"

#include "engine/compat/Charconv.h"

namespace KorvexUtils::RecordJson::Detail {

double FloatToDouble(float value) {
    // NaN and infinities are cast directly.
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    const auto written = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    double result = 0.0;
    Engine::FromChars(buffer, written.ptr, result);
    return result;
}

}  // namespace KorvexUtils::RecordJson::Detail
