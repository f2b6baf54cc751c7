/*
 * Turns a Value into compact JSON by walking it recursively and appending to one output string, so
 * nested values need no strings of their own. WriteValue picks the form by kind, and map names go
 * through the same escaping as string values. The public functions are thin entries to these
 * helpers; the Append ones add to what the caller's string already holds and place no commas
 * between pieces.
 */
#include <cmath>
#include <string_view>

#include "engine/compat/Charconv.h"
#include "foundation/json/JsonText.h"
#include "foundation/json/Utf8.h"

namespace KorvexUtils::JsonText {

namespace {

using Engine::Value;

void WriteInteger(std::string& out, int64_t value) {
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not checked.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void WriteUnsigned(std::string& out, uint64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void WriteDouble(std::string& out, double value) {
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    const auto result = Engine::ToChars(buffer, buffer + sizeof buffer, value);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (text.find('.') != std::string_view::npos) {
        out += text;
        return;
    }
    // Without a point the ".0" must go before any exponent: "1e+20" splits at index 1 into "1" and
    // "e+20", giving "1.0e+20". For "3" the search finds nothing, so the first substr takes the
    // whole text and only ".0" is added.
    const std::size_t exponent = text.find('e');
    out += text.substr(0, exponent);
    out += ".0";
    if (exponent != std::string_view::npos) out += text.substr(exponent);
}

// Copies runs of plain ASCII in one append and stops only at a byte that needs a decision: a
// control character, quote, backslash or non-ASCII byte.
void WriteString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size()) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative and pass
            // for control characters.
            const auto c = static_cast<unsigned char>(text[i]);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++i;
        }
        out.append(text, start, i - start);
        if (i == text.size()) break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8::SequenceLength(text, i);
            // Zero means no well-formed sequence starts here. Skipping a single byte gives one
            // U+FFFD for each bad byte and lets the next good character be picked up.
            if (length == 0) {
                Utf8::AppendCodePoint(out, Utf8::ReplacementCharacter);
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        ++i;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
                break;
        }
    }
    out += '"';
}

void WriteValue(std::string& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            out += "null";
            break;
        case Value::Kind::Bool:
            out += value.AsBool() ? "true" : "false";
            break;
        case Value::Kind::Int:
            WriteInteger(out, value.AsInt());
            break;
        case Value::Kind::Double:
            WriteDouble(out, value.AsDouble());
            break;
        case Value::Kind::String:
            WriteString(out, value.AsString());
            break;
        case Value::Kind::List: {
            out += '[';
            bool first = true;
            for (const Value& item : value.AsList()) {
                if (!first) out += ',';
                first = false;
                // Recurses once for each level of nesting, with no depth limit here. The reader
                // stops at Json::MaxDepth, so a deeper value can be written but not read back.
                WriteValue(out, item);
            }
            out += ']';
            break;
        }
        case Value::Kind::Map: {
            out += '{';
            bool first = true;
            // Members are written in the map's own order, without sorting, so equal members in a
            // different order give different text.
            for (const auto& [name, item] : value.AsMap()) {
                if (!first) out += ',';
                first = false;
                WriteString(out, name);
                out += ':';
                WriteValue(out, item);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

std::string Write(const Engine::Value& value) {
    std::string out;
    WriteValue(out, value);
    return out;
}

void Append(std::string& out, const Engine::Value& value) {
    WriteValue(out, value);
}

void AppendString(std::string& out, std::string_view text) {
    WriteString(out, text);
}

void AppendUnsigned(std::string& out, uint64_t value) {
    WriteUnsigned(out, value);
}

}  // namespace KorvexUtils::JsonText
