#pragma once

#include <cstdint>
#include <string_view>

// Number words of the lenient reader, parsed in the C locale with a permissive style: a
// leading or a trailing sign, an exponent, leading zeros. A word that does not parse, or whose
// value does not fit, gives 0.
namespace KorvexUtils::JsonNumber {

// An integer word; an exponent is allowed when the value stays whole ("1e3" is 1000).
int64_t ParseInteger(std::string_view word);

// A word with a decimal point.
double ParseDouble(std::string_view word);

}  // namespace KorvexUtils::JsonNumber
