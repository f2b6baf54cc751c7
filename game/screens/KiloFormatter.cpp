#include "game/screens/KiloFormatter.h"

namespace Game::Scripts::Helpers::Extensions {

namespace {

// The magnitude's digits with a full stop between groups of three.
std::string Grouped(std::uint64_t magnitude) {
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
        out += digits[i];
    }
    return out;
}

// The magnitude in units of `divisor`, truncated to one decimal, with the suffix.
std::string Short(std::uint64_t magnitude, std::uint64_t divisor, const char* suffix) {
    std::uint64_t tenths = magnitude / (divisor / 10);
    std::string out = std::to_string(tenths / 10);
    if (tenths % 10 != 0) out += "." + std::to_string(tenths % 10);
    return out + suffix;
}

// The short form of a magnitude; `withTrillions` adds the T step of the 64-bit form.
std::string Format(std::uint64_t magnitude, bool negative, bool withTrillions) {
    std::string body;
    if (magnitude < 10000) {
        body = Grouped(magnitude);
    } else if (magnitude < 1000000) {
        body = Short(magnitude, 1000, "K");
    } else if (magnitude < 1000000000) {
        body = Short(magnitude, 1000000, "M");
    } else if (!withTrillions || magnitude < 1000000000000) {
        body = Short(magnitude, 1000000000, "B");
    } else {
        body = Short(magnitude, 1000000000000, "T");
    }
    return negative && magnitude != 0 ? "-" + body : body;
}

// The magnitude without overflow, the most negative value included.
template <class T>
std::uint64_t Magnitude(T num) {
    return num < 0 ? 0 - static_cast<std::uint64_t>(num) : static_cast<std::uint64_t>(num);
}

}  // namespace

std::string KiloFormatter::KiloFormat(std::int32_t num) {
    return Format(Magnitude(num), num < 0, false);
}

std::string KiloFormatter::KiloFormat(std::int64_t num) {
    return Format(Magnitude(num), num < 0, true);
}

}  // namespace Game::Scripts::Helpers::Extensions
