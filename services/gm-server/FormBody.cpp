/*
 * Turns a URL-encoded body into decoded name and value pairs and finds them by name. ParseForm
 * cuts the raw text at '&' and '=' first and decodes the pieces after, so an escaped %26 or %3D
 * stays part of a value. The first bad piece ends the parse and no fields are returned.
 */
#include "services/gm-server/FormBody.h"

namespace GmServer {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] != '%') {
            out += text[i];
        } else {
            const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0) return std::nullopt;
            // %41 gives 4 * 16 + 1 = 65, 'A'.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

}  // namespace

std::optional<Fields> ParseForm(std::string_view body, std::string& error) {
    Fields fields;
    if (body.empty()) return fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = body.find('&', start);
        // After a trailing '&' start equals the body's size, which substr allows; the empty pair
        // then fails below, so "a=1&" is refused at byte 4.
        const std::string_view pair = body.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            error = "a form field without '=' at byte " + std::to_string(start);
            return std::nullopt;
        }
        auto name = Decode(pair.substr(0, equals));
        // Later '=' signs belong to the value: "a=b=c" gives "b=c".
        auto value = Decode(pair.substr(equals + 1));
        if (!name || !value) {
            error = "a broken %-escape in the form field at byte " + std::to_string(start);
            return std::nullopt;
        }
        fields.emplace_back(std::move(*name), std::move(*value));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

// Points into `fields`, so it is valid only while they live unchanged; null when no name matches.
const std::string* Find(const Fields& fields, std::string_view name) {
    for (const auto& [n, v] : fields) {
        if (n == name) return &v;
    }
    return nullptr;
}

}  // namespace GmServer
