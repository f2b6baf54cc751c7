#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

// Standard JSON text (RFC 8259) to and from Engine::Value, for the record serializer and for
// anything else that writes JSON or must read it strictly.
namespace KorvexUtils::JsonText {

// Compact JSON: no white space, map members in their order. Integers are written in decimal,
// doubles in their shortest form that reads back exactly, always with a "." so that the lenient
// reader reads them back as doubles too ("3.0", "1.0e+20"); a non-finite double is written as
// null. Strings are UTF-8, with quotes, backslashes and control characters escaped; bytes that
// are not well-formed UTF-8 are written as U+FFFD.
std::string Write(const Engine::Value& value);

// Reads text that must be exactly one JSON value, nested at most Json::MaxDepth deep. A
// repeated member name keeps the last value in the first one's place; integers that do not
// fit in 64 bits become doubles. On failure returns std::nullopt and, if error is given, puts
// a message there that says where the text went wrong.
std::optional<Engine::Value> Parse(std::string_view text, std::string* error = nullptr);

}  // namespace KorvexUtils::JsonText
