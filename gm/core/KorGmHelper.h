#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "foundation/log/KorLog.h"

namespace KorvexGM {

// Judges GM replies, and reads the values in them the way the service's texts are meant.
class KorGmHelper {
public:
    // True only for a JSON object whose "ServerReturnCode" reads as the integer 0. `result` gets
    // the parsed object, or null when the text is not a JSON object. On false the reason has
    // been written to the log.
    static bool GetServerResult(std::string_view response, Engine::Value& result);

    // The text form of a value: null gives "" (so it never parses as anything), booleans
    // "True"/"False", integers decimal, doubles their shortest exact form in the C locale,
    // strings themselves, lists and maps compact JSON.
    static std::string TextForm(const Engine::Value& value);

    // Number and boolean texts as the service writes them: blanks around them are allowed, and
    // a leading sign for numbers; nothing else.
    static std::optional<int32_t> ParseInt32(std::string_view text);
    static std::optional<int64_t> ParseInt64(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);  // finite values only
    static std::optional<bool> ParseBool(std::string_view text);    // "true"/"false", any case

    // A number converted to a 32-bit integer: integers as they are, doubles rounded with halves
    // to even, numeric text parsed; nothing for anything else or out of range.
    static std::optional<int32_t> ToInt32(const Engine::Value& value);

    // The shortest text that reads back as the same float, in the C locale ("1.1", "2").
    static std::string FormatFloat(float value);
    static std::string FormatDouble(double value);

private:
    static inline const KorvexLog::KorLog Log{"KorGmHelper", KorvexLog::DebugLevels::Info};
};

}  // namespace KorvexGM
