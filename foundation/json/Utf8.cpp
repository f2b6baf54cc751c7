/*
 * Encodes code points as UTF-8 and checks byte sequences before they are decoded. Decode itself
 * checks nothing, so its callers first establish the length: SequenceLength tests lead byte,
 * remaining size and continuation bytes, and NonAsciiSpaceLength relies on that result.
 */
#include "foundation/json/Utf8.h"

namespace KorvexUtils::Utf8 {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Decodes the sequence of two to four bytes at text[at], whose bytes are known to fit.
char32_t Decode(std::string_view text, std::size_t at, std::size_t length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (length) {
        case 2:
            return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) |
                   (byte(2) & 0x3F);
        default:
            return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
                   (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

bool IsUnicodeSpace(char32_t c) {
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Requires at < text.size(), since the lead byte is read at once. C0 and C1 could only begin
// overlong forms and F5 upward would exceed U+10FFFF, so neither counts as a lead byte.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
    const std::size_t left = text.size() - at;
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t length;
    if (c < 0x80)
        return 1;
    else if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        length = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        length = 4;
    else
        return 0;
    // Tested before the loop so that no continuation byte is read past the end.
    if (left < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + i]))) return 0;
    }
    // The lead byte alone cannot rule out every bad form: E0 80 80 decodes to 0 (overlong), ED A0
    // 80 to the surrogate U+D800, and F4 90 80 80 to 0x110000. Two-byte forms need no such test,
    // as C2 already starts at U+0080.
    const char32_t decoded = Decode(text, at, length);
    if ((length == 3 && decoded < 0x800) || (decoded >= 0xD800 && decoded <= 0xDFFF) ||
        (length == 4 && (decoded < 0x10000 || decoded > 0x10FFFF)))
        return 0;
    return length;
}

std::size_t NonAsciiSpaceLength(std::string_view text, std::size_t at) {
    const std::size_t length = SequenceLength(text, at);
    // A length above 1 excludes both malformed input (0) and ASCII (1), neither of which Decode
    // can handle.
    return length > 1 && IsUnicodeSpace(Decode(text, at, length)) ? length : 0;
}

}  // namespace KorvexUtils::Utf8
