/*
 * Fixes the text rules of the protocol with the service: how a reply's return code is judged, how
 * a value becomes text, how text is read back as a number or a flag, and how a request's fields
 * are ordered and encoded. The rules build on each other, since a return code may arrive as a
 * number or as text and must read as exactly 0 to be accepted.
 */
#include <gtest/gtest.h>

#include "foundation/json/Json.h"
#include "gm/core/KorGmHelper.h"
#include "tests/gm/core/GmFixture.h"

namespace {

using KorvexGM::KorGmHelper;

// The fixture supplies the captured log and the shared preferences; the KorGmHelperText tests need
// neither.
class WireProtocol : public GmTests::GmTest {};

// The number in the error is 0 for a code that does not parse and -1 for a missing one. A logged 0
// therefore does not mean success: "x" logs 0 and is refused.
TEST_F(WireProtocol, TheReturnCodeDecidesAndTheErrorSaysWhy) {
    // 4294967296 is 2^32, which would become 0 if it were cut to 32 bits, so it must be refused as
    // out of range.
    const struct {
        const char* body;
        bool accepted;
        const char* error;  // the whole error line's text after the logger's name
        bool isObject;
    } cases[] = {
        {R"({"ServerReturnCode":0})", true, nullptr, true},
        {R"({"ServerReturnCode":"0"})", true, nullptr, true},
        {R"({"ServerReturnCode":" 0 ","playerId":5})", true, nullptr, true},
        {R"({"ServerReturnCode":3})", false,
         R"(Server Error! ServerReturnCode: 3 result["ServerReturnCode"] = 3)", true},
        {R"({"ServerReturnCode":-1})", false,
         R"(Server Error! ServerReturnCode: -1 result["ServerReturnCode"] = -1)", true},
        {R"({"ServerReturnCode":"x"})", false,
         R"(Server Error! ServerReturnCode: 0 result["ServerReturnCode"] = x)", true},
        // A double's text form is its shortest form: 0.0 reads "0".
        {R"({"ServerReturnCode":0.0})", true, nullptr, true},
        {R"({"ServerReturnCode":null})", false,
         R"(Server Error! ServerReturnCode: 0 result["ServerReturnCode"] = )", true},
        {R"({"ServerReturnCode":true})", false,
         R"(Server Error! ServerReturnCode: 0 result["ServerReturnCode"] = True)", true},
        {R"({"ServerReturnCode":4294967296})", false,
         R"(Server Error! ServerReturnCode: 0 result["ServerReturnCode"] = 4294967296)", true},
        {"{}", false, "Server Error! ServerReturnCode: -1", true},
        {"[0]", false, "Server Error! ServerReturnCode: -1", false},
        {"\"text\"", false, "Server Error! ServerReturnCode: -1", false},
        {"", false, "Response CAN NOT be parsed: ", false},
        {"{\"ServerReturnCode\":0", false, "Response CAN NOT be parsed: {\"ServerReturnCode\":0",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        log.Clear();
        // Starts as a text, so a map found after the call can only have come from the reply.
        Engine::Value result("stale");
        EXPECT_EQ(KorGmHelper::GetServerResult(c.body, result), c.accepted);
        // A refused code still hands over the parsed object: code 3 is not accepted, yet the
        // result is a map.
        EXPECT_EQ(result.IsMap(), c.isObject);
        if (c.isObject) {
            EXPECT_EQ(result, *KorvexUtils::Json::Deserialize(c.body));
        }
        const auto errors = Errors();
        if (c.accepted) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], std::string("[KorGmHelper] : ") + c.error);
        }
    }
}

TEST(KorGmHelperText, TheTextFormOfEachKindOfValue) {
    // -9007199254740993 is one beyond -2^53 and has no exact double, so integers must not pass
    // through one. The map row expects b before a: members keep their order and are not sorted.
    const struct {
        Engine::Value value;
        const char* text;
    } cases[] = {
        {Engine::Value(), ""},
        {Engine::Value(true), "True"},
        {Engine::Value(false), "False"},
        {Engine::Value(int64_t{-9007199254740993}), "-9007199254740993"},
        {Engine::Value(2.5), "2.5"},
        {Engine::Value(3.0), "3"},
        {Engine::Value(0.1), "0.1"},
        {Engine::Value(1e21), "1e+21"},
        {Engine::Value("zwölf"), "zwölf"},
        {Engine::Value(Engine::Value::List{1, "a", nullptr}), R"([1,"a",null])"},
        {Engine::Value(Engine::Value::Map{{"b", 1}, {"a", Engine::Value::Map{}}}),
         R"({"b":1,"a":{}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KorGmHelper::TextForm(c.value), c.text) << c.text;
    // Null's text parses as nothing, so a null never passes for a number or a flag.
    EXPECT_FALSE(KorGmHelper::ParseInt32(KorGmHelper::TextForm(Engine::Value())));
    EXPECT_FALSE(KorGmHelper::ParseBool(KorGmHelper::TextForm(Engine::Value())));
}

TEST(KorGmHelperText, NumberAndFlagTextsParseStrictly) {
    EXPECT_EQ(KorGmHelper::ParseInt32("  42 "), 42);
    EXPECT_EQ(KorGmHelper::ParseInt32("+7"), 7);
    // The lowest value has no positive counterpart in 32 bits: 2147483648 without the sign is
    // refused just below.
    EXPECT_EQ(KorGmHelper::ParseInt32("-2147483648"), INT32_MIN);
    // The whole text has to be one decimal integer in range. A looser parser would take the 3 of
    // "3 4" or the 2 of "2.5".
    for (const char* bad : {"2147483648", "2.5", "1e3", "0x10", "", "+-1", "3 4", "True"})
        EXPECT_FALSE(KorGmHelper::ParseInt32(bad)) << bad;
    EXPECT_EQ(KorGmHelper::ParseFloat("2.5"), 2.5f);
    EXPECT_EQ(KorGmHelper::ParseFloat("1e3"), 1000.0f);
    for (const char* bad : {"inf", "nan", "1,5", "", "1.5x"})
        EXPECT_FALSE(KorGmHelper::ParseFloat(bad)) << bad;
    EXPECT_EQ(KorGmHelper::ParseBool("tRuE"), true);
    EXPECT_EQ(KorGmHelper::ParseBool(" False"), false);
    EXPECT_FALSE(KorGmHelper::ParseBool("1"));
    // Formatted as a float: widened to double first, 1.1f would show digits such as 1.10000002.
    EXPECT_EQ(KorGmHelper::FormatFloat(1.1f), "1.1");
    EXPECT_EQ(KorGmHelper::FormatFloat(2.0f), "2");
}

TEST_F(WireProtocol, ARequestBeginsWithTheThreeCommonFieldsInOrder) {
    // The configuration has to be set first, because the request takes its key and game id from
    // it.
    KorvexGM::KorGm::SetConfig(std::make_shared<KorvexGM::KorGmConfig>(42, "s&cret key"));
    Engine::HttpForm form = KorvexGM::KorGm::CreateRequest();
    form.AddField("playerId", "7");
    EXPECT_EQ(form.Fields(), (GmTests::Fields{{"clientApiVersion", "1.1"},
                                              {"secretKey", "s&cret key"},
                                              {"gameId", "42"},
                                              {"playerId", "7"}}));
    // The & inside the key must become %26, or it would end the field early and split the key in
    // two.
    EXPECT_EQ(form.Encode(), "clientApiVersion=1.1&secretKey=s%26cret+key&gameId=42&playerId=7");
}

}  // namespace
