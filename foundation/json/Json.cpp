#include "foundation/json/Json.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/MapBuilder.h"
#include "foundation/json/JsonNumber.h"
#include "foundation/json/Utf8.h"

namespace KorvexUtils {

namespace {

using Engine::Value;

// NULL is a macro, hence NULL_.
enum class TOKEN {
    NONE = 0,
    CURLY_OPEN = 1,
    CURLY_CLOSE = 2,
    SQUARED_OPEN = 3,
    SQUARED_CLOSE = 4,
    COLON = 5,
    COMMA = 6,
    STRING = 7,
    NUMBER = 8,
    TRUE = 9,
    FALSE = 10,
    NULL_ = 11,
};

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A recursive-descent reader over the text. A failure is sticky: once the text has ended
// where a character was needed (or an escape or the depth was wrong), every further token is
// NONE, so the recursion unwinds and the whole parse reports the failure.
class Parser {
public:
    explicit Parser(std::string_view json) : _json(json) {}

    std::optional<Value> Run() {
        Value value = ParseValue();
        if (_failed) return std::nullopt;
        return value;
    }

private:
    bool AtEnd() const { return _pos >= _json.size(); }
    char Peek() const { return _json[_pos]; }

    // The length of the white-space character at the position, 0 for none.
    std::size_t WhiteSpaceLength() const {
        if (AtEnd()) return 0;
        const auto c = static_cast<unsigned char>(Peek());
        if (c < 0x80) return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
        return Utf8::NonAsciiSpaceLength(_json, _pos);
    }

    bool IsWordBreak() const {
        switch (Peek()) {
            case '{':
            case '}':
            case '[':
            case ']':
            case ',':
            case ':':
            case '"':
                return true;
            default:
                return WhiteSpaceLength() > 0;
        }
    }

    // Looking at the next character fails when the text has already ended.
    void EatWhitespace() {
        if (AtEnd()) {
            _failed = true;
            return;
        }
        while (std::size_t length = WhiteSpaceLength())
            _pos += length;
    }

    // Only called on a character that is not a word break, so the word is never empty.
    std::string_view NextWord() {
        const std::size_t start = _pos;
        while (!AtEnd() && !IsWordBreak())
            ++_pos;
        return _json.substr(start, _pos - start);
    }

    TOKEN NextToken() {
        if (_failed) return TOKEN::NONE;
        EatWhitespace();
        if (_failed || AtEnd()) return TOKEN::NONE;
        switch (Peek()) {
            case '{':
                return TOKEN::CURLY_OPEN;
            case '}':
                ++_pos;
                return TOKEN::CURLY_CLOSE;
            case '[':
                return TOKEN::SQUARED_OPEN;
            case ']':
                ++_pos;
                return TOKEN::SQUARED_CLOSE;
            case ',':
                ++_pos;
                return TOKEN::COMMA;
            case '"':
                return TOKEN::STRING;
            case ':':
                return TOKEN::COLON;
            case '-':
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
                return TOKEN::NUMBER;
            default:
                break;
        }
        const std::string_view word = NextWord();
        if (word == "false") return TOKEN::FALSE;
        if (word == "true") return TOKEN::TRUE;
        if (word == "null") return TOKEN::NULL_;
        return TOKEN::NONE;
    }

    Value ParseValue() { return ParseByToken(NextToken()); }

    Value ParseByToken(TOKEN token) {
        switch (token) {
            case TOKEN::STRING:
                return Value(ParseString());
            case TOKEN::NUMBER:
                return ParseNumber();
            case TOKEN::CURLY_OPEN:
                return ParseObject();
            case TOKEN::SQUARED_OPEN:
                return ParseArray();
            case TOKEN::TRUE:
                return Value(true);
            case TOKEN::FALSE:
                return Value(false);
            default:
                return Value();
        }
    }

    // Counts the nesting of objects and arrays; going past the limit fails the parse.
    class Nesting {
    public:
        explicit Nesting(Parser& parser) : _parser(parser) {
            if (++_parser._depth > Json::MaxDepth) _parser._failed = true;
        }
        ~Nesting() { --_parser._depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& _parser;
    };

    Value ParseObject() {
        Nesting nesting(*this);
        ++_pos;
        Engine::MapBuilder map(_pendingMembers);
        while (true) {
            const TOKEN token = NextToken();
            if (token == TOKEN::COMMA) continue;
            if (token == TOKEN::NONE) return Value();
            if (token == TOKEN::CURLY_CLOSE) return Value(map.Take());
            // The member name is read as a string whatever the token was.
            std::string name = ParseString();
            if (NextToken() != TOKEN::COLON) return Value();
            ++_pos;
            map.Put(std::move(name), ParseValue());
        }
    }

    Value ParseArray() {
        Nesting nesting(*this);
        ++_pos;
        // Items wait on a stack shared by the arrays being read, as members do in MapBuilder,
        // so a finished list is allocated once, at its size.
        const std::size_t start = _pendingItems.size();
        const auto finish = [&](bool complete) {
            const auto first = _pendingItems.begin() + static_cast<std::ptrdiff_t>(start);
            Value list = complete ? Value(Value::List(std::make_move_iterator(first),
                                                      std::make_move_iterator(_pendingItems.end())))
                                  : Value();
            _pendingItems.erase(first, _pendingItems.end());
            return list;
        };
        while (true) {
            const TOKEN token = NextToken();
            if (token == TOKEN::COMMA) continue;
            if (token == TOKEN::NONE) return finish(false);
            if (token == TOKEN::SQUARED_CLOSE) return finish(true);
            // A stray colon is consumed like a stray closing brace, and likewise reads as the
            // absent value; left in place it would be read again forever.
            if (token == TOKEN::COLON) ++_pos;
            _pendingItems.push_back(ParseByToken(token));
        }
    }

    // The text of a string as the UTF-16 code units it stands for: a \u high surrogate
    // waits for what comes next, and joins a \u low surrogate that directly follows it in
    // the text built (escapes that append nothing in between do not part them). Anything
    // else appended, or the end of the string, leaves it alone as U+FFFD.
    class StringText {
    public:
        void Append(std::string_view text) {
            Settle();
            _text += text;
        }
        void Append(char c) {
            Settle();
            _text += c;
        }
        void AppendUnit(char32_t unit) {
            if (IsLowSurrogate(unit) && _high != 0) {
                Utf8::AppendCodePoint(_text, 0x10000 + ((_high - 0xD800) << 10) + (unit - 0xDC00));
                _high = 0;
                return;
            }
            Settle();
            if (IsHighSurrogate(unit))
                _high = unit;
            else
                Utf8::AppendCodePoint(_text,
                                      IsLowSurrogate(unit) ? Utf8::ReplacementCharacter : unit);
        }
        std::string Take() {
            Settle();
            return std::move(_text);
        }

    private:
        void Settle() {
            if (_high == 0) return;
            Utf8::AppendCodePoint(_text, Utf8::ReplacementCharacter);
            _high = 0;
        }
        std::string _text;
        char32_t _high = 0;
    };

    std::string ParseString() {
        // The opening quote (or whatever character stands in its place, a multi-byte one
        // whole).
        if (!AtEnd()) _pos += std::max<std::size_t>(1, Utf8::SequenceLength(_json, _pos));
        StringText text;
        while (!AtEnd()) {
            const std::size_t start = _pos;
            while (!AtEnd() && Peek() != '"' && Peek() != '\\' &&
                   static_cast<unsigned char>(Peek()) < 0x80)
                ++_pos;
            if (_pos > start) text.Append(_json.substr(start, _pos - start));
            if (AtEnd()) break;
            const char c = Peek();
            if (c == '"') {
                ++_pos;
                break;
            }
            if (c == '\\') {
                ++_pos;
                if (AtEnd()) break;
                if (!ParseEscape(text)) break;
                continue;
            }
            // Text that is not well-formed UTF-8 is kept as U+FFFD, one for each bad byte.
            const std::size_t length = Utf8::SequenceLength(_json, _pos);
            if (length == 0) {
                text.AppendUnit(Utf8::ReplacementCharacter);
                ++_pos;
            } else {
                text.Append(_json.substr(_pos, length));
                _pos += length;
            }
        }
        return text.Take();
    }

    // The character after a backslash; false when the parse failed.
    bool ParseEscape(StringText& text) {
        const char c = _json[_pos++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                text.Append(c);
                return true;
            case 'b':
                text.Append('\b');
                return true;
            case 'f':
                text.Append('\f');
                return true;
            case 'n':
                text.Append('\n');
                return true;
            case 'r':
                text.Append('\r');
                return true;
            case 't':
                text.Append('\t');
                return true;
            case 'u':
                return ParseUnicodeEscape(text);
            default:
                // Any other character is dropped whole, a multi-byte one too (a byte that is
                // not well-formed UTF-8 counts as one character).
                if (static_cast<unsigned char>(c) >= 0x80) {
                    if (const std::size_t length = Utf8::SequenceLength(_json, _pos - 1))
                        _pos += length - 1;
                }
                return true;
        }
    }

    // The four hexadecimal digits at `at`, or -1 when the text ends or a digit is not one.
    long HexUnitAt(std::size_t at) const {
        if (at > _json.size() || _json.size() - at < 4) return -1;
        long unit = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = HexDigit(_json[at + i]);
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        return unit;
    }

    // A \u escape is one UTF-16 code unit.
    bool ParseUnicodeEscape(StringText& text) {
        const long unit = HexUnitAt(_pos);
        if (unit < 0) {
            _failed = true;
            return false;
        }
        _pos += 4;
        text.AppendUnit(static_cast<char32_t>(unit));
        return true;
    }

    Value ParseNumber() {
        const std::string_view word = NextWord();
        if (word.find('.') == std::string_view::npos) return Value(JsonNumber::ParseInteger(word));
        return Value(JsonNumber::ParseDouble(word));
    }

    std::string_view _json;
    std::size_t _pos = 0;
    Value::Map _pendingMembers;
    Value::List _pendingItems;
    int _depth = 0;
    bool _failed = false;
};

}  // namespace

std::optional<Engine::Value> Json::Deserialize(std::optional<std::string_view> json) {
    if (!json) return std::optional<Value>(std::in_place);
    return Parser(*json).Run();
}

}  // namespace KorvexUtils
