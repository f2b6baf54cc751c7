/*
 * Splits label text into styled runs in three passes. Tokenize cuts it into tags and plain
 * stretches, Match marks the tags that have a partner, and ParseRichText walks the tokens with a
 * bold count and a colour stack. Tags left unmatched are appended as ordinary text, so no
 * characters are lost.
 */
#include "engine/ui/RichText.h"

#include <charconv>

namespace Engine {

namespace {

enum class TagKind { None, Bold, Color };

// The source is a view into the caller's text, so tokens must not outlive it. It keeps a tag's
// full spelling, which is what gets shown if the tag stays unmatched.
struct Token {
    std::string_view source;
    TagKind kind = TagKind::None;
    bool closing = false;
    Color color;
    bool matched = false;
};

bool ParseHexColor(std::string_view s, Color& out) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    float c[4] = {1, 1, 1, 1};
    // "#FF8000" runs three rounds and gives 1, 128/255 and 0, leaving alpha at its preset 1; nine
    // characters add a fourth round for alpha.
    for (size_t i = 0; 1 + i * 2 < s.size(); ++i) {
        unsigned byte = 0;
        const char* first = s.data() + 1 + i * 2;
        auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
        // Checking the end rejects a pair such as "1G", where the conversion succeeds but stops
        // after one digit.
        if (ec != std::errc() || end != first + 2) return false;
        c[i] = static_cast<float>(byte) / 255.0f;
    }
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

// Reads the tag at the start of `s` (which begins with '<'); false when it is none.
bool ReadTag(std::string_view s, Token& token) {
    size_t close = s.find('>');
    if (close == std::string_view::npos) return false;
    std::string_view body = s.substr(1, close - 1);
    token.source = s.substr(0, close + 1);
    if (body == "b" || body == "/b") {
        token.kind = TagKind::Bold;
        token.closing = body[0] == '/';
        return true;
    }
    if (body == "/color") {
        token.kind = TagKind::Color;
        token.closing = true;
        return true;
    }
    constexpr std::string_view kColor = "color=";
    if (body.substr(0, kColor.size()) == kColor &&
        ParseHexColor(body.substr(kColor.size()), token.color)) {
        token.kind = TagKind::Color;
        return true;
    }
    return false;
}

Token Plain(std::string_view source) {
    Token t;
    t.source = source;
    return t;
}

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        Token tag;
        // A '<' that starts no tag stays in the plain stretch and the scan moves on one character,
        // so a real tag right behind it is still found.
        if (text[i] != '<' || !ReadTag(text.substr(i), tag)) continue;
        if (i > plainStart) tokens.push_back(Plain(text.substr(plainStart, i - plainStart)));
        tokens.push_back(tag);
        // For a three-character tag at index 4, i becomes 6 and plainStart 7; the loop's own
        // increment then moves i to 7.
        i += tag.source.size() - 1;
        plainStart = i + 1;
    }
    if (plainStart < text.size()) tokens.push_back(Plain(text.substr(plainStart)));
    return tokens;
}

// Pairs opening and closing tags of one kind like brackets.
void Match(std::vector<Token>& tokens, TagKind kind) {
    // A closing tag takes the latest open one. The pointers stay valid because the token vector is
    // not resized here.
    std::vector<Token*> open;
    for (Token& t : tokens) {
        if (t.kind != kind) continue;
        if (!t.closing) {
            open.push_back(&t);
        } else if (!open.empty()) {
            open.back()->matched = true;
            t.matched = true;
            open.pop_back();
        }
    }
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<Token> tokens = Tokenize(text);
    // The kinds are paired separately, so a bold and a colour range may overlap without one
    // enclosing the other.
    Match(tokens, TagKind::Bold);
    Match(tokens, TagKind::Color);

    std::vector<TextRun> runs;
    int bold = 0;
    std::vector<Color> colors;
    auto append = [&](std::string_view s) {
        std::optional<Color> color;
        if (!colors.empty()) color = colors.back();
        if (!runs.empty() && runs.back().bold == (bold > 0) && runs.back().color == color) {
            runs.back().text += s;
        } else {
            runs.push_back({std::string(s), bold > 0, color});
        }
    };
    for (const Token& t : tokens) {
        if (!t.matched) {
            append(t.source);
        } else if (t.kind == TagKind::Bold) {
            // Counting instead of a flag keeps text bold after an inner bold tag closes inside an
            // outer one.
            bold += t.closing ? -1 : 1;
        } else if (t.closing) {
            // A matched closing tag comes after its opening one, so the stack holds a colour here.
            colors.pop_back();
        } else {
            colors.push_back(t.color);
        }
    }
    return runs;
}

}  // namespace Engine
