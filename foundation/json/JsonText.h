#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

// Standard JSON text (RFC 8259) from Engine::Value, for the record serializer and for anything
// else that writes JSON; Engine::StrictJson reads it.
namespace KorvexUtils::JsonText {

// Compact JSON: no white space, map members in their order. Integers are written in decimal,
// doubles in their shortest form that reads back exactly, always with a "." so that the lenient
// reader reads them back as doubles too ("3.0", "1.0e+20"); a non-finite double is written as
// null. Strings are UTF-8, with quotes, backslashes and control characters escaped; bytes that
// are not well-formed UTF-8 are written as U+FFFD.
std::string Write(const Engine::Value& value);

// Pieces of the same text, for writers that build JSON without a Value in between.
void Append(std::string& out, const Engine::Value& value);
void AppendString(std::string& out, std::string_view text);
void AppendUnsigned(std::string& out, uint64_t value);

}  // namespace KorvexUtils::JsonText
