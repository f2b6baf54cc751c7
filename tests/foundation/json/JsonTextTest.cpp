/*
 * Pins down the JSON text writer from two sides. A table compares values with the exact text
 * expected for them, and a round trip writes one nested document and hands the text to both
 * Json::Deserialize and the strict reader, which must each give back an equal value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/StrictJson.h"
#include "foundation/json/Json.h"
#include "foundation/json/JsonText.h"
#include "tests/foundation/json/ValuePrinter.h"

using Engine::Value;
using JsonTestValues::L;
using JsonTestValues::M;
using KorvexUtils::Json;
namespace JsonText = KorvexUtils::JsonText;

namespace {

TEST(JsonTextWrite, ScalarsAndContainers) {
    struct Case {
        Value value;
        std::string text;
    };
    // Doubles keep a fraction even when whole (3.0), which sets them apart from integers (0). NaN
    // and infinity have no JSON notation and become null. The byte FF is not valid UTF-8, so
    // U+FFFD takes its place.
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
    // The numbers sit at the edges: 8812345678 does not fit 32 bits, 1.7976931348623157e308 is the
    // largest double and 5e-324 the smallest above zero, so digits lost in writing would break
    // equality.
    const Value value = M({
        {"ServerReturnCode", 0},
        {"playerId", int64_t{8812345678}},
        {"ratios", L({0.1, 2.0, -1e-300, 1.7976931348623157e308, 5e-324})},
        {"text", "line\nbreak \"quoted\" caf\xC3\xA9 \xF0\x9F\x98\x80 \x01"},
        {"nested", M({{"empty", M({})}, {"list", L({L({}), Value(), true})}})},
    });
    const std::string text = JsonText::Write(value);
    EXPECT_EQ(Json::Deserialize(text), value) << text;
    std::string error;
    EXPECT_EQ(Engine::StrictJson::Read(text, "written", error), value) << text << error;
}

}  // namespace
