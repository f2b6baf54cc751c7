/*
 * Pins down what Json::Deserialize gives for chosen texts. Most tests pass a table of cases to
 * Check, which compares each result with an expected optional value. Three outcomes are kept
 * apart: a value, an absent value for malformed but readable text, and nullopt for text that
 * cannot be parsed. The depth and large-object tests build their texts in code, as they are too
 * long to write out.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "foundation/json/Json.h"
#include "tests/foundation/json/ValuePrinter.h"

using Engine::Value;
using JsonTestValues::L;
using JsonTestValues::M;
using KorvexUtils::Json;

namespace {

// What Deserialize should give for a text; std::nullopt means "cannot be parsed".
struct Case {
    const char* what;
    std::string text;
    // A present but null Value is not the same as nullopt: "null" gives the first, an empty text
    // the second.
    std::optional<Value> expected;
};

const std::optional<Value> CannotBeParsed = std::nullopt;

// Uses EXPECT, so one failing case does not hide the ones after it.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        EXPECT_EQ(Json::Deserialize(c.text), c.expected) << c.what << ": " << c.text;
}

// Commas separate nothing by themselves: they are skipped wherever a member or element could
// start, so "[1,,2]" and "[1 2]" both hold two elements. Reading stops after the first complete
// value, which is why the object in "[,1,]  {,"a":1,}" plays no part. An unknown word makes the
// whole array around it absent, not just one element.
TEST(JsonReader, Structures) {
    Check({
        {"members of each kind", R"({"a":1,"b":2.5,"c":"x","d":[true,null]})",
         M({{"a", int64_t{1}}, {"b", 2.5}, {"c", "x"}, {"d", L({true, Value()})}})},
        {"nested", R"({"a":{"b":[1,{"c":null},[]]},"e":{}})",
         M({{"a", M({{"b", L({1, M({{"c", Value()}}), L({})})}})}, {"e", M({})}})},
        {"member order is text order", R"({"z":1,"a":2,"m":3})", M({{"z", 1}, {"a", 2}, {"m", 3}})},
        {"a repeated name keeps the last value in the first place", R"({"a":1,"b":2,"a":3})",
         M({{"a", 3}, {"b", 2}})},
        {"repeated commas are skipped", "[1,,2]", L({1, 2})},
        {"commas are optional", R"([1 2 true {"a":1 "b":2}])",
         L({1, 2, true, M({{"a", 1}, {"b", 2}})})},
        {"leading and trailing commas", R"([,1,]  {,"a":1,})", L({1})},
        {"object trailing comma", R"({,"a":1,,})", M({{"a", 1}})},
        {"text after the value is ignored", R"({"a":1} trailing {)", M({{"a", 1}})},
        {"a second value is ignored", "1 2", 1},
        {"white space of every kind", "\t\r\n\v\f [ 1 ,\n2 ]", L({1, 2})},
        {"no-break space is white space", "\u00A0[1\u00A02]", L({1, 2})},
        {"true", "true", true},
        {"false", "false", false},
        {"null is the absent value", "null", Value()},
        {"literals are case-sensitive", "[True, 1]", Value()},
        {"a word is read whole", "[truex]", Value()},
        {"only white space", "  ", Value()},
        {"a stray closing bracket", "]", Value()},
    });
}

// In [{"a" 1}, 2] the object is given up at the 1, which has not been consumed. The array
// therefore goes on with 1, takes the stray brace as an absent element, and then reads 2. The last
// two cases end in white space, and that is what separates them from the texts that cannot be
// parsed.
TEST(JsonReader, MalformedStructuresAreAbsent) {
    Check({
        {"member without its colon", R"({"a" 1})", Value()},
        {"unknown word as a member name", R"({"a":1, b:2})", Value()},
        {"unknown word in an array", "[1, nope, 2]", Value()},
        {"malformed object inside an array; reading goes on after it", R"([{"a" 1}, 2])",
         L({Value(), 1, Value(), 2})},
        {"stray closing brace in an array", "[1}]", L({1, Value()})},
        {"stray colon in an array", "[1:2]", L({1, Value(), 2})},
        {"a member name is a string from its first character on", R"({1a":2})", M({{"a", 2}})},
        {"a missing value is absent and takes its comma", R"({"a":,"b":1})",
         M({{"a", Value()}, {"b", 1}})},
        {"text ends after white space inside an array", "[1,2 ", Value()},
        {"text ends after white space inside an object", R"({"a":1 )", Value()},
    });
}

// An inner object given up half read is absent as a whole: what it had read stays out of
// the object around it.
TEST(JsonReader, AMalformedInnerObjectLeavesTheOuterOneAsItWas) {
    // Where a colon is missing, the inner closing brace is consumed in the search for it, so the
    // outer object goes on undisturbed. An unknown word gives up earlier: after nope the next
    // brace closes the outer object, and ,"d":3} is left over as ignored text.
    Check({
        {"inner member without its colon", R"({"data":{"ServerReturnCode":0 "x"}})",
         M({{"data", Value()}})},
        {"no repeated member", R"({"a":0,"x":{"a":1 "b"}})", M({{"a", 0}, {"x", Value()}})},
        {"order kept", R"({"x":{"y":1 "b"},"y":2})", M({{"x", Value()}, {"y", 2}})},
        {"unknown word inside; its brace closes the outer object",
         R"({"a":{"b":1,"c":2, nope},"d":3})", M({{"a", Value()}})},
        {"two levels given up", R"({"a":{"b":{"c":1 "x"} "y"},"d":4})",
         M({{"a", Value()}, {"d", 4}})},
        {"inside an array", R"([{"a":{"b":1 "x"}}])", L({M({{"a", Value()}})})},
    });
}

TEST(JsonReader, TextEndingWhereACharacterIsNeededCannotBeParsed) {
    // No text at all is an absent value, unlike the empty text below, which fails.
    EXPECT_EQ(Json::Deserialize(std::nullopt), Value()) << "absent text";
    Check({
        {"empty", "", CannotBeParsed},
        {"array cut off after its second element", "[1,2", CannotBeParsed},
        {"object cut off after a member's value", R"({"a":1)", CannotBeParsed},
        {"object cut off after a colon", R"({"a":)", CannotBeParsed},
        {"object cut off after a name", R"({"a")", CannotBeParsed},
        {"lone opening bracket", "[", CannotBeParsed},
        {"nested cut off", R"({"a":[{"b":[1)", CannotBeParsed},
        {"escape cut off", R"(["\u12)", CannotBeParsed},
        {"escape cut off at the end of a string", R"("\u00")", CannotBeParsed},
        {"escape with a non-hexadecimal digit", R"("\u12G4")", CannotBeParsed},
        {"bad escape deep inside", R"([1, {"a":"\uZZZZ"}, 2])", CannotBeParsed},
    });
}

TEST(JsonReader, Strings) {
    // Some literals are split before a "b" because a \x escape takes in every hexadecimal digit
    // that follows, so "\xFFb" would be a single escape. The case with code unit 0 passes a length
    // of 3, as its expected string would otherwise end at the zero byte. Bytes that are not UTF-8
    // are replaced one by one, so C0 AF gives two replacement characters.
    Check({
        {"plain", R"("abc")", "abc"},
        {"simple escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"unknown escape appends nothing", R"("a\qb\a")", "ab"},
        {"backslash before a non-ASCII character appends nothing", "\"\\\xC3\xA9\"", ""},
        {"backslash before a four-byte character",
         "\"a\\\xF0\x9F\x98\x80"
         "b\"",
         "ab"},
        {"backslash before a byte that is not UTF-8",
         "\"a\\\xFF"
         "b\"",
         "ab"},
        {"unterminated string ends with the text", R"("abc)", "abc"},
        {"backslash at the end of the text", R"("ab\)", "ab"},
        {"code unit E9", R"("caf\u00e9")", "caf\xC3\xA9"},
        {"upper-case hex", R"("\u00E9\u20AC")", "\xC3\xA9\xE2\x82\xAC"},
        {"code unit 0", R"("a\u0000b")", std::string("a\0b", 3)},
        {"UTF-8 passes through", "\"h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80\"",
         "h\xC3\xA9llo \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"raw control characters are kept", "\"a\tb\nc\"", "a\tb\nc"},
        {"bytes that are not UTF-8 become U+FFFD", "\"a\xFF-\xC0\xAF\"",
         "a\xEF\xBF\xBD-\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"structural characters inside a string", R"("{[,:]}")", "{[,:]}"},
    });
}

TEST(JsonReader, SurrogateEscapes) {
    const std::string replacement = "\xEF\xBF\xBD";
    const std::string grinning = "\xF0\x9F\x98\x80";
    Check({
        {"pair", R"("\ud83d\ude00")", grinning},
        {"upper-case pair", R"("\uD834\uDD1E")", "\xF0\x9D\x84\x9E"},
        {"pair between text", R"("a\ud83d\ude00b")", "a" + grinning + "b"},
        {"high surrogate before text", R"("\ud83dx")", replacement + "x"},
        {"high surrogate at the end of the string", R"("\ud83d")", replacement},
        {"high surrogate at the end of the text", R"("\ud83d)", replacement},
        {"low surrogate alone", R"("\ude00")", replacement},
        {"two high surrogates then a low one", R"("\ud83d\ud83d\ude00")", replacement + grinning},
        {"pair in the wrong order", R"("\ude00\ud83d")", replacement + replacement},
        {"high surrogate before another escape", R"("\ud83d\n")", replacement + "\n"},
        {"high surrogate before a BMP escape", R"("\ud83d\u00e9")", replacement + "\xC3\xA9"},
        {"high surrogate before a bad escape", R"("\ud83d\uZZZZ")", CannotBeParsed},
        {"pair parted by an escape that appends nothing", R"("\ud83d\q\ude00")", grinning},
        {"pair parted by a dropped non-ASCII character", "\"\\ud83d\\\xC3\xA9\\ude00\"", grinning},
        {"pair parted by text", R"("\ud83dx\ude00")", replacement + "x" + replacement},
    });
}

TEST(JsonReader, Numbers) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    constexpr int64_t min = std::numeric_limits<int64_t>::min();
    Check({
        {"zero", "0", int64_t{0}},
        {"minus zero is an integer", "-0", int64_t{0}},
        {"integer", "123", int64_t{123}},
        {"negative", "-42", int64_t{-42}},
        {"leading zeros", "007", int64_t{7}},
        {"largest", "9223372036854775807", max},
        {"smallest", "-9223372036854775808", min},
        {"too large", "9223372036854775808", int64_t{0}},
        {"too small", "-9223372036854775809", int64_t{0}},
        {"exponent on an integer", "1e3", int64_t{1000}},
        {"exponent with plus", "1E+2", int64_t{100}},
        {"negative exponent leaving a whole number", "120e-1", int64_t{12}},
        {"negative exponent leaving a fraction", "15e-1", int64_t{0}},
        {"exponent too large", "1e19", int64_t{0}},
        {"trailing sign", "5-", int64_t{-5}},
        {"two signs", "--5", int64_t{0}},
        {"sign alone", "-", int64_t{0}},
        {"exponent without digits", "1e", int64_t{0}},
        {"letters", "12abc", int64_t{0}},
        {"double", "1.5", 1.5},
        {"negative double", "-0.25", -0.25},
        {"whole double stays a double", "1.0", 1.0},
        {"point without fraction", "5.", 5.0},
        {"double with exponent", "1.5e3", 1500.0},
        {"double with negative exponent", "2.5E-1", 0.25},
        {"double trailing sign", "2.5-", -2.5},
        {"two points", "1.2.3", 0.0},
        {"double too large", "1.0e400", 0.0},
        {"double letters", "1.5x", 0.0},
        {"numbers end at word breaks", R"([1.5,2]{"a":-3})", L({1.5, 2})},
        {"number ends at a closing brace", R"({"a":-3})", M({{"a", int64_t{-3}}})},
    });
}

// A text of `depth` nested arrays around nothing.
std::string NestedArrays(int depth) {
    // depth must not be negative, as the cast would turn it into an enormous length.
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Counts lists by following first elements, in a loop so that deep values cost no stack. For [[]]
// the outer list counts 1, the inner one 2, and the empty inner list ends the walk.
int DepthOf(const Value& value) {
    int depth = 0;
    const Value* v = &value;
    while (v->IsList()) {
        ++depth;
        if (v->AsList().empty()) break;
        v = &v->AsList().front();
    }
    return depth;
}

TEST(JsonReader, NestingIsCappedAtTheMaximumDepth) {
    // The limit is tested from both sides: MaxDepth levels must read in full, and one more must
    // fail. Checking the depth shows that the deepest list was kept and not replaced by an absent
    // value.
    const auto deepest = Json::Deserialize(NestedArrays(Json::MaxDepth));
    ASSERT_TRUE(deepest.has_value());
    EXPECT_EQ(DepthOf(*deepest), Json::MaxDepth);

    EXPECT_EQ(Json::Deserialize(NestedArrays(Json::MaxDepth + 1)), CannotBeParsed);

    std::string objects;
    // The inclusive bound opens MaxDepth + 1 objects, one too many, to show that objects count
    // towards the cap as arrays do.
    for (int i = 0; i <= Json::MaxDepth; ++i)
        objects += R"({"a":)";
    EXPECT_EQ(Json::Deserialize(objects + "1" + std::string(Json::MaxDepth + 1, '}')),
              CannotBeParsed);

    // Far deeper than any stack could recurse.
    EXPECT_EQ(Json::Deserialize(std::string(1'000'000, '[')), CannotBeParsed);
}

// Writes 200 names twice, with i in the first round and 1000 + i in the second. k5 thus appears as
// 5 and then as 1005, and must keep its place with the later value. With "last" that makes 201
// members from 401 written.
TEST(JsonReader, LargeObjectKeepsTextOrderAndLastValues) {
    std::string text = "{";
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 200; ++i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(round * 1000 + i) + ",";
    }
    text += "\"last\":true}";
    const auto value = Json::Deserialize(text);
    ASSERT_TRUE(value.has_value());
    ASSERT_TRUE(value->IsMap());
    const Value::Map& map = value->AsMap();
    // Must hold before the loop, which indexes the map without checking its bounds.
    ASSERT_EQ(map.size(), 201u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(map[static_cast<std::size_t>(i)].first, "k" + std::to_string(i));
        EXPECT_EQ(map[static_cast<std::size_t>(i)].second, Value(1000 + i));
    }
    // The member written after both rounds comes last, so repeats have not moved or added entries.
    EXPECT_EQ(map.back(), (Value::Member{"last", true}));
}

}  // namespace
