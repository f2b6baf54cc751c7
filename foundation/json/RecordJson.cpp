#include "foundation/json/RecordJson.h"

#include <charconv>

namespace KorvexUtils::RecordJson::Detail {

double FloatToDouble(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double result = 0.0;
    std::from_chars(buffer, written.ptr, result);
    return result;
}

}  // namespace KorvexUtils::RecordJson::Detail
