/*
 * Checks that StrictJson::Read accepts standard JSON with the right values and refuses anything
 * else with an error that gives the place. L and M build the expected lists and maps in a form
 * close to the JSON text. One table pairs texts with values, another pairs faulty texts with the
 * start of their message, and the last test probes the nesting limit from both sides.
 */
#include "engine/core/StrictJson.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Engine {
namespace {

Value L(std::initializer_list<Value> items) {
    return Value(Value::List(items));
}
Value M(std::initializer_list<Value::Member> members) {
    return Value(Value::Map(members));
}

// Drops the error text, for tests that care about the value or its absence alone.
std::optional<Value> Read(std::string_view text) {
    std::string error;
    return StrictJson::Read(text, "t.json", error);
}

TEST(StrictJson, StandardJson) {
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
        EXPECT_EQ(Read(c.text), c.value) << c.text;
}

// Every failure reads "<source>:<line>:<column>: <what>", whatever found it.
TEST(StrictJson, NonStandardTextFailsWithTheSourceLineAndColumn) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"empty", "", "t.json:1:1: "},
        {"trailing comma", "[1,]", "t.json:1:4: "},
        {"text after the value", R"({"a":1} x)", "t.json:1:9: "},
        {"missing colon", "{\n\"a\" 1}", "t.json:2:5: "},
        {"single quotes", "['a']", "t.json:1:2: "},
        {"lone surrogate", R"(["\ud800"])", "t.json:1:9: "},
        {"bytes that are not UTF-8", "[\"\xFF\"]", "t.json:1:3: "},
        {"unterminated", R"(["abc)", "t.json:1:6: "},
        {"a number beyond a double", "{\n  \"x\": 1e400}", "t.json:2:12: number overflow"},
        {"nested too deep", "[\n" + std::string(StrictJson::MaxDepth, '['),
         "t.json:2:512: objects and arrays are nested more than 512 levels deep"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(StrictJson::Read(c.text, "t.json", error), std::nullopt) << c.what;
        // Compares the beginning alone, so where the table gives just the position, the wording
        // after it may change.
        EXPECT_TRUE(error.starts_with(c.message)) << c.what << ": " << error;
        // The parser's own prefixes must not show through, since the message already has its
        // source and position in front.
        EXPECT_EQ(error.find("json.exception"), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find("parse error at"), std::string::npos) << c.what << ": " << error;
    }
}

TEST(StrictJson, NestingIsCappedAtTheMaximumDepth) {
    // A depth of 2 gives "[[]]", so the text is valid JSON and depth is the one reason to refuse
    // it.
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') +
               std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(Read(nested(StrictJson::MaxDepth)).has_value());
    EXPECT_EQ(Read(nested(StrictJson::MaxDepth + 1)), std::nullopt);
    // A million open brackets must end in a plain refusal; a reader that recursed without a limit
    // could run out of stack here.
    EXPECT_EQ(Read(std::string(1'000'000, '[')), std::nullopt);
}

}  // namespace
}  // namespace Engine
