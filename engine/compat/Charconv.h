#pragma once

// std::to_chars and std::from_chars for integers and floating point alike. The browser
// build's libc++ 13 has them for integers only; there floating point goes through the
// portable forms below, which write and read exactly what the standard ones do.

#include <charconv>
#include <concepts>

namespace Engine {

// The shortest text that reads back as the same value: fixed or scientific ("1e+21",
// "1e-07"), whichever is shorter, fixed on a tie; "inf", "-inf", "nan", "-nan".
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);

template <std::integral T>
std::to_chars_result ToChars(char* first, char* last, T value, int base = 10) {
    return std::to_chars(first, last, value, base);
}

// Reads the longest prefix in from_chars' general format: an optional '-', digits with an
// optional point and exponent, or inf, infinity, nan, nan(chars), case-insensitive. No
// leading blanks, '+' or hex. A value out of range leaves `value` as it was.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

template <std::integral T>
std::from_chars_result FromChars(const char* first, const char* last, T& value, int base = 10) {
    return std::from_chars(first, last, value, base);
}

namespace Charconv {

// The portable forms (snprintf and strtod), used where the standard library has no floating
// point overloads; public so that the tests can hold them against the standard ones.
std::to_chars_result PortableToChars(char* first, char* last, double value);
std::to_chars_result PortableToChars(char* first, char* last, float value);
std::from_chars_result PortableFromChars(const char* first, const char* last, double& value);
std::from_chars_result PortableFromChars(const char* first, const char* last, float& value);

}  // namespace Charconv

}  // namespace Engine
