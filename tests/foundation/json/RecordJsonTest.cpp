/*
 * Tests how records become JSON text and are read back, either through the members they list in
 * JsonFields or through their own ToJsonValue and FromJsonValue. Sample fills the largest record
 * for both the writing test and the round trip. Writing follows the order of the field list.
 * Reading goes by name and leaves a member as it was when the text lacks it or holds a value that
 * does not fit. Text that is not a JSON object, or that a self-converting record refuses, gives an
 * error message instead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/json/RecordJson.h"
#include "tests/foundation/json/ValuePrinter.h"

using Engine::Value;
using ::testing::HasSubstr;
namespace RecordJson = KorvexUtils::RecordJson;
using RecordJson::Field;

namespace {

struct Step {
    std::string stepName;
    int32_t stepCount = 0;
    int32_t stepDuration = 0;
    int32_t status = 0;

    bool operator==(const Step&) const = default;
    // The order of this tuple is the order of the members in the text, and the strings are the
    // names used there. Reordering or renaming an entry changes the written form that the tests
    // compare.
    static constexpr auto JsonFields() {
        return std::tuple{Field{"stepName", &Step::stepName}, Field{"stepCount", &Step::stepCount},
                          Field{"stepDuration", &Step::stepDuration},
                          Field{"status", &Step::status}};
    }
};

struct StepCollection {
    std::vector<Step> ProgressList;

    static constexpr auto JsonFields() {
        return std::tuple{Field{"ProgressList", &StepCollection::ProgressList}};
    }
};

// A map stored as two parallel arrays of keys and values; its own code gives its JSON form.
struct StepDictionary {
    std::vector<std::pair<std::string, Step>> entries;

    bool operator==(const StepDictionary&) const = default;
    // Splits the pairs so that m_keys[i] belongs to m_values[i]; the order of entries is kept, and
    // FromJsonValue relies on the same pairing.
    Value ToJsonValue() const {
        std::vector<std::string> keys;
        std::vector<Step> values;
        for (const auto& [key, step] : entries) {
            keys.push_back(key);
            values.push_back(step);
        }
        return Value(Value::Map{{"m_keys", RecordJson::ToValue(keys)},
                                {"m_values", RecordJson::ToValue(values)}});
    }
    // Reads both arrays into locals and replaces entries only after both have converted and their
    // lengths agree. A false return therefore leaves the record as it was, as with
    // {"m_keys":["a"]}, where m_values is absent.
    bool FromJsonValue(const Value& value) {
        std::vector<std::string> keys;
        std::vector<Step> values;
        const Value* k = value.Find("m_keys");
        const Value* v = value.Find("m_values");
        if (!k || !v || !RecordJson::FromValue(*k, keys) || !RecordJson::FromValue(*v, values) ||
            keys.size() != values.size())
            return false;
        entries.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            entries.emplace_back(keys[i], values[i]);
        return true;
    }
};

// Values are given explicitly because the number is what gets written: Blue appears as 7 in the
// text.
enum class Colour : int32_t { Red = 1, Blue = 7 };

// Holds one member of each kind the tests write, including a nested record, a list of records, a
// self-converting record and a free-form Value.
class Everything {
public:
    bool flag = false;
    int64_t big = 0;
    uint8_t small = 0;
    double ratio = 0;
    float revenue = 0;
    Colour colour = Colour::Red;
    std::optional<std::string> name;
    std::vector<int32_t> numbers;
    Step step;
    std::vector<Step> steps;
    StepDictionary byKey;
    Value extra;
    // Absent from JsonFields, so it never reaches the text, but the defaulted comparison still
    // counts it.
    int32_t notWritten = 0;

    void SetHidden(int32_t hidden) { _hidden = hidden; }
    bool operator==(const Everything&) const = default;
    // Being a static member, this function may take the address of the private _hidden, which is
    // how a private member gets into the JSON without a friend declaration.
    static constexpr auto JsonFields() {
        return std::tuple{
            Field{"flag", &Everything::flag},       Field{"big", &Everything::big},
            Field{"small", &Everything::small},     Field{"ratio", &Everything::ratio},
            Field{"revenue", &Everything::revenue}, Field{"colour", &Everything::colour},
            Field{"name", &Everything::name},       Field{"numbers", &Everything::numbers},
            Field{"step", &Everything::step},       Field{"steps", &Everything::steps},
            Field{"byKey", &Everything::byKey},     Field{"extra", &Everything::extra},
            Field{"_hidden", &Everything::_hidden}};
    }

private:
    int32_t _hidden = 0;
};

Everything Sample() {
    Everything e;
    e.flag = true;
    // The magnitude is 2^53 + 1, which a double cannot hold. A detour through double would change
    // the last digit.
    e.big = -9007199254740993;
    e.small = 200;
    e.ratio = 2.5;
    // As a float this is written 0.1; printing its widened double value would give about
    // 0.10000000149 instead.
    e.revenue = 0.1f;
    e.colour = Colour::Blue;
    e.numbers = {3, -1};
    e.step = {"GameStart", 1, 42, 1};
    e.steps = {{"L001", 1, 10, 0}, {"L002", 2, 20, 1}};
    e.byKey.entries = {{"L0011", {"L001", 1, 10, 1}}};
    e.extra = Value(Value::Map{{"any", Value(Value::List{1, "two"})}});
    e.notWritten = 99;
    e.SetHidden(5);
    return e;
}

TEST(RecordJson, WritesCompactMembersInDeclarationOrder) {
    EXPECT_EQ(RecordJson::ToJson(Step{"L001", 1, 12, 1}),
              R"({"stepName":"L001","stepCount":1,"stepDuration":12,"status":1})");
    EXPECT_EQ(RecordJson::ToJson(StepCollection{{{"L001", 1, 12, 1}, {"GameStart", 1, 3, 1}}}),
              R"({"ProgressList":[{"stepName":"L001","stepCount":1,"stepDuration":12,"status":1},)"
              R"({"stepName":"GameStart","stepCount":1,"stepDuration":3,"status":1}]})");
    EXPECT_EQ(RecordJson::ToJson(StepCollection{}), R"({"ProgressList":[]})");
}

TEST(RecordJson, WritesEveryMemberKind) {
    // Sample leaves name unset, and an unset optional string is written as "" and not as null.
    // notWritten is 99 in the sample and must not show up here.
    EXPECT_EQ(RecordJson::ToJson(Sample()),
              R"({"flag":true,"big":-9007199254740993,"small":200,"ratio":2.5,"revenue":0.1,)"
              R"("colour":7,"name":"","numbers":[3,-1],)"
              R"("step":{"stepName":"GameStart","stepCount":1,"stepDuration":42,"status":1},)"
              R"("steps":[{"stepName":"L001","stepCount":1,"stepDuration":10,"status":0},)"
              R"({"stepName":"L002","stepCount":2,"stepDuration":20,"status":1}],)"
              R"("byKey":{"m_keys":["L0011"],)"
              R"("m_values":[{"stepName":"L001","stepCount":1,"stepDuration":10,"status":1}]},)"
              R"("extra":{"any":[1,"two"]},"_hidden":5})");
}

struct Counters {
    uint64_t total = 0;
    std::optional<uint64_t> last;
    std::vector<uint64_t> history;

    static constexpr auto JsonFields() {
        return std::tuple{Field{"total", &Counters::total}, Field{"last", &Counters::last},
                          Field{"history", &Counters::history}};
    }
};

TEST(RecordJson, WritesUnsigned64BitIntegersAboveTheSignedRangeInDecimal) {
    // The largest int64_t. The sample values lie on both sides of it: signedMax itself, signedMax
    // + 1, and 18446744073709551615, the largest uint64_t. Passing through a signed integer would
    // turn the last one into -1.
    constexpr uint64_t signedMax = 9223372036854775807u;
    EXPECT_EQ(RecordJson::ToJson(Counters{18446744073709551615u, signedMax + 1, {signedMax, 0}}),
              R"({"total":18446744073709551615,"last":9223372036854775808,)"
              R"("history":[9223372036854775807,0]})");
}

TEST(RecordJson, ReadsBackWhatItWrote) {
    Everything written = Sample();
    // The text does not carry this member, so the record read back has its default of 0. Leaving
    // the 99 from Sample would make the comparison fail.
    written.notWritten = 0;
    // Quotes and a newline make the round trip cover escaping as well as an optional that holds a
    // value.
    written.name = "player \"one\"\n";
    EXPECT_EQ(RecordJson::FromJson<Everything>(RecordJson::ToJson(written)), written);

    const StepDictionary dictionary{{{"a", {"L001", 1, 2, 1}}, {"b", {"L002", 1, 3, 0}}}};
    const std::string text = RecordJson::ToJson(dictionary);
    EXPECT_EQ(text, R"({"m_keys":["a","b"],"m_values":[)"
                    R"({"stepName":"L001","stepCount":1,"stepDuration":2,"status":1},)"
                    R"({"stepName":"L002","stepCount":1,"stepDuration":3,"status":0}]})");
    EXPECT_EQ(RecordJson::FromJson<StepDictionary>(text), dictionary);
}

TEST(RecordJson, ReadingFillsTheMembersFoundByName) {
    // The starting values show which members the text touched. stepCount goes from 5 to 1 and
    // status from 7 to 0, although they come in another order than in the field list, while "keep"
    // and 6 survive because the text does not name them. The unknown member is passed over.
    Step step{"keep", 5, 6, 7};
    ASSERT_TRUE(RecordJson::FromJsonOverwrite(
        R"({"status":0, "unknown":[1,{"a":2}], "stepCount":1})", step));
    EXPECT_EQ(step, (Step{"keep", 1, 6, 0}));

    EXPECT_EQ(RecordJson::FromJson<Step>(R"({"status":1})"), (Step{"", 0, 0, 1}));

    const auto collection = RecordJson::FromJson<StepCollection>(
        R"({"other":true,"ProgressList":[{"status":1,"stepName":"L003"},{}]})");
    ASSERT_TRUE(collection.has_value());
    // The empty object in the list still produces an element, with all members at their defaults.
    EXPECT_EQ(collection->ProgressList, (std::vector<Step>{{"L003", 0, 0, 1}, {}}));
}

// Starts with every member set, so that a skipped member shows as unchanged.
struct Target {
    int32_t i = 7;
    uint8_t u = 7;
    bool b = true;
    float f = 7;
    std::string s = "seven";
    std::optional<std::string> o = "seven";
    std::vector<int32_t> v{7};
    Step step{"seven", 7, 7, 7};

    bool operator==(const Target&) const = default;
    static constexpr auto JsonFields() {
        return std::tuple{Field{"i", &Target::i}, Field{"u", &Target::u},
                          Field{"b", &Target::b}, Field{"f", &Target::f},
                          Field{"s", &Target::s}, Field{"o", &Target::o},
                          Field{"v", &Target::v}, Field{"step", &Target::step}};
    }
};

// Each row applies its change to a second default Target, so a row states just the difference it
// expects. Comparing whole records also catches a change to a member that the text did not name.
TEST(RecordJson, MembersOfTheWrongKindOrRangeAreSkipped) {
    const auto unchanged = [](Target&) {};
    struct Case {
        const char* text;
        std::function<void(Target&)> change;
    };
    // Numbers must fit their member exactly: 3.0 is whole and is taken as 3, 2.5 is not;
    // 3000000000 exceeds the int32_t maximum of 2147483647; 1e39 exceeds the float maximum of
    // about 3.4e38. null clears an optional but is skipped for a plain string. A list with one bad
    // element is skipped whole, while a nested record keeps its good members, so status changes
    // although stepCount is "x".
    const Case cases[] = {
        {R"({"i":"5"})", unchanged},
        {R"({"i":2.5})", unchanged},
        {R"({"i":3000000000})", unchanged},
        {R"({"i":3.0})", [](Target& t) { t.i = 3; }},
        {R"({"i":-2147483648})", [](Target& t) { t.i = -2147483648; }},
        {R"({"u":-1})", unchanged},
        {R"({"u":256})", unchanged},
        {R"({"u":255})", [](Target& t) { t.u = 255; }},
        {R"({"b":1})", unchanged},
        {R"({"b":false})", [](Target& t) { t.b = false; }},
        {R"({"f":1e39})", unchanged},
        {R"({"f":"2"})", unchanged},
        {R"({"f":2})", [](Target& t) { t.f = 2.0f; }},
        {R"({"s":5})", unchanged},
        {R"({"s":null})", unchanged},
        {R"({"s":"x"})", [](Target& t) { t.s = "x"; }},
        {R"({"o":5})", unchanged},
        {R"({"o":null})", [](Target& t) { t.o.reset(); }},
        {R"({"o":"x"})", [](Target& t) { t.o = "x"; }},
        {R"({"v":[1,"x"]})", unchanged},
        {R"({"v":{}})", unchanged},
        {R"({"v":[]})", [](Target& t) { t.v.clear(); }},
        {R"({"v":[1,2]})",
         [](Target& t) {
             t.v = {1, 2};
         }},
        {R"({"step":5})", unchanged},
        {R"({"step":{"status":1,"stepCount":"x"}})", [](Target& t) { t.step.status = 1; }},
    };
    for (const Case& c : cases) {
        Target target;
        Target expected;
        c.change(expected);
        // A skipped member does not make the read fail; the return value says that the text was a
        // usable object.
        EXPECT_TRUE(RecordJson::FromJsonOverwrite(c.text, target)) << c.text;
        EXPECT_TRUE(target == expected) << c.text << " gives " << RecordJson::ToJson(target);
    }
}

TEST(RecordJson, TextThatIsNotAnObjectIsRefusedWithAMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    // In the first row column 20 is the closing brace: the comma before it, in column 19, promises
    // another member. The last two rows are valid JSON, so the message names the kind found and
    // not a position.
    const Case cases[] = {
        {R"({"stepName":"L001",})", "JSON text:1:20: "},
        {"", "JSON text:1:1: "},
        {R"([{"stepName":"L001"}])", "expected a JSON object, found: list"},
        {R"("L001")", "expected a JSON object, found: string"},
    };
    for (const Case& c : cases) {
        Step step{"keep", 1, 2, 3};
        std::string error;
        EXPECT_FALSE(RecordJson::FromJsonOverwrite(c.text, step, &error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.message)) << c.text;
        // A refused text must leave the caller's record untouched.
        EXPECT_EQ(step, (Step{"keep", 1, 2, 3})) << c.text;
        EXPECT_EQ(RecordJson::FromJson<Step>(c.text), std::nullopt) << c.text;
    }
    std::string error;
    // Here the text is a proper object, but FromJsonValue returns false for want of m_values,
    // which leads to a message of its own.
    EXPECT_EQ(RecordJson::FromJson<StepDictionary>(R"({"m_keys":["a"]})", &error), std::nullopt);
    EXPECT_EQ(error, "the JSON object does not have the record's form");
}

}  // namespace
