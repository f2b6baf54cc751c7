// The lenient reader against a plain reading of the same rules, on seeded random documents
// and mutations of them. The plain reader goes one character at a time, builds strings as
// UTF-16 code units (a \u escape is one unit, and units that pair up once the string is
// complete form one character) and maps with Value::Set; it keeps nothing between objects.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json/Json.h"
#include "foundation/json/JsonNumber.h"
#include "foundation/json/Utf8.h"
#include "tests/foundation/json/ValuePrinter.h"

namespace {

using Engine::Value;
using KorvexUtils::Json;
namespace Utf8 = KorvexUtils::Utf8;

// None stands both for white space that ran to the end and for an unknown word. A failed parse
// also yields None, but the failure itself is kept in _failed.
enum class Token {
    None,
    CurlyOpen,
    CurlyClose,
    SquaredOpen,
    SquaredClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null
};

// A recursive descent over one cursor, _at, which every method reads or moves. NextToken picks the
// kind of value, ParseByToken hands over to the matching method, and that method leaves the cursor
// just after what it took. The text is held as a view, so it must outlive the reader.
class PlainReader {
public:
    explicit PlainReader(std::string_view text) : _text(text) {}

    // Reads a single value and ignores what follows it. The failure flag is checked after the
    // recursion has unwound, so a partly built value never gets out.
    std::optional<Value> Run() {
        Value value = ParseValue();
        if (_failed) return std::nullopt;
        return value;
    }

private:
    bool AtEnd() const { return _at >= _text.size(); }
    // Callers must have ruled out AtEnd first, as there is no bounds check here.
    char Peek() const { return _text[_at]; }
    // One character: an ASCII byte, a well-formed UTF-8 sequence, or a byte that is neither.
    std::size_t CharLength() const {
        // SequenceLength gives 0 for a byte that starts no well-formed sequence. The minimum of 1
        // keeps the cursor moving past such a byte, which would otherwise hold the loops in place
        // for ever.
        return std::max<std::size_t>(1, Utf8::SequenceLength(_text, _at));
    }
    // Joins the payload bits of the sequence at the cursor: C3 A9 gives 0x03 << 6 | 0x29, which is
    // E9. A byte outside a well-formed sequence becomes the replacement character, one for each
    // such byte.
    char32_t CodePoint() const {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(_text[_at + i]); };
        switch (Utf8::SequenceLength(_text, _at)) {
            case 1:
                return byte(0);
            case 2:
                return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
            case 3:
                return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
            case 4:
                return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                       (byte(3) & 0x3Fu);
            default:
                return Utf8::ReplacementCharacter;
        }
    }
    bool IsSpace() const {
        const char c = Peek();
        // The range from tab to carriage return also takes in line feed, vertical tab and form
        // feed.
        return c == ' ' || (c >= '\t' && c <= '\r') || Utf8::NonAsciiSpaceLength(_text, _at) > 0;
    }
    bool IsWordBreak() const {
        return std::string_view("{}[],:\"").find(Peek()) != std::string_view::npos || IsSpace();
    }
    // Stops before the break and leaves it unread, so a bracket or comma right after a word is
    // still there for the next token.
    std::string NextWord() {
        std::string word;
        while (!AtEnd() && !IsWordBreak()) {
            word += _text.substr(_at, CharLength());
            _at += CharLength();
        }
        return word;
    }

    // Closing brackets, commas and words are consumed here. Opening brackets, quotes, colons and
    // the first character of a number are left at the cursor, because the method that handles them
    // steps over or rereads them.
    Token NextToken() {
        // After a failure every further request gives None, which makes the object and array loops
        // return and lets the whole recursion unwind.
        if (_failed) return Token::None;
        // Looking for a token where the text has ended is what fails a parse.
        if (AtEnd()) {
            _failed = true;
            return Token::None;
        }
        while (!AtEnd() && IsSpace())
            _at += CharLength();
        // Running out after white space is not a failure: "[1,2" cannot be parsed, while "[1,2 "
        // gives an absent value.
        if (AtEnd()) return Token::None;
        switch (Peek()) {
            case '{':
                return Token::CurlyOpen;
            case '}':
                ++_at;
                return Token::CurlyClose;
            case '[':
                return Token::SquaredOpen;
            case ']':
                ++_at;
                return Token::SquaredClose;
            case ',':
                ++_at;
                return Token::Comma;
            case '"':
                return Token::String;
            case ':':
                return Token::Colon;
            default:
                break;
        }
        if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9')) return Token::Number;
        // The word is consumed even when it is unknown, so reading in an enclosing value goes on
        // after it.
        const std::string word = NextWord();
        if (word == "false") return Token::False;
        if (word == "true") return Token::True;
        if (word == "null") return Token::Null;
        return Token::None;
    }

    Value ParseValue() { return ParseByToken(NextToken()); }

    // Tokens that start no value give an absent one. Since NextToken has already taken a comma,
    // {"a":,"b":1} gives "a" an absent value and goes on at "b".
    Value ParseByToken(Token token) {
        switch (token) {
            case Token::String:
                return Value(ParseString());
            case Token::Number: {
                const std::string word = NextWord();
                // The point alone decides the type: "1e3" becomes the integer 1000, while "1.0"
                // stays a double.
                if (word.find('.') == std::string::npos)
                    return Value(KorvexUtils::JsonNumber::ParseInteger(word));
                return Value(KorvexUtils::JsonNumber::ParseDouble(word));
            }
            case Token::CurlyOpen:
                return Nested([&] { return ParseObject(); });
            case Token::SquaredOpen:
                return Nested([&] { return ParseArray(); });
            case Token::True:
                return Value(true);
            case Token::False:
                return Value(false);
            default:
                return Value();
        }
    }

    template <class Parse>
    Value Nested(Parse parse) {
        // Exactly MaxDepth levels are allowed. One more sets the flag, and the parse call below
        // then returns at its first NextToken, so the recursion goes no deeper.
        if (++_depth > Json::MaxDepth) _failed = true;
        Value value = parse();
        --_depth;
        return value;
    }

    Value ParseObject() {
        ++_at;
        Value map{Value::Map{}};
        while (true) {
            const Token token = NextToken();
            if (token == Token::Comma) continue;
            // Giving up returns an absent value instead of the map, so the members read so far are
            // dropped with it.
            if (token == Token::None) return Value();
            if (token == Token::CurlyClose) return map;
            // Whatever token came, its text is read as a name, and ParseString skips the first
            // character unseen. In {1a":2} the 1 is skipped and the name is "a".
            std::string name = ParseString();
            // The token found in place of the colon may already be consumed. In {"a"} the closing
            // brace is taken here, so it does not go on to close an outer object.
            if (NextToken() != Token::Colon) return Value();
            ++_at;
            Value value = ParseValue();
            map.Set(name, std::move(value));
        }
    }

    Value ParseArray() {
        ++_at;
        Value::List list;
        while (true) {
            const Token token = NextToken();
            if (token == Token::Comma) continue;
            if (token == Token::None) return Value();
            if (token == Token::SquaredClose) return Value(std::move(list));
            // NextToken leaves a colon unread, so without this step the loop would meet the same
            // colon for ever. The colon itself adds an absent element: [1:2] has three.
            if (token == Token::Colon) ++_at;
            list.push_back(ParseByToken(token));
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Collects UTF-16 units first and converts them to UTF-8 at the end. The end of the text
    // closes the string like a quote does, without a failure.
    std::string ParseString() {
        // The cursor can already be at the end here, as after the consumed word in {true.
        if (!AtEnd()) _at += CharLength();
        std::u16string units;
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '"') {
                ++_at;
                break;
            }
            if (c != '\\') {
                const char32_t point = CodePoint();
                _at += CharLength();
                if (point >= 0x10000) {
                    // Splits a point above the BMP into a surrogate pair. For 1F600 the offset is
                    // F600: its upper bits 3D give D83D and its lower ten bits 200 give DE00.
                    units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
                    units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
                } else {
                    units += static_cast<char16_t>(point);
                }
                continue;
            }
            ++_at;
            if (AtEnd()) break;
            const char e = Peek();
            // Steps over the whole character after the backslash. Moving one byte would leave the
            // rest of a multi-byte character behind, to be read as replacement characters.
            _at += CharLength();
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    units += static_cast<char16_t>(e);
                    break;
                case 'b':
                    units += u'\b';
                    break;
                case 'f':
                    units += u'\f';
                    break;
                case 'n':
                    units += u'\n';
                    break;
                case 'r':
                    units += u'\r';
                    break;
                case 't':
                    units += u'\t';
                    break;
                case 'u': {
                    int unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        // The end of the text and a closing quote both count as a missing digit,
                        // and this fails the whole document, not just the string.
                        const int digit = AtEnd() ? -1 : Hex(Peek());
                        if (digit < 0) {
                            _failed = true;
                            return {};
                        }
                        // For 00e9 the unit grows 0, 0, 14, 233, which is E9.
                        unit = unit * 16 + digit;
                        ++_at;
                    }
                    units += static_cast<char16_t>(unit);
                    break;
                }
                default:
                    break;
            }
        }
        std::string text;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const char32_t unit = units[i];
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() &&
                units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                // Puts D83D and DE00 back together as 10000 + F400 + 200 = 1F600. The increment
                // consumes the low half, so it is not also written as a lone surrogate.
                Utf8::AppendCodePoint(text,
                                      0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00));
            } else {
                // A surrogate without its partner has no valid UTF-8 form and becomes the
                // replacement character.
                Utf8::AppendCodePoint(
                    text, unit >= 0xD800 && unit <= 0xDFFF ? Utf8::ReplacementCharacter : unit);
            }
        }
        return text;
    }

    std::string_view _text;
    std::size_t _at = 0;
    int _depth = 0;
    // Once set it is never cleared, so the outcome of a document cannot turn back into a success.
    bool _failed = false;
};

// Documents near JSON, with the reader's leniencies and faults in them.
class Documents {
public:
    explicit Documents(unsigned seed) : _rng(seed) {}

    std::string Random() {
        std::string text;
        // Inside this class the name Value means the generator method below, which hides
        // Engine::Value.
        Value(text, 0);
        // Cuts one document in ten at a random length, from nothing up to its full size, to reach
        // the paths where the text ends early.
        if (Chance(10)) text.resize(Pick(text.size() + 1));
        return text;
    }

    // A random document with a few bytes deleted, inserted or replaced.
    std::string Mutated() {
        std::string text = Random();
        // Besides structural characters it holds both bytes of one two-byte character, a lead byte
        // without its followers and a byte that UTF-8 never uses.
        static constexpr std::string_view bytes = "{}[],:\"\\ u0aez1.-\xC3\xA9\xF0\xFF";
        for (std::size_t n = 1 + Pick(3); n > 0; --n) {
            // The position may equal the size. An insertion then appends, while a deletion or
            // replacement does nothing.
            const std::size_t at = Pick(text.size() + 1);
            const char c = bytes[Pick(bytes.size())];
            switch (Pick(3)) {
                case 0:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                case 1:
                    text.insert(at, 1, c);
                    break;
                default:
                    if (at < text.size()) text[at] = c;
                    break;
            }
        }
        return text;
    }

private:
    // Gives 0 to n - 1. n must not be 0, since n - 1 would wrap round to the largest value.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(_rng);
    }
    bool Chance(int percent) { return Pick(100) < static_cast<std::size_t>(percent); }
    template <std::size_t N>
    std::string_view OneOf(const std::string_view (&choices)[N]) {
        return choices[Pick(N)];
    }

    // Three of the eight choices are empty, and the last two are non-ASCII spaces, a no-break
    // space and an em space.
    void Space(std::string& text) {
        static constexpr std::string_view spaces[] = {"",   "",   "",         " ",
                                                      "\n", "\t", "\xC2\xA0", "\xE2\x80\x83"};
        text += OneOf(spaces);
    }

    void String(std::string& text) {
        // The surrogate escapes are separate pieces, so chance puts them in pairs, alone, in the
        // wrong order or around escapes that append nothing.
        static constexpr std::string_view pieces[] = {"a",       "key",        "\\\"",
                                                      "\\\\",    "\\/",        "\\n",
                                                      "\\t",     "\\u00e9",    "\\u20AC",
                                                      "\\ud83d", "\\ude00",    "\\uDBFF",
                                                      "\\q",     "\\\xC3\xA9", "\\\xF0\x9F\x98\x80",
                                                      "\\\xFF",  "\xC3\xA9",   "\xF0\x9F\x98\x80",
                                                      "\xFF",    "\xC2\xA0",   "{",
                                                      "]",       ":",          ","};
        text += '"';
        for (std::size_t n = Pick(5); n > 0; --n)
            text += OneOf(pieces);
        // A string left open swallows the text after it up to the next quote.
        if (!Chance(3)) text += '"';
    }

    void Value(std::string& text, int depth) {
        static constexpr std::string_view scalars[] = {
            "0",   "-1",    "42", "1.5",  "-0.25", "1e3",  "15e-1", "9223372036854775808",
            "--5", "1.2.3", "5-", "true", "false", "null", "nope",  "True"};
        Space(text);
        // Below depth 5 only strings and scalars are chosen, which ends the recursion: containers
        // nest at most six deep.
        const std::size_t kind = depth > 5 ? 2 + Pick(2) : Pick(4);
        if (kind == 0) {
            text += '{';
            for (std::size_t n = Pick(4); n > 0; --n) {
                Space(text);
                if (Chance(8))
                    text += OneOf(scalars);  // a name that is not a string
                else
                    String(text);
                Space(text);
                if (!Chance(8)) text += ':';
                Value(text, depth + 1);
                // The comma is also written after the last member, so trailing commas are common
                // and missing or doubled ones turn up too.
                if (!Chance(15)) text += ',';
                if (Chance(5)) text += ',';
            }
            Space(text);
            if (!Chance(3)) text += '}';
        } else if (kind == 1) {
            text += '[';
            for (std::size_t n = Pick(4); n > 0; --n) {
                Value(text, depth + 1);
                // Puts a stray colon or closing brace between elements, each of which should read
                // as an absent element.
                if (Chance(5)) text += Chance(50) ? ":" : "}";
                if (!Chance(15)) text += ',';
            }
            Space(text);
            if (!Chance(3)) text += ']';
        } else if (kind == 2) {
            String(text);
        } else {
            text += OneOf(scalars);
        }
        Space(text);
    }

    // Every choice draws from this one generator, so adding or reordering a draw changes all the
    // documents after it.
    std::mt19937 _rng;
};

TEST(JsonReaderDifferential, AgreesWithAPlainReadingOfTheRules) {
    // The fixed seed repeats the same documents on each run with the same standard library, so a
    // reported document number can be found again.
    Documents documents(20261224);
    int parsed = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string text = i % 2 ? documents.Mutated() : documents.Random();
        const std::optional<Value> expected = PlainReader(text).Run();
        // Comparing optionals also checks that both readers fail on the same texts. The first
        // mismatch ends the test.
        ASSERT_EQ(Json::Deserialize(text), expected) << "document " << i << ": " << text;
        if (expected && !expected->IsNull()) ++parsed;
    }
    // The documents must exercise more than the failure paths.
    EXPECT_GT(parsed, 1000);
}

}  // namespace
