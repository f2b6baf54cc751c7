/*
 * Turns float and double values into short text that reads back exactly, and parses such text.
 * ToChars and FromChars use the standard library where it supports this, and otherwise the
 * portable versions built on snprintf, strtof and strtod. For output, Shortest takes its digits
 * from ShortestDecimal, lays them out in fixed and scientific form and lets Put copy the shorter
 * one. For input, Read finds where the number ends and gives only that stretch to Parse.
 */
#include "engine/compat/Charconv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Engine {

namespace Charconv {

namespace {

// Enough significant digits for every value of the type to read back exactly.
template <class T>
constexpr int MaxDigits = sizeof(T) == sizeof(float) ? 9 : 17;

// A float is parsed by strtof directly, since going through double would round twice and could
// land on a neighbouring value.
template <class T>
T Parse(const char* text, char** end) {
    if constexpr (sizeof(T) == sizeof(float)) {
        return std::strtof(text, end);
    } else {
        return std::strtod(text, end);
    }
}

template <class T>
T Parse(const char* text) {
    return Parse<T>(text, nullptr);
}

// Writes nothing when the text does not fit, and adds no terminating null.
std::to_chars_result Put(char* first, char* last, std::string_view text) {
    if (static_cast<std::size_t>(last - first) < text.size())
        return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// A value's significant digits and the power of ten of the first one.
struct Decimal {
    // 1234.5 is held as digits "12345" with exponent 3; the sign is not kept here.
    std::string digits;
    int exponent = 0;
};

// Rebuilds the text, so digits "15" with exponent -1 are tested as "1.5e-1". A single digit gives
// "5.e3", which strtod accepts too.
template <class T>
bool ReadsBackAs(const Decimal& decimal, T value) {
    std::string text = value < 0 ? "-" : "";
    text += decimal.digits.front();
    text += '.';
    text.append(decimal.digits, 1);
    text += 'e';
    text += std::to_string(decimal.exponent);
    return Parse<T>(text.c_str()) == value;
}

// The fewest significant digits that read back as the value; of those, the closest.
template <class T>
Decimal ShortestDecimal(T value) {
    // Expects a finite, non-zero value; Shortest deals with the others first.
    Decimal decimal;
    for (int count = 1;; ++count) {
        // The closest decimal with this many digits, "[-]d.ddde[+-]xx".
        char text[48];
        std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
        const std::string_view view(text);
        const std::size_t start = view.front() == '-' ? 1 : 0;
        const std::size_t e = view.find('e');
        decimal.digits.assign(view.substr(start, e - start));
        if (decimal.digits.size() > 1) decimal.digits.erase(1, 1);  // the point
        decimal.exponent = std::atoi(text + e + 1);
        // At MaxDigits the text is known to read back, which also guarantees that the loop ends.
        if (count == MaxDigits<T> || ReadsBackAs(decimal, value)) return decimal;
        // Next to a power of two the gap to the smaller neighbour is half the gap to the
        // larger one, so the closest decimal may fall outside while the next one up (away
        // from zero) still reads back.
        Decimal up = decimal;
        // Adds one to the last digit, with carry: "199" becomes "200". When all digits are nines,
        // "99" with exponent 1 turns to "00", then "100", and is cut to "10" with exponent 2,
        // keeping the digit count.
        std::size_t i = up.digits.size();
        while (i > 0 && up.digits[i - 1] == '9')
            up.digits[--i] = '0';
        if (i == 0) {
            up.digits.insert(up.digits.begin(), '1');
            up.digits.pop_back();
            ++up.exponent;
        } else {
            ++up.digits[i - 1];
        }
        if (ReadsBackAs(up, value)) return up;
    }
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value) {
    if (std::isnan(value)) return Put(first, last, std::signbit(value) ? "-nan" : "nan");
    if (std::isinf(value)) return Put(first, last, value < 0 ? "-inf" : "inf");
    // Negative zero is not less than zero, so the sign test further down would lose its minus.
    if (value == 0) return Put(first, last, std::signbit(value) ? "-0" : "0");

    const Decimal decimal = ShortestDecimal(value);
    const std::string& mantissa = decimal.digits;
    const int exponent = decimal.exponent;
    const bool negative = value < 0;
    const int digits = static_cast<int>(mantissa.size());

    std::string shortScientific = negative ? "-" : "";
    shortScientific += mantissa.front();
    if (mantissa.size() > 1) {
        shortScientific += '.';
        shortScientific.append(mantissa, 1);
    }
    shortScientific += exponent < 0 ? "e-" : "e+";
    // The exponent has at least two digits, as in "1e+05".
    if (std::abs(exponent) < 10) shortScientific += '0';
    shortScientific += std::to_string(std::abs(exponent));

    std::string fixed;
    // True when no digit falls after the point. The largest double has 309 digits before it, which
    // fits the buffer.
    if (exponent >= digits - 1) {
        // A whole number: of the texts this long, the exact one is the closest.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        fixed = whole;
    } else {
        fixed = negative ? "-" : "";
        if (exponent >= 0) {
            // For "12345" with exponent 3, the first four digits go before the point: "1234.5".
            fixed.append(mantissa, 0, static_cast<std::size_t>(exponent) + 1);
            fixed += '.';
            fixed.append(mantissa, static_cast<std::size_t>(exponent) + 1);
        } else {
            fixed += "0.";
            // For 0.05 the exponent is -2, so one zero goes between the point and the 5.
            fixed.append(static_cast<std::size_t>(-exponent - 1), '0');
            fixed += mantissa;
        }
    }
    // A tie goes to fixed: 10000 and "1e+04" both take five characters, so 10000 is written, while
    // 100000 becomes "1e+05".
    return Put(first, last, fixed.size() <= shortScientific.size() ? fixed : shortScientific);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of `word` at the start of [p, last), compared case-insensitively; 0 if absent.
std::size_t Starts(const char* p, const char* last, std::string_view word) {
    // `word` must be in lower case, since only the input is folded.
    if (static_cast<std::size_t>(last - p) < word.size()) return 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
        if (c != word[i]) return 0;
    }
    return word.size();
}

template <class T>
std::from_chars_result Read(const char* first, const char* last, T& value) {
    // Leading spaces and a plus sign are not skipped, so they end in invalid_argument.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    bool nonZeroDigit = false;
    if (const std::size_t inf = Starts(p, last, "inf")) {
        p += inf;
        p += Starts(p, last, "inity");
    } else if (const std::size_t nan = Starts(p, last, "nan")) {
        p += nan;
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') ||
                                 (*q >= 'A' && *q <= 'Z')))
                ++q;
            // The bracketed part counts only when it is closed; otherwise the number ends right
            // after "nan".
            if (q != last && *q == ')') p = q + 1;
        }
    } else {
        // Counting digits on both sides of the point accepts "5." and ".5" but rejects a lone "."
        // or "-".
        std::size_t digitCount = 0;
        for (; p != last && IsDigit(*p); ++p, ++digitCount)
            nonZeroDigit = nonZeroDigit || *p != '0';
        if (p != last && *p == '.') {
            ++p;
            for (; p != last && IsDigit(*p); ++p, ++digitCount)
                nonZeroDigit = nonZeroDigit || *p != '0';
        }
        if (digitCount == 0) return {first, std::errc::invalid_argument};
        if (p != last && (*p == 'e' || *p == 'E')) {
            const char* q = p + 1;
            if (q != last && (*q == '+' || *q == '-')) ++q;
            // An exponent needs at least one digit: "1e+" reads as 1 and stops at the 'e'.
            if (q != last && IsDigit(*q)) {
                while (q != last && IsDigit(*q))
                    ++q;
                p = q;
            }
        }
    }

    // The copy supplies the terminating null that Parse needs and stops strtod from reading on; of
    // "0x10" only "0" is passed.
    const std::string text(first, p);
    errno = 0;
    const T result = Parse<T>(text.c_str());
    // ERANGE alone is not enough, as it may also be set for tiny values that are still
    // representable. Only overflow to infinity, or a non-zero number that became zero, is an
    // error, and then `value` is left untouched.
    if (errno == ERANGE && (std::isinf(result) || (result == 0 && nonZeroDigit)))
        return {p, std::errc::result_out_of_range};
    value = result;
    return {p, std::errc()};
}

}  // namespace

// Compiled whichever branch below is chosen, so the portable versions can be called directly as
// well.
std::to_chars_result PortableToChars(char* first, char* last, double value) {
    return Shortest(first, last, value);
}

std::to_chars_result PortableToChars(char* first, char* last, float value) {
    return Shortest(first, last, value);
}

std::from_chars_result PortableFromChars(const char* first, const char* last, double& value) {
    return Read(first, last, value);
}

std::from_chars_result PortableFromChars(const char* first, const char* last, float& value) {
    return Read(first, last, value);
}

}  // namespace Charconv

#if defined(__cpp_lib_to_chars)

// Without a format argument, std::to_chars also gives the shortest text that reads back and
// prefers fixed on a tie.
std::to_chars_result ToChars(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}

#else

// Same signatures and result types as the branch above, so callers do not depend on which one is
// built.
std::to_chars_result ToChars(char* first, char* last, double value) {
    return Charconv::PortableToChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return Charconv::PortableToChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Charconv::PortableFromChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Charconv::PortableFromChars(first, last, value);
}

#endif

}  // namespace Engine
