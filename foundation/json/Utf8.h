#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers of the JSON readers and the writer.
namespace KorvexUtils::Utf8 {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate).
void AppendCodePoint(std::string& out, char32_t codePoint);

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0 when the bytes
// there do not form one (stray continuation bytes, overlong forms, surrogates, cut-off ends).
std::size_t SequenceLength(std::string_view text, std::size_t at);

// The length of the white-space character beyond ASCII (U+0085, the Unicode space and
// separator characters) that starts at text[at], or 0 when there is none.
std::size_t NonAsciiSpaceLength(std::string_view text, std::size_t at);

}  // namespace KorvexUtils::Utf8
