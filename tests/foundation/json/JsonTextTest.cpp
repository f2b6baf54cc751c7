#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"
#include "tests/foundation/json/ValuePrinter.h"

using Engine::Value;
using JsonTestValues::L;
using JsonTestValues::M;
using KorvexUtils::Json;
using ::testing::HasSubstr;
using ::testing::Not;
namespace JsonText = KorvexUtils::JsonText;

namespace {

TEST(JsonTextWrite, ScalarsAndContainers) {
    struct Case {
        Value value;
        std::string text;
    };
    const Case cases[] = {
        {Value(), "null"},
        {true, "true"},
        {false, "false"},
        {int64_t{0}, "0"},
        {int64_t{-7}, "-7"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
        {2.5, "2.5"},
        {3.0, "3.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {123456789012.0, "123456789012.0"},
        {1e20, "1.0e+20"},
        {1.5e-7, "1.5e-07"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {"", R"("")"},
        {"quote\" backslash\\ slash/", R"("quote\" backslash\\ slash/")"},
        {"\b\f\n\r\t\x01\x1f\x7f", R"("\b\f\n\r\t\u0001\u001f)"
                                   "\x7f\""},
        {std::string("a\0b", 3), R"("a\u0000b")"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
        {L({}), "[]"},
        {M({}), "{}"},
        {L({1, "a", Value(), L({false})}), R"([1,"a",null,[false]])"},
        {M({{"z", L({1, M({{"y", Value()}})})}, {"a", "b"}, {"q\"", 1.5}}),
         R"({"z":[1,{"y":null}],"a":"b","q\"":1.5})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonText::Write(c.value), c.text);
}

TEST(JsonTextWrite, WrittenTextReadsBackTheSameValue) {
    const Value value = M({
        {"ServerReturnCode", 0},
        {"playerId", int64_t{8812345678}},
        {"ratios", L({0.1, 2.0, -1e-300, 1.7976931348623157e308, 5e-324})},
        {"text", "line\nbreak \"quoted\" caf\xC3\xA9 \xF0\x9F\x98\x80 \x01"},
        {"nested", M({{"empty", M({})}, {"list", L({L({}), Value(), true})}})},
    });
    const std::string text = JsonText::Write(value);
    EXPECT_EQ(Json::Deserialize(text), value) << text;
    EXPECT_EQ(JsonText::Parse(text), value) << text;
}

TEST(JsonTextParse, StandardJson) {
    struct Case {
        const char* text;
        Value value;
    };
    const Case cases[] = {
        {R"({"a":1,"b":2.5,"c":"x","d":[true,null]})",
         M({{"a", 1}, {"b", 2.5}, {"c", "x"}, {"d", L({true, Value()})}})},
        {" [1, 1.0, 1e2, -0] ", L({1, 1.0, 100.0, 0})},
        {"18446744073709551615", 18446744073709551615.0},
        {R"({"z":1,"a":2,"z":3})", M({{"z", 3}, {"a", 2}})},
        {R"("\u00e9\ud83d\ude00")", "\xC3\xA9\xF0\x9F\x98\x80"},
        {"null", Value()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonText::Parse(c.text), c.value) << c.text;
}

TEST(JsonTextParse, NonStandardTextFailsWithAMessageSayingWhere) {
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    const Case cases[] = {
        {"empty", "", "line 1, column 1"},
        {"trailing comma", "[1,]", "line 1, column 4"},
        {"text after the value", R"({"a":1} x)", "line 1, column 9"},
        {"missing colon", "{\n\"a\" 1}", "line 2, column 5"},
        {"single quotes", "['a']", "line 1, column 2"},
        {"lone surrogate", R"(["\ud800"])", "line 1, column 9"},
        {"bytes that are not UTF-8", "[\"\xFF\"]", "line 1, column 3"},
        {"unterminated", R"(["abc)", "line 1, column 6"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(JsonText::Parse(c.text, &error), std::nullopt) << c.what;
        EXPECT_THAT(error, HasSubstr(c.where)) << c.what;
        EXPECT_THAT(error, Not(HasSubstr("json.exception"))) << c.what;
    }
}

TEST(JsonTextParse, NestingIsCappedAtTheMaximumDepth) {
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(JsonText::Parse(nested(Json::MaxDepth)).has_value());
    std::string error;
    EXPECT_EQ(JsonText::Parse(nested(Json::MaxDepth + 1), &error), std::nullopt);
    EXPECT_EQ(error, "objects and arrays are nested more than 512 levels deep");
    EXPECT_EQ(JsonText::Parse(std::string(1'000'000, '[')), std::nullopt);
}

}  // namespace
