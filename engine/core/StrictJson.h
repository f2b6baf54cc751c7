#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"

// The reader of JSON that must be standard (RFC 8259): data files, stored records.
namespace Engine::StrictJson {

// Objects and arrays nested deeper than this are refused, so that no text can exhaust the
// stack of the code that walks what was read.
inline constexpr int MaxDepth = 512;

// Reads text that must be exactly one JSON value. A repeated member name keeps the last
// value in the first one's place; integers beyond 64 bits become doubles; a number beyond
// a double's range is refused. On failure returns std::nullopt and sets `error` to
// "<source>:<line>:<column>: <what is wrong>", the line and column (from 1, in bytes) of
// where the text went wrong.
std::optional<Value> Read(std::string_view text, std::string_view source, std::string& error);

}  // namespace Engine::StrictJson
