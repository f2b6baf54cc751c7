/*
 * Turns name and value pairs into a form body, and single texts into URL parts, through one shared
 * byte-wise escape.
 */
#include "engine/platform/HttpForm.h"

namespace Engine {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

std::string Escape(std::string_view text, bool blankAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, a byte from 0x80 up is negative, and without this cast c >> 4
        // would index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else if (c == ' ' && blankAsPlus) {
            out += '+';
        } else {
            out += '%';
            // The high four bits come first: '/' is 0x2F, so kHex[2] and kHex[15] give %2F.
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

void HttpForm::AddField(std::string name, std::string value) {
    _fields.emplace_back(std::move(name), std::move(value));
}

std::string HttpForm::Encode() const {
    std::string body;
    for (const auto& [name, value] : _fields) {
        // Even an empty name and value add '=', so body is empty only before the first field.
        if (!body.empty()) body += '&';
        body += EncodeComponent(name);
        body += '=';
        body += EncodeComponent(value);
    }
    return body;
}

std::string HttpForm::EncodeComponent(std::string_view text) {
    return Escape(text, true);
}

std::string HttpForm::PercentEncode(std::string_view text) {
    return Escape(text, false);
}

}  // namespace Engine
