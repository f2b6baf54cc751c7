#include "foundation/json/JsonNumber.h"

#include <limits>
#include <string>

#include "engine/compat/Charconv.h"

namespace KorvexUtils::JsonNumber {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The parts of a number word: sign, digits before and after the point, exponent.
struct NumberParts {
    bool negative = false;
    std::string_view whole;
    std::string_view fraction;
    bool hasPoint = false;
    bool exponentNegative = false;
    std::string_view exponent;
};

// Splits a word of the form [sign] digits [. digits] [e [sign] digits] [sign], with at most one
// sign around the mantissa and at least one mantissa digit.
bool Split(std::string_view word, NumberParts& parts) {
    std::size_t i = 0;
    bool leadingSign = false;
    if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
        parts.negative = word[i] == '-';
        leadingSign = true;
        ++i;
    }
    auto digits = [&] {
        const std::size_t start = i;
        while (i < word.size() && IsDigit(word[i]))
            ++i;
        return word.substr(start, i - start);
    };
    parts.whole = digits();
    if (i < word.size() && word[i] == '.') {
        parts.hasPoint = true;
        ++i;
        parts.fraction = digits();
    }
    if (parts.whole.empty() && parts.fraction.empty()) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '-' || word[i] == '+')) {
            parts.exponentNegative = word[i] == '-';
            ++i;
        }
        parts.exponent = digits();
        if (parts.exponent.empty()) return false;
    }
    if (!leadingSign && i < word.size() && (word[i] == '-' || word[i] == '+')) {
        parts.negative = word[i] == '-';
        ++i;
    }
    return i == word.size();
}

// The exponent's value, saturated beyond the word's length: no larger exponent can give a whole
// number of at most 19 digits from the word's digits.
int64_t ExponentValue(const NumberParts& parts, std::size_t wordLength) {
    const auto limit = static_cast<int64_t>(wordLength) + 20;
    int64_t e = 0;
    for (char c : parts.exponent) {
        e = e * 10 + (c - '0');
        if (e > limit) break;
    }
    return parts.exponentNegative ? -e : e;
}

}  // namespace

int64_t ParseInteger(std::string_view word) {
    NumberParts parts;
    if (!Split(word, parts) || parts.hasPoint) return 0;
    std::string_view digits = parts.whole;
    while (!digits.empty() && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.empty()) return 0;
    int64_t exponent = ExponentValue(parts, word.size());
    // A negative exponent may only remove trailing zeros.
    while (exponent < 0 && !digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    if (exponent < 0 || static_cast<int64_t>(digits.size()) + exponent > 19) return 0;
    // At most 19 digits: the magnitude always fits in an unsigned 64-bit number.
    uint64_t magnitude = 0;
    for (char c : digits)
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    for (int64_t k = 0; k < exponent; ++k)
        magnitude *= 10;
    constexpr uint64_t maxPositive = std::numeric_limits<int64_t>::max();
    if (parts.negative) {
        if (magnitude > maxPositive + 1) return 0;
        return magnitude == maxPositive + 1 ? std::numeric_limits<int64_t>::min()
                                            : -static_cast<int64_t>(magnitude);
    }
    return magnitude > maxPositive ? 0 : static_cast<int64_t>(magnitude);
}

double ParseDouble(std::string_view word) {
    NumberParts parts;
    if (!Split(word, parts)) return 0.0;
    // Rebuild the number in the form that FromChars reads.
    std::string clean;
    clean.reserve(word.size() + 2);
    if (parts.negative) clean += '-';
    if (parts.whole.empty()) clean += '0';
    clean += parts.whole;
    if (!parts.fraction.empty()) {
        clean += '.';
        clean += parts.fraction;
    }
    if (!parts.exponent.empty()) {
        clean += parts.exponentNegative ? "e-" : "e";
        clean += parts.exponent;
    }
    double value = 0.0;
    const auto [end, error] = Engine::FromChars(clean.data(), clean.data() + clean.size(), value);
    if (error != std::errc() || end != clean.data() + clean.size()) return 0.0;
    return value;
}

}  // namespace KorvexUtils::JsonNumber
