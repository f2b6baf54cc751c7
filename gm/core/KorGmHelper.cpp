/*
 * Turns service replies and loosely typed values into checked C++ values, and values back into
 * text. GetServerResult sends the return code through TextForm and ParseInt32, so a code sent as a
 * number or as a text is judged alike. The number parsers share ParseWhole and report failure as
 * an empty optional.
 */
#include "gm/core/KorGmHelper.h"

#include <cmath>
#include <limits>

#include "engine/compat/Charconv.h"
#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"

namespace KorvexGM {

namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// from_chars reads a leading '-' but not a '+'.
std::string_view DropPlus(std::string_view text) {
    // A plus followed by a minus stays, so "+-5" is refused instead of being read as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    return text;
}

// The text must be used up to its end: " +42 " gives 42, while "42x", a blank text or a number out
// of T's range gives nothing.
template <class T>
std::optional<T> ParseWhole(std::string_view text) {
    text = DropPlus(Trim(text));
    T value{};
    const auto [end, error] = Engine::FromChars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

bool KorGmHelper::GetServerResult(std::string_view response, Engine::Value& result) {
    const std::optional<Engine::Value> parsed = KorvexUtils::Json::Deserialize(response);
    if (!parsed) {
        Log.Error("Response CAN NOT be parsed: " + std::string(response));
        result = Engine::Value();
        return false;
    }
    result = parsed->IsMap() ? *parsed : Engine::Value();
    // Stays -1 in the log when the reply has no return code.
    int32_t returnCode = -1;
    const Engine::Value* code = result.Find("ServerReturnCode");
    if (code != nullptr) {
        const std::optional<int32_t> number = ParseInt32(TextForm(*code));
        // An unreadable code is logged as 0 but still fails, because success also needs a parsed
        // number; the raw text added to the message tells the two apart.
        returnCode = number.value_or(0);
        if (number && *number == 0) return true;
    }
    std::string message = "Server Error! ServerReturnCode: " + std::to_string(returnCode);
    if (code != nullptr) message += " result[\"ServerReturnCode\"] = " + TextForm(*code);
    Log.Error(message);
    return false;
}

std::string KorGmHelper::TextForm(const Engine::Value& value) {
    switch (value.kind()) {
        case Engine::Value::Kind::Null:
            return {};
        case Engine::Value::Kind::Bool:
            return value.AsBool() ? "True" : "False";
        case Engine::Value::Kind::Int:
            return std::to_string(value.AsInt());
        case Engine::Value::Kind::Double:
            return FormatDouble(value.AsDouble());
        case Engine::Value::Kind::String:
            return value.AsString();
        case Engine::Value::Kind::List:
        case Engine::Value::Kind::Map:
            return KorvexUtils::JsonText::Write(value);
    }
    return {};
}

std::optional<int32_t> KorGmHelper::ParseInt32(std::string_view text) {
    return ParseWhole<int32_t>(text);
}

std::optional<int64_t> KorGmHelper::ParseInt64(std::string_view text) {
    return ParseWhole<int64_t>(text);
}

std::optional<float> KorGmHelper::ParseFloat(std::string_view text) {
    const std::optional<float> value = ParseWhole<float>(text);
    // Words such as "inf" and "nan" can parse as floats, so they are turned away here.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<bool> KorGmHelper::ParseBool(std::string_view text) {
    text = Trim(text);
    const auto equalsIgnoringCase = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const char c =
                text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
            // Only the text is lowered, so the word passed in must already be lower case.
            if (c != word[i]) return false;
        }
        return true;
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

std::optional<int32_t> KorGmHelper::ToInt32(const Engine::Value& value) {
    // Both limits are exact as doubles, so the comparisons below lose nothing at the edges.
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    if (value.IsInt()) {
        const int64_t i = value.AsInt();
        if (i < low || i > high) return std::nullopt;
        return static_cast<int32_t>(i);
    }
    if (value.IsDouble()) {
        // Rounding comes before the range test, so 2147483647.4 is accepted as 2147483647. In the
        // default rounding mode 2.5 gives 2 and 3.5 gives 4.
        const double rounded = std::nearbyint(value.AsDouble());
        if (!std::isfinite(rounded) || rounded < low || rounded > high) return std::nullopt;
        return static_cast<int32_t>(rounded);
    }
    // Text is not rounded: "2.5" gives nothing, though the double 2.5 gives 2.
    if (value.IsString()) return ParseInt32(value.AsString());
    return std::nullopt;
}

std::string KorGmHelper::FormatFloat(float value) {
    if (!std::isfinite(value)) return FormatDouble(value);
    char buffer[64];
    // Formatted as a float, since widening 1.1f to double first would print the extra digits of
    // its binary value.
    const auto [end, error] = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "NaN";
    return std::string(buffer, end);
}

std::string KorGmHelper::FormatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto [end, error] = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc()) return "NaN";
    // The buffer has no terminating zero, so the end pointer sets the length.
    return std::string(buffer, end);
}

}  // namespace KorvexGM
