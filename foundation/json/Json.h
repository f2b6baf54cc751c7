#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "engine/core/Value.h"

namespace KorvexUtils {

// The lenient JSON reader of GM replies and remote settings.
class Json {
public:
    // Objects and arrays nested deeper than this make the text unparseable.
    static constexpr int MaxDepth = 512;

    // Reads one value from the start of json and ignores any text after it. Objects become
    // maps in text order (a repeated name keeps the last value in the first one's place),
    // arrays lists, numbers without a "." 64-bit integers and with one doubles; null gives the
    // absent value, Engine::Value's null, as do malformed but complete objects and arrays.
    // Commas are optional and may repeat; an unterminated string ends with the text.
    //
    // Returns std::nullopt when the text cannot be parsed: it is empty, ends inside an object or
    // an array, has a \u escape without four hexadecimal digits, or nests too deep. An absent
    // json gives the absent value.
    static std::optional<Engine::Value> Deserialize(std::optional<std::string_view> json);
    static std::optional<Engine::Value> Deserialize(std::nullptr_t) = delete;
};

}  // namespace KorvexUtils
