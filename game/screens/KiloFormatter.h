#pragma once

#include <cstdint>
#include <string>

namespace Game::Scripts::Helpers::Extensions {

// Short forms of numbers for the screens: 12345 reads 12.3K, 1250000 reads 1.2M (truncated to
// one decimal, never rounded up); below 10000 in size the whole number with full stops between
// digit groups (9.999). Negative numbers read as their magnitude behind a minus sign.
class KiloFormatter {
public:
    static std::string KiloFormat(std::int32_t num);
    static std::string KiloFormat(std::int64_t num);
};

}  // namespace Game::Scripts::Helpers::Extensions
